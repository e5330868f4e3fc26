#include "wordferry/device/base/wait_handle.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdint>

#include "absl/container/inlined_vector.h"
#include "absl/log/log.h"
#include "absl/strings/str_cat.h"
#include "util/task/errno_mapping.h"
#include "util/task/status_builder.h"
#include "util/task/status_macros.h"

namespace wordferry {
namespace device {
namespace {

// Up to this many handles are waited on without a heap allocation.
constexpr size_t kInlinePollEntries = 32;
using PollArray = absl::InlinedVector<pollfd, kInlinePollEntries>;

constexpr short kPollEvents = POLLIN | POLLPRI | POLLERR | POLLHUP | POLLNVAL;

// Runs a system call again while it is interrupted; another failure becomes
// the canonical status of its errno.
template <typename Call>
absl::StatusOr<decltype(std::declval<Call>()())> Syscall(Call call) {
  while (true) {
    auto result = call();
    if (result != -1) return result;
    if (errno != EINTR) return util::ErrnoToCanonicalStatus(errno, "");
  }
}

// Not repeated on EINTR: Linux releases the descriptor even then, and a
// second close could hit a descriptor another thread has just opened.
absl::Status CloseFd(int fd) {
  if (close(fd) == 0 || errno == EINTR) return absl::OkStatus();
  return util::ErrnoToCanonicalStatus(errno, "");
}

class AlwaysSignalingObject final : public WaitableObject {
 public:
  std::string DebugString() const override { return "signal"; }
  absl::StatusOr<std::pair<FdType, int>> AcquireFdForWait(
      absl::Time deadline) override {
    return std::make_pair(FdType::kNone, kSignaledFd);
  }
  absl::StatusOr<bool> TryResolveWakeOnFd(int fd) override { return true; }
};

class AlwaysFailingObject final : public WaitableObject {
 public:
  std::string DebugString() const override { return "fail"; }
  absl::StatusOr<std::pair<FdType, int>> AcquireFdForWait(
      absl::Time deadline) override {
    return util::InternalErrorBuilder() << "AlwaysFailingObject";
  }
  absl::StatusOr<bool> TryResolveWakeOnFd(int fd) override {
    return util::InternalErrorBuilder() << "AlwaysFailingObject";
  }
};

WaitableObject* Resolvable(WaitHandle* handle) {
  return handle == nullptr ? nullptr : handle->object();
}

// One poll entry per handle, in handle order.
absl::Status AcquireWaitHandles(absl::Span<WaitHandle* const> handles,
                                absl::Time deadline, PollArray* poll_fds) {
  poll_fds->resize(handles.size());
  for (size_t i = 0; i < handles.size(); ++i) {
    pollfd& entry = (*poll_fds)[i];
    entry.events = kPollEvents;
    entry.revents = 0;
    WaitableObject* object = Resolvable(handles[i]);
    if (object == nullptr) {
      entry.fd = WaitableObject::kResolvedFd;
      continue;
    }
    ASSIGN_OR_RETURN(auto fd, object->AcquireFdForWait(deadline));
    entry.fd = fd.second;
    if (deadline != absl::InfinitePast() && deadline < absl::Now()) {
      return util::DeadlineExceededErrorBuilder()
             << "Deadline exceeded acquiring for fds";
    }
  }
  return absl::OkStatus();
}

// The poll timeout for `deadline`, in milliseconds.
absl::StatusOr<int> PollTimeout(absl::Time deadline) {
  if (deadline == absl::InfinitePast()) return 0;
  if (deadline == absl::InfiniteFuture()) return -1;
  const absl::Duration remaining = deadline - absl::Now();
  if (remaining < absl::ZeroDuration()) {
    return absl::DeadlineExceededError("");
  }
  const int64_t milliseconds = absl::ToInt64Milliseconds(remaining);
  return milliseconds > INT_MAX ? INT_MAX : static_cast<int>(milliseconds);
}

absl::Status PollEventsError(short revents) {
  if (revents & POLLERR) return absl::InternalError("");
  if (revents & POLLHUP) return absl::CancelledError("");
  if (revents & POLLNVAL) return absl::InvalidArgumentError("");
  return absl::UnknownError("");
}

// One poll pass. `resolved_index` gets the last entry that resolved (-1 for
// none), `remaining` the entries still to wait for.
absl::Status MultiPoll(absl::Span<WaitHandle* const> handles,
                       PollArray* poll_fds, absl::Time deadline,
                       int* resolved_index, int* remaining) {
  *resolved_index = -1;
  *remaining = 0;
  pollfd* entries = poll_fds->data();
  const size_t count = poll_fds->size();

  bool has_descriptor = false;
  bool has_signaled = false;
  for (size_t i = 0; i < count; ++i) {
    if (entries[i].fd >= 0) has_descriptor = true;
    if (entries[i].fd == WaitableObject::kSignaledFd) has_signaled = true;
  }
  if (has_descriptor) {
    // Poll from the first real descriptor; swapped back afterwards.
    size_t swapped = 0;
    if (entries[0].fd < 0) {
      while (entries[swapped].fd < 0) ++swapped;
      std::swap(entries[0], entries[swapped]);
    }
    ASSIGN_OR_RETURN(int timeout, PollTimeout(deadline));
    // An entry already signalled must not wait behind the others.
    if (has_signaled) timeout = 0;
    int ready = 0;
    while (true) {
      ready = poll(entries, count, timeout);
      if (ready >= 0) break;
      if (errno != EINTR) return util::ErrnoToCanonicalStatus(errno, "");
    }
    if (swapped != 0) std::swap(entries[0], entries[swapped]);
    if (ready == 0 && !has_signaled) return absl::DeadlineExceededError("");
  }

  for (size_t i = 0; i < count; ++i) {
    pollfd& entry = entries[i];
    if (entry.fd == WaitableObject::kSignaledFd ||
        (entry.fd >= 0 && (entry.revents & POLLIN))) {
      ASSIGN_OR_RETURN(bool resolved,
                       handles[i]->object()->TryResolveWakeOnFd(entry.fd));
      if (resolved) {
        entry.fd = WaitableObject::kResolvedFd;
        *resolved_index = static_cast<int>(i);
      } else {
        ++*remaining;
      }
    } else if (entry.fd >= 0 && entry.revents != 0) {
      return PollEventsError(entry.revents);
    } else if (entry.fd != WaitableObject::kResolvedFd) {
      ++*remaining;
    }
  }
  return absl::OkStatus();
}

}  // namespace

std::atomic<uint64_t> WaitHandle::next_unique_id_{0};

WaitHandle::WaitHandle(ref_ptr<WaitableObject> object)
    : unique_id_(++next_unique_id_), object_(std::move(object)) {}

WaitHandle::WaitHandle(WaitHandle&& other) noexcept
    : unique_id_(other.unique_id_), object_(std::move(other.object_)) {
  other.unique_id_ = 0;
}

WaitHandle& WaitHandle::operator=(WaitHandle&& other) noexcept {
  if (this != &other) {
    object_ = std::move(other.object_);
    other.unique_id_ = ++next_unique_id_;
  }
  return *this;
}

std::string WaitHandle::DebugString() const {
  if (object_ == nullptr) return absl::StrCat("wh_", unique_id_);
  return object_->DebugString();
}

absl::StatusOr<bool> WaitHandle::TryWait() {
  WaitHandle* self = this;
  return TryWaitAll(absl::MakeConstSpan(&self, 1));
}

absl::Status WaitHandle::WaitAll(absl::Span<WaitHandle* const> handles,
                                 absl::Time deadline) {
  if (handles.empty()) return absl::OkStatus();
  PollArray poll_fds;
  RETURN_IF_ERROR(AcquireWaitHandles(handles, deadline, &poll_fds));
  PollArray working = poll_fds;
  while (true) {
    int resolved_index = -1;
    int remaining = 0;
    RETURN_IF_ERROR(
        MultiPoll(handles, &working, deadline, &resolved_index, &remaining));
    if (remaining == 0) return absl::OkStatus();
    if (absl::Now() >= deadline) return absl::DeadlineExceededError("");
  }
}

absl::StatusOr<int> WaitHandle::WaitAny(absl::Span<WaitHandle* const> handles,
                                        absl::Time deadline) {
  if (handles.empty()) {
    return util::InvalidArgumentErrorBuilder()
           << "At least one wait handle is required for WaitAny";
  }
  PollArray poll_fds;
  RETURN_IF_ERROR(AcquireWaitHandles(handles, deadline, &poll_fds));
  PollArray working = poll_fds;
  while (true) {
    int resolved_index = -1;
    int remaining = 0;
    RETURN_IF_ERROR(
        MultiPoll(handles, &working, deadline, &resolved_index, &remaining));
    if (resolved_index >= 0) return resolved_index;
    // Only empty handles: nothing will ever resolve.
    if (remaining == 0) return 0;
    // Only spurious wakes: poll again within the deadline.
    if (absl::Now() >= deadline) return absl::DeadlineExceededError("");
  }
}

absl::StatusOr<bool> WaitHandle::TryWaitAll(
    absl::Span<WaitHandle* const> handles) {
  absl::Status status = WaitAll(handles, absl::InfinitePast());
  if (status.ok()) return true;
  if (absl::IsDeadlineExceeded(status)) return false;
  return status;
}

absl::StatusOr<int> WaitHandle::TryWaitAny(
    absl::Span<WaitHandle* const> handles) {
  absl::StatusOr<int> index = WaitAny(handles, absl::InfinitePast());
  if (absl::IsDeadlineExceeded(index.status())) return -1;
  return index;
}

WaitHandle WaitHandle::AlwaysSignaling() {
  static WaitableObject* const object = new AlwaysSignalingObject();
  return WaitHandle(ref_ptr<WaitableObject>::Retain(object));
}

WaitHandle WaitHandle::AlwaysFailing() {
  static WaitableObject* const object = new AlwaysFailingObject();
  return WaitHandle(ref_ptr<WaitableObject>::Retain(object));
}

ManualResetEvent::ManualResetEvent(const char* debug_name)
    : debug_name_(debug_name) {
  Initialize();
}

ManualResetEvent::ManualResetEvent(ManualResetEvent&& other) noexcept
    : fd_type_(other.fd_type_),
      read_fd_(other.read_fd_),
      write_fd_(other.write_fd_),
      debug_name_(other.debug_name_),
      init_status_(std::move(other.init_status_)),
      set_(other.set_.load()) {
  other.ClearFields();
}

ManualResetEvent& ManualResetEvent::operator=(
    ManualResetEvent&& other) noexcept {
  if (this != &other) {
    Dispose();
    fd_type_ = other.fd_type_;
    read_fd_ = other.read_fd_;
    write_fd_ = other.write_fd_;
    debug_name_ = other.debug_name_;
    init_status_ = std::move(other.init_status_);
    set_.store(other.set_.load());
    other.ClearFields();
    other.Initialize();
  }
  return *this;
}

ManualResetEvent::~ManualResetEvent() { Dispose(); }

void ManualResetEvent::ClearFields() {
  fd_type_ = FdType::kNone;
  read_fd_ = -1;
  write_fd_ = -1;
  debug_name_ = nullptr;
  init_status_ = absl::OkStatus();
  set_.store(false);
}

void ManualResetEvent::Initialize() {
  fd_type_ = FdType::kPipe;
  int fds[2] = {-1, -1};
  absl::StatusOr<int> created = Syscall([&fds] { return pipe(fds); });
  if (!created.ok()) {
    init_status_ = created.status();
    return;
  }
  absl::StatusOr<int> nonblocking =
      Syscall([&fds] { return fcntl(fds[0], F_SETFL, O_NONBLOCK); });
  if (!nonblocking.ok()) {
    init_status_ = nonblocking.status();
    CloseFd(fds[0]).IgnoreError();
    CloseFd(fds[1]).IgnoreError();
    return;
  }
  init_status_ = absl::OkStatus();
  read_fd_ = fds[0];
  write_fd_ = fds[1];
}

absl::Status ManualResetEvent::Set() {
  RETURN_IF_ERROR(init_status_);
  // A second byte would change nothing for waiters, and enough of them fill
  // the pipe and block the setter.
  if (set_.exchange(true, std::memory_order_acq_rel)) return absl::OkStatus();
  const char byte = 0x0A;
  const int fd = write_fd_;
  absl::Status written =
      Syscall([fd, &byte] { return write(fd, &byte, 1); }).status();
  if (!written.ok()) set_.store(false, std::memory_order_release);
  return written;
}

absl::Status ManualResetEvent::Reset() {
  RETURN_IF_ERROR(init_status_);
  char byte = 0;
  while (true) {
    const ssize_t result = read(read_fd_, &byte, 1);
    // 0 is the end of a pipe whose write end is gone: nothing more to drain.
    if (result == 0 || (result < 0 && errno == EAGAIN)) break;
    if (result > 0) continue;
    if (errno != EINTR) {
      return util::ErrnoToCanonicalStatus(errno, "ClearFd failed");
    }
  }
  // Cleared after the drain: a Set that finds the flag still up happened
  // before this Reset, and one that finds it down writes a byte that stays.
  set_.store(false, std::memory_order_release);
  return absl::OkStatus();
}

WaitHandle ManualResetEvent::OnSet() {
  return WaitHandle(ref_ptr<WaitableObject>::Retain(this));
}

void ManualResetEvent::Dispose() {
  if (read_fd_ != -1) {
    absl::Status status = Set();
    if (!status.ok()) {
      LOG(ERROR) << "Setting " << DebugString()
                 << " before closing it failed: " << status;
    }
    status = CloseFd(read_fd_);
    if (!status.ok()) {
      LOG(ERROR) << "Closing the read end of " << DebugString()
                 << " failed: " << status;
    }
    read_fd_ = -1;
  }
  if (write_fd_ != -1) {
    absl::Status status = CloseFd(write_fd_);
    if (!status.ok()) {
      LOG(ERROR) << "Closing the write end of " << DebugString()
                 << " failed: " << status;
    }
    write_fd_ = -1;
  }
  // Later calls reach the closed descriptors and report it.
  set_.store(false);
}

std::string ManualResetEvent::DebugString() const {
  if (debug_name_ != nullptr) return debug_name_;
  return absl::StrCat("pipe_", read_fd_, "_", write_fd_);
}

absl::StatusOr<std::pair<WaitableObject::FdType, int>>
ManualResetEvent::AcquireFdForWait(absl::Time deadline) {
  RETURN_IF_ERROR(init_status_);
  return std::make_pair(fd_type_, read_fd_);
}

absl::StatusOr<bool> ManualResetEvent::TryResolveWakeOnFd(int fd) {
  return true;
}

}  // namespace device
}  // namespace wordferry
