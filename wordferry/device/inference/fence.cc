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
  absl::MutexLock lock(&mutex_);
  // The scheduler's callback flushes the submission that notifies us.
  for (const Callback& callback : pre_wait_callbacks_) {
    absl::Status status = callback(status_);
    if (!status.ok()) return status;
  }
  if (!mutex_.AwaitWithDeadline(absl::Condition(this, &Fence::IsBound),
                                deadline)) {
    return util::DeadlineExceededErrorBuilder()
           << "Timeout expired waiting for sync handle";
  }
  return std::make_pair(fd_type_, fd_);
}

absl::StatusOr<bool> Fence::TryResolveWakeOnFd(int fd) {
  absl::MutexLock lock(&mutex_);
  fd_type_ = FdType::kNone;
  fd_ = kResolvedFd;
  has_notified_ = true;
  absl::Status callback_status = OnPostNotify();
  if (!callback_status.ok()) return callback_status;
  if (!status_.ok()) return status_;
  return true;
}

absl::Status Fence::OnPostNotify() {
  resource_sets_.clear();
  pre_wait_callbacks_.clear();
  absl::InlinedVector<Callback, 2> callbacks =
      std::move(post_notify_callbacks_);
  post_notify_callbacks_.clear();
  for (const Callback& callback : callbacks) {
    absl::Status status = callback(status_);
    if (!status.ok()) return status;
  }
  return absl::OkStatus();
}

}  // namespace inference
}  // namespace device
}  // namespace wordferry
