#include "wordferry/device/inference/fence.h"

#include "absl/log/check.h"
#include "util/task/status_builder.h"

namespace wordferry {
namespace device {
namespace inference {

Fence::Fence(std::string debug_name) : debug_name_(std::move(debug_name)) {}

Fence::~Fence() {
  absl::MutexLock lock(&mutex_);
  CHECK(fd_ == kUnboundFd || has_notified_)
      << "Fence freed without waiting; all fences must be waited upon after "
         "notification";
  resource_sets_.clear();
}

absl::Status Fence::AttachResourceSet(std::unique_ptr<ResourceSet> set) {
  absl::MutexLock lock(&mutex_);
  resource_sets_.push_back(std::move(set));
  return absl::OkStatus();
}

absl::Status Fence::AddPreWaitCallback(Callback callback) {
  absl::MutexLock lock(&mutex_);
  if (!has_notified_) pre_wait_callbacks_.push_back(std::move(callback));
  return absl::OkStatus();
}

absl::Status Fence::AddPostNotifyCallback(Callback callback) {
  absl::Status status;
  {
    absl::MutexLock lock(&mutex_);
    if (!has_notified_) {
      post_notify_callbacks_.push_back(std::move(callback));
      return absl::OkStatus();
    }
    status = status_;
  }
  return callback(status);
}

WaitHandle Fence::OnNotify() {
  return WaitHandle(ref_ptr<WaitableObject>::Retain(this));
}

bool Fence::is_bound() const {
  absl::MutexLock lock(&mutex_);
  return fd_ != kUnboundFd;
}

absl::Status Fence::status() const {
  absl::MutexLock lock(&mutex_);
  return status_;
}

absl::Status Fence::BindNotifyFd(FdType type, int fd, absl::Status status) {
  absl::MutexLock lock(&mutex_);
  if (has_notified_ || fd_ != kUnboundFd) {
    return util::FailedPreconditionErrorBuilder()
           << "Fence already bound to fd or already notified";
  }
  fd_type_ = type;
  fd_ = fd;
  status_ = std::move(status);
  return absl::OkStatus();
}

absl::Status Fence::Notify() {
  return BindNotifyFd(FdType::kNone, kSignaledFd, absl::OkStatus());
}

absl::Status Fence::Fail(absl::Status status) {
  return BindNotifyFd(FdType::kNone, kSignaledFd, std::move(status));
}

absl::StatusOr<std::pair<WaitableObject::FdType, int>>
Fence::AcquireFdForWait(absl::Time deadline) {
  // The scheduler's callback flushes the submission that notifies this
  // fence, so the callbacks run without the lock: notifying takes it.
  absl::InlinedVector<Callback, 2> callbacks;
  absl::Status current;
  {
    absl::MutexLock lock(&mutex_);
    callbacks = pre_wait_callbacks_;
    current = status_;
  }
  for (const Callback& callback : callbacks) {
    absl::Status status = callback(current);
    if (!status.ok()) return status;
  }
  absl::MutexLock lock(&mutex_);
  if (!mutex_.AwaitWithDeadline(absl::Condition(this, &Fence::IsBound),
                                deadline)) {
    return util::DeadlineExceededErrorBuilder()
           << "Timeout expired waiting for sync handle";
  }
  return std::make_pair(fd_type_, fd_);
}

absl::StatusOr<bool> Fence::TryResolveWakeOnFd(int fd) {
  absl::InlinedVector<Callback, 2> callbacks;
  absl::Status status;
  {
    absl::MutexLock lock(&mutex_);
    fd_type_ = FdType::kNone;
    fd_ = kResolvedFd;
    has_notified_ = true;
    callbacks = TakePostNotifyCallbacks();
    status = status_;
  }
  // Without the lock: the scheduler's callback takes its own mutex, which
  // it holds while it adds callbacks to a fence.
  for (const Callback& callback : callbacks) {
    absl::Status callback_status = callback(status);
    if (!callback_status.ok()) return callback_status;
  }
  if (!status.ok()) return status;
  return true;
}

absl::InlinedVector<Fence::Callback, 2> Fence::TakePostNotifyCallbacks() {
  resource_sets_.clear();
  pre_wait_callbacks_.clear();
  absl::InlinedVector<Callback, 2> callbacks =
      std::move(post_notify_callbacks_);
  post_notify_callbacks_.clear();
  return callbacks;
}

}  // namespace inference
}  // namespace device
}  // namespace wordferry
