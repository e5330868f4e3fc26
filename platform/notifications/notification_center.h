// A notification centre: named notifications with a sender and user
// information, delivered synchronously to the observers of that name on the
// posting thread.
#ifndef PLATFORM_NOTIFICATIONS_NOTIFICATION_CENTER_H_
#define PLATFORM_NOTIFICATIONS_NOTIFICATION_CENTER_H_

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "absl/base/thread_annotations.h"
#include "absl/synchronization/mutex.h"
#include "absl/types/any.h"

namespace platform {

struct Notification {
  std::string name;
  // Compared by identity; may be null.
  std::shared_ptr<const void> object;
  // Values such as error objects, models, strings and numbers.
  std::map<std::string, absl::any> user_info;
};

class NotificationCenter {
 public:
  using Observer = std::function<void(const Notification&)>;

  NotificationCenter() = default;
  NotificationCenter(const NotificationCenter&) = delete;
  NotificationCenter& operator=(const NotificationCenter&) = delete;

  // The process's centre.
  static NotificationCenter& DefaultCenter();

  // Observes `name`; with a non-null `sender`, only notifications of that
  // object. Returns the token that removes the observer.
  int64_t AddObserver(std::string name, const void* sender, Observer observer);
  void RemoveObserver(int64_t token);

  // Calls every matching observer, in the order they were added, on this
  // thread. Observers may add or remove observers.
  void Post(const Notification& notification);
  void Post(std::string name, std::shared_ptr<const void> object,
            std::map<std::string, absl::any> user_info = {});

 private:
  struct Entry {
    std::string name;
    const void* sender;
    std::shared_ptr<Observer> observer;
  };
  absl::Mutex mutex_;
  int64_t next_token_ ABSL_GUARDED_BY(mutex_) = 1;
  std::map<int64_t, Entry> entries_ ABSL_GUARDED_BY(mutex_);
};

}  // namespace platform

#endif  // PLATFORM_NOTIFICATIONS_NOTIFICATION_CENTER_H_
