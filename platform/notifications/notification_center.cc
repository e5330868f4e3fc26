#include "platform/notifications/notification_center.h"

#include <utility>
#include <vector>

namespace platform {

NotificationCenter& NotificationCenter::DefaultCenter() {
  static NotificationCenter* center = new NotificationCenter();
  return *center;
}

int64_t NotificationCenter::AddObserver(std::string name, const void* sender,
                                        Observer observer) {
  absl::MutexLock lock(&mutex_);
  int64_t token = next_token_++;
  entries_[token] = Entry{std::move(name), sender,
                          std::make_shared<Observer>(std::move(observer))};
  return token;
}

void NotificationCenter::RemoveObserver(int64_t token) {
  absl::MutexLock lock(&mutex_);
  entries_.erase(token);
}

void NotificationCenter::Post(const Notification& notification) {
  std::vector<std::shared_ptr<Observer>> matching;
  {
    absl::MutexLock lock(&mutex_);
    for (const auto& [token, entry] : entries_) {
      if (entry.name != notification.name) continue;
      if (entry.sender != nullptr && entry.sender != notification.object.get()) {
        continue;
      }
      matching.push_back(entry.observer);
    }
  }
  // Called outside the lock so that observers can post or (un)register.
  for (const auto& observer : matching) (*observer)(notification);
}

void NotificationCenter::Post(std::string name,
                              std::shared_ptr<const void> object,
                              std::map<std::string, absl::any> user_info) {
  Post(Notification{std::move(name), std::move(object), std::move(user_info)});
}

}  // namespace platform
