// A named one-shot signal that one queue signals and another waits on.

#ifndef WORDFERRY_DEVICE_INFERENCE_EVENT_H_
#define WORDFERRY_DEVICE_INFERENCE_EVENT_H_

#include <atomic>
#include <cstdint>
#include <string>
#include <utility>

#include "absl/base/thread_annotations.h"
#include "absl/status/status.h"
#include "absl/status/statusor.h"
#include "absl/synchronization/mutex.h"
#include "absl/time/time.h"
#include "wordferry/device/base/wait_handle.h"

namespace VANTRx_strings {
class OStringStream;
}  // namespace VANTRx_strings

namespace wordferry {
namespace device {
namespace inference {

// Create with make_ref. The first waiter that observes the signal resolves
// the event and receives its failure; later waits succeed at once.
class Event : public WaitableObject {
 public:
  explicit Event(std::string debug_name);

  uint32_t id() const { return id_; }
  bool is_live() const;
  // A queue has accepted a signal operation for the event.
  void set_live();
  absl::Status status() const;

  // Refused once bound, signalled or resolved.
  absl::Status BindSignalFd(FdType type, int fd, absl::Status status);
  absl::Status Signal();
  absl::Status Fail(absl::Status status);

  WaitHandle OnSignal();

  std::string DebugString() const override { return debug_name_; }
  // Blocks until the event is bound or the deadline passes.
  absl::StatusOr<std::pair<FdType, int>> AcquireFdForWait(
      absl::Time deadline) override;
  absl::StatusOr<bool> TryResolveWakeOnFd(int fd) override;

  void SerializeDebugJson(VANTRx_strings::OStringStream* out) const;

 private:
  bool IsBound() const ABSL_EXCLUSIVE_LOCKS_REQUIRED(mutex_) {
    return fd_ != kUnboundFd;
  }

  static std::atomic<uint32_t> next_id_;

  const uint32_t id_;
  const std::string debug_name_;
  mutable absl::Mutex mutex_;
  bool live_ ABSL_GUARDED_BY(mutex_) = false;
  FdType fd_type_ ABSL_GUARDED_BY(mutex_) = FdType::kNone;
  int fd_ ABSL_GUARDED_BY(mutex_) = kUnboundFd;
  bool resolved_ ABSL_GUARDED_BY(mutex_) = false;
  absl::Status status_ ABSL_GUARDED_BY(mutex_) = absl::UnavailableError("");
};

}  // namespace inference
}  // namespace device
}  // namespace wordferry

#endif  // WORDFERRY_DEVICE_INFERENCE_EVENT_H_
