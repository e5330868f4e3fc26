// An application background task that keeps the process alive while work
// runs. Ending it never waits: while its expiration handler runs (which
// may end it through the work it cancels), end() does nothing and the
// expiration path ends the platform task itself.
#ifndef SHARED_METRICS_TALLYHUB_CLASSES_TQH_BACKGROUND_TASK_H_
#define SHARED_METRICS_TALLYHUB_CLASSES_TQH_BACKGROUND_TASK_H_

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "absl/base/thread_annotations.h"
#include "absl/synchronization/mutex.h"

class VANTRx_TQHBackgroundTask : public std::enable_shared_from_this<VANTRx_TQHBackgroundTask> {
 public:
  using ExpirationHandler = std::function<void()>;

  // A task that has already begun.
  static std::shared_ptr<VANTRx_TQHBackgroundTask> beginWithName(
      std::string name, ExpirationHandler expirationHandler);
  static std::shared_ptr<VANTRx_TQHBackgroundTask> initWithName(
      std::string name, ExpirationHandler expirationHandler);
  // Ends the platform task.
  ~VANTRx_TQHBackgroundTask();
  VANTRx_TQHBackgroundTask(const VANTRx_TQHBackgroundTask&) = delete;
  VANTRx_TQHBackgroundTask& operator=(const VANTRx_TQHBackgroundTask&) = delete;

  void begin();
  void end();

  const std::string& name() const { return name_; }
  int64_t backgroundTaskID();

 private:
  VANTRx_TQHBackgroundTask(std::string name, ExpirationHandler expirationHandler)
      : expiration_handler_(std::move(expirationHandler)), name_(std::move(name)) {}
  void Expire();
  void EndLocked() ABSL_EXCLUSIVE_LOCKS_REQUIRED(lock_);

  ExpirationHandler expiration_handler_ ABSL_GUARDED_BY(lock_);
  const std::string name_;
  int64_t background_task_id_ ABSL_GUARDED_BY(lock_) = 0;  // UIBackgroundTaskInvalid
  absl::Mutex lock_;
};

#endif  // SHARED_METRICS_TALLYHUB_CLASSES_TQH_BACKGROUND_TASK_H_
