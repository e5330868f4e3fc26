#include "wordferry/device/inference/event.h"

#include "strings/ostringstream.h"
#include "util/task/status_builder.h"

namespace wordferry {
namespace device {
namespace inference {

std::atomic<uint32_t> Event::next_id_{0};

Event::Event(std::string debug_name)
    : id_(next_id_++), debug_name_(std::move(debug_name)) {}

bool Event::is_live() const {
  absl::MutexLock lock(&mutex_);
  return live_;
}

void Event::set_live() {
  absl::MutexLock lock(&mutex_);
  live_ = true;
}

absl::Status Event::status() const {
  absl::MutexLock lock(&mutex_);
  return status_;
}

absl::Status Event::BindSignalFd(FdType type, int fd, absl::Status status) {
  absl::MutexLock lock(&mutex_);
  if (resolved_ || fd_ != kUnboundFd) {
    return util::FailedPreconditionErrorBuilder()
           << "Event already bound to fd or already signaled";
  }
  live_ = true;
  fd_type_ = type;
  fd_ = fd;
  status_ = std::move(status);
  return absl::OkStatus();
}

absl::Status Event::Signal() {
  return BindSignalFd(FdType::kNone, kSignaledFd, absl::OkStatus());
}

absl::Status Event::Fail(absl::Status status) {
  return BindSignalFd(FdType::kNone, kSignaledFd, std::move(status));
}

WaitHandle Event::OnSignal() {
  return WaitHandle(ref_ptr<WaitableObject>::Retain(this));
}

absl::StatusOr<std::pair<WaitableObject::FdType, int>>
Event::AcquireFdForWait(absl::Time deadline) {
  absl::MutexLock lock(&mutex_);
  if (!mutex_.AwaitWithDeadline(absl::Condition(this, &Event::IsBound),
                                deadline)) {
    return util::DeadlineExceededErrorBuilder()
           << "Timeout expired waiting for sync handle";
  }
  return std::make_pair(fd_type_, fd_);
}

absl::StatusOr<bool> Event::TryResolveWakeOnFd(int fd) {
  absl::MutexLock lock(&mutex_);
  fd_type_ = FdType::kNone;
  fd_ = kResolvedFd;
  resolved_ = true;
  if (!status_.ok()) return status_;
  return true;
}

void Event::SerializeDebugJson(VANTRx_strings::OStringStream* out) const {
  *out << "{\"id\": \"" << id_ << "\", \"debugName\": \"" << debug_name_
       << "\" }";
}

}  // namespace inference
}  // namespace device
}  // namespace wordferry
