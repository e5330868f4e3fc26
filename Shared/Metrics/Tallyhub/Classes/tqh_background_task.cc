#include "Shared/Metrics/Tallyhub/Classes/tqh_background_task.h"

#include <utility>

#include "platform/ui/view_controller.h"

std::shared_ptr<VANTRx_TQHBackgroundTask> VANTRx_TQHBackgroundTask::beginWithName(
    std::string name, ExpirationHandler expirationHandler) {
  std::shared_ptr<VANTRx_TQHBackgroundTask> task =
      initWithName(std::move(name), std::move(expirationHandler));
  task->begin();
  return task;
}

std::shared_ptr<VANTRx_TQHBackgroundTask> VANTRx_TQHBackgroundTask::initWithName(
    std::string name, ExpirationHandler expirationHandler) {
  return std::shared_ptr<VANTRx_TQHBackgroundTask>(
      new VANTRx_TQHBackgroundTask(std::move(name), std::move(expirationHandler)));
}

VANTRx_TQHBackgroundTask::~VANTRx_TQHBackgroundTask() {
  absl::MutexLock lock(&lock_);
  EndLocked();
}

int64_t VANTRx_TQHBackgroundTask::backgroundTaskID() {
  absl::MutexLock lock(&lock_);
  return background_task_id_;
}

void VANTRx_TQHBackgroundTask::begin() {
  absl::MutexLock lock(&lock_);
  if (background_task_id_ != platform::ui::UIBackgroundTaskInvalid) return;
  std::weak_ptr<VANTRx_TQHBackgroundTask> weak = weak_from_this();
  background_task_id_ = platform::ui::UIApplication::shared().beginBackgroundTask(name_, [weak] {
    if (std::shared_ptr<VANTRx_TQHBackgroundTask> task = weak.lock()) task->Expire();
  });
}

void VANTRx_TQHBackgroundTask::Expire() {
  absl::MutexLock lock(&lock_);
  ExpirationHandler handler = std::move(expiration_handler_);
  expiration_handler_ = nullptr;
  if (handler) handler();
  EndLocked();
}

void VANTRx_TQHBackgroundTask::end() {
  if (!lock_.TryLock()) return;
  EndLocked();
  expiration_handler_ = nullptr;
  lock_.Unlock();
}

void VANTRx_TQHBackgroundTask::EndLocked() {
  if (background_task_id_ == platform::ui::UIBackgroundTaskInvalid) return;
  platform::ui::UIApplication::shared().endBackgroundTask(background_task_id_);
  background_task_id_ = platform::ui::UIBackgroundTaskInvalid;
}
