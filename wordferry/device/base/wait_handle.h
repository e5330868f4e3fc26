// Waiting on completions: reference-counted waitable objects that hand out a
// descriptor to poll, handles on them, and waits over many handles with an
// absolute deadline (the infinite past probes once, the infinite future
// never times out).

#ifndef WORDFERRY_DEVICE_BASE_WAIT_HANDLE_H_
#define WORDFERRY_DEVICE_BASE_WAIT_HANDLE_H_

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <type_traits>
#include <utility>

#include "absl/status/status.h"
#include "absl/status/statusor.h"
#include "absl/time/time.h"
#include "absl/types/span.h"

namespace wordferry {
namespace device {

// Base of reference-counted objects. A new object starts with one reference,
// owned by whoever constructed it; the release that drops the count to 0
// deletes the object.
template <typename T>
class RefObject {
 public:
  RefObject(const RefObject&) = delete;
  RefObject& operator=(const RefObject&) = delete;

  void AddReference() const {
    counter_.fetch_add(1, std::memory_order_relaxed);
  }
  void ReleaseReference() const {
    if (counter_.fetch_sub(1, std::memory_order_acq_rel) == 1) {
      delete this;
    }
  }
  int64_t ref_count() const {
    return counter_.load(std::memory_order_acquire);
  }

 protected:
  RefObject() = default;
  virtual ~RefObject() = default;

 private:
  mutable std::atomic<int64_t> counter_{1};
};

// Holds at most one reference to a RefObject.
template <typename T>
class ref_ptr {
 public:
  ref_ptr() noexcept = default;
  ref_ptr(std::nullptr_t) noexcept {}  // NOLINT: as a null pointer
  ref_ptr(const ref_ptr& other) noexcept : value_(other.value_) {
    if (value_ != nullptr) value_->AddReference();
  }
  ref_ptr(ref_ptr&& other) noexcept : value_(other.release()) {}
  template <typename U,
            typename = std::enable_if_t<std::is_convertible<U*, T*>::value>>
  ref_ptr(const ref_ptr<U>& other) noexcept  // NOLINT: upcast
      : value_(other.get()) {
    if (value_ != nullptr) value_->AddReference();
  }
  template <typename U,
            typename = std::enable_if_t<std::is_convertible<U*, T*>::value>>
  ref_ptr(ref_ptr<U>&& other) noexcept  // NOLINT: upcast
      : value_(other.release()) {}
  ~ref_ptr() { reset(); }

  ref_ptr& operator=(const ref_ptr& other) noexcept {
    ref_ptr(other).swap(*this);
    return *this;
  }
  ref_ptr& operator=(ref_ptr&& other) noexcept {
    ref_ptr(std::move(other)).swap(*this);
    return *this;
  }
  ref_ptr& operator=(std::nullptr_t) noexcept {
    reset();
    return *this;
  }

  // Takes over a reference the caller already owns.
  static ref_ptr Adopt(T* value) noexcept {
    ref_ptr result;
    result.value_ = value;
    return result;
  }
  // Adds a reference of its own.
  static ref_ptr Retain(T* value) noexcept {
    if (value != nullptr) value->AddReference();
    return Adopt(value);
  }

  T* get() const noexcept { return value_; }
  T* operator->() const noexcept { return value_; }
  T& operator*() const noexcept { return *value_; }
  explicit operator bool() const noexcept { return value_ != nullptr; }

  // Hands the reference to the caller.
  T* release() noexcept {
    T* value = value_;
    value_ = nullptr;
    return value;
  }
  void reset() noexcept {
    T* value = release();
    if (value != nullptr) value->ReleaseReference();
  }
  void swap(ref_ptr& other) noexcept { std::swap(value_, other.value_); }

 private:
  T* value_ = nullptr;
};

template <typename T, typename U>
bool operator==(const ref_ptr<T>& a, const ref_ptr<U>& b) {
  return a.get() == b.get();
}
template <typename T, typename U>
bool operator!=(const ref_ptr<T>& a, const ref_ptr<U>& b) {
  return a.get() != b.get();
}
template <typename T>
bool operator==(const ref_ptr<T>& a, std::nullptr_t) {
  return a.get() == nullptr;
}
template <typename T>
bool operator!=(const ref_ptr<T>& a, std::nullptr_t) {
  return a.get() != nullptr;
}

// Constructs a T; the result holds its first reference.
template <typename T, typename... Args>
ref_ptr<T> make_ref(Args&&... args) {
  return ref_ptr<T>::Adopt(new T(std::forward<Args>(args)...));
}


class WaitableObject : public RefObject<WaitableObject> {
 public:
  // Travels with the descriptor for the owner's use; waiters ignore it.
  enum class FdType : uint16_t {
    kNone = 0,
    kPipe = 1,
  };

  // Descriptor values below 0 that a wait understands.
  // Nothing to wait for (empty handle, or already resolved in this wait).
  static constexpr int kResolvedFd = -1;
  // Signalled without a descriptor: resolved without polling.
  static constexpr int kSignaledFd = -2;
  // Not bound yet; only events and fences hold it.
  static constexpr int kUnboundFd = -3;

  virtual std::string DebugString() const = 0;
  // The descriptor to poll; may block until the deadline.
  virtual absl::StatusOr<std::pair<FdType, int>> AcquireFdForWait(
      absl::Time deadline) = 0;
  // After `fd` polled readable (or was kSignaledFd): true when signalled,
  // false on a spurious wake, an error when the object completed with one.
  virtual absl::StatusOr<bool> TryResolveWakeOnFd(int fd) = 0;

 protected:
  WaitableObject() = default;
  ~WaitableObject() override = default;
};

// A move-only reference to a waitable object, with a process-unique id.
class WaitHandle {
 public:
  WaitHandle() : WaitHandle(nullptr) {}
  explicit WaitHandle(ref_ptr<WaitableObject> object);
  WaitHandle(WaitHandle&& other) noexcept;
  // Keeps this handle's id; the source gets a fresh one.
  WaitHandle& operator=(WaitHandle&& other) noexcept;
  WaitHandle(const WaitHandle&) = delete;
  WaitHandle& operator=(const WaitHandle&) = delete;
  ~WaitHandle() { Dispose(); }

  uint64_t unique_id() const { return unique_id_; }
  WaitableObject* object() const { return object_.get(); }
  bool empty() const { return object_ == nullptr; }

  // Releases the reference; the id stays.
  void Dispose() { object_.reset(); }

  std::string DebugString() const;

  // Probes once: true when resolved, false when it would have to wait.
  absl::StatusOr<bool> TryWait();

  // Null pointers and empty handles count as done.
  static absl::Status WaitAll(absl::Span<WaitHandle* const> handles,
                              absl::Time deadline);
  // The index of a handle that resolved.
  static absl::StatusOr<int> WaitAny(absl::Span<WaitHandle* const> handles,
                                     absl::Time deadline);
  static absl::StatusOr<bool> TryWaitAll(
      absl::Span<WaitHandle* const> handles);
  // -1 when nothing has resolved yet.
  static absl::StatusOr<int> TryWaitAny(absl::Span<WaitHandle* const> handles);

  // On one process-wide object each: always signalled, always failing.
  static WaitHandle AlwaysSignaling();
  static WaitHandle AlwaysFailing();

 private:
  static std::atomic<uint64_t> next_unique_id_;

  uint64_t unique_id_;
  ref_ptr<WaitableObject> object_;
};

// A waitable event on a pipe, set and reset by hand: set while the pipe
// holds a byte. A pipe that cannot be made is kept as a failure that
// Set, Reset and waits return; the process goes on.
class ManualResetEvent : public WaitableObject {
 public:
  // `debug_name` is not owned and may be null.
  explicit ManualResetEvent(const char* debug_name = nullptr);
  ManualResetEvent(ManualResetEvent&& other) noexcept;
  // The source gets a fresh pipe.
  ManualResetEvent& operator=(ManualResetEvent&& other) noexcept;
  ~ManualResetEvent() override;

  // Writes a byte unless the event is already set, so that any number of
  // calls leaves at most one byte in the pipe.
  absl::Status Set();
  // Drains the pipe.
  absl::Status Reset();
  // A handle on this event.
  WaitHandle OnSet();
  // Sets a last time (waiters wake) and closes both ends.
  void Dispose();

  std::string DebugString() const override;
  absl::StatusOr<std::pair<FdType, int>> AcquireFdForWait(
      absl::Time deadline) override;
  // The pipe is not drained: the event stays set until Reset.
  absl::StatusOr<bool> TryResolveWakeOnFd(int fd) override;

  int read_fd() const { return read_fd_; }
  int write_fd() const { return write_fd_; }

 private:
  void Initialize();
  void ClearFields();

  FdType fd_type_ = FdType::kNone;
  int read_fd_ = -1;
  int write_fd_ = -1;
  const char* debug_name_ = nullptr;
  // Why the pipe could not be made; OK otherwise.
  absl::Status init_status_;
  // Whether a Set since the last Reset wrote its byte (or is writing it).
  std::atomic<bool> set_{false};
};

}  // namespace device
}  // namespace wordferry

#endif  // WORDFERRY_DEVICE_BASE_WAIT_HANDLE_H_
