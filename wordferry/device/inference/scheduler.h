// The single submission point of the inference runtime: gathers recorded
// command encoders into a pending command buffer, flushes it at once or when
// somebody first waits for one of its submissions, and counts flushed
// submissions whose completion nobody has observed yet.

#ifndef WORDFERRY_DEVICE_INFERENCE_SCHEDULER_H_
#define WORDFERRY_DEVICE_INFERENCE_SCHEDULER_H_

#include <cstdint>
#include <memory>
#include <string>

#include "absl/base/thread_annotations.h"
#include "absl/status/status.h"
#include "absl/status/statusor.h"
#include "absl/synchronization/mutex.h"
#include "absl/time/time.h"
#include "absl/types/span.h"
#include "wordferry/device/base/wait_handle.h"
#include "wordferry/device/inference/target.h"

namespace wordferry {
namespace device {
namespace inference {

class CommandBuffer;
class CommandEncoder;
class DeviceManager;
class Fence;

// Every handle that Submit returns must be waited on (WaitAll, WaitAny or a
// TryWait that sees it complete) before it is released, and must not outlive
// the scheduler. The destructor waits, without a deadline, until every
// flushed submission has been observed.
class Scheduler {
 public:
  enum ScheduleMode : int {
    kImmediate = 0,
    // Any value other than kImmediate behaves as kDeferred.
    kDeferred = 1,
  };

  // Over a new, empty device manager.
  Scheduler();
  explicit Scheduler(std::shared_ptr<DeviceManager> device_manager);
  Scheduler(const Scheduler&) = delete;
  Scheduler& operator=(const Scheduler&) = delete;
  ~Scheduler();

  // A driver from the process-wide registry for each type, in order.
  static absl::StatusOr<std::shared_ptr<Scheduler>> CreateForDeviceTypes(
      absl::Span<const std::string> device_types);
  static absl::StatusOr<std::shared_ptr<Scheduler>> CreateForTargets(
      absl::Span<const Target> targets);

  const std::shared_ptr<DeviceManager>& device_manager() const {
    return device_manager_;
  }

  // Submits and blocks until the submission has completed.
  absl::Status Execute(std::unique_ptr<CommandEncoder> encoder);
  // An encoder without commands yields an already signalled handle.
  absl::StatusOr<WaitHandle> Submit(ScheduleMode mode,
                                    std::unique_ptr<CommandEncoder> encoder);
  // Evaluates the pending command buffer, if any, on the calling thread.
  absl::Status Flush();
  // Until no flushed submission is unobserved; pending ones do not count.
  absl::Status WaitIdle(absl::Time deadline);

 private:
  absl::Status EnsureFenceReady() ABSL_EXCLUSIVE_LOCKS_REQUIRED(mutex_);
  bool IsIdle() const ABSL_EXCLUSIVE_LOCKS_REQUIRED(mutex_) {
    return in_flight_count_ == 0;
  }

  std::shared_ptr<DeviceManager> device_manager_;
  absl::Mutex mutex_;
  std::unique_ptr<CommandBuffer> pending_command_buffer_
      ABSL_GUARDED_BY(mutex_);
  ref_ptr<Fence> pending_fence_ ABSL_GUARDED_BY(mutex_);
  int32_t in_flight_count_ ABSL_GUARDED_BY(mutex_) = 0;
};

}  // namespace inference
}  // namespace device
}  // namespace wordferry

#endif  // WORDFERRY_DEVICE_INFERENCE_SCHEDULER_H_
