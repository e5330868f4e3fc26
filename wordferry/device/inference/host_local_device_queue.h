// A device queue for devices whose memory is the host's: every operation
// runs at once on the calling thread, so a returned OK means the work is
// done. Drivers derive from it and supply Dispatch.

#ifndef WORDFERRY_DEVICE_INFERENCE_HOST_LOCAL_DEVICE_QUEUE_H_
#define WORDFERRY_DEVICE_INFERENCE_HOST_LOCAL_DEVICE_QUEUE_H_

#include <cstdint>
#include <string>

#include "absl/status/status.h"
#include "absl/status/statusor.h"
#include "absl/time/time.h"
#include "wordferry/device/inference/device_queue.h"

namespace wordferry {
namespace device {
namespace inference {

class HostLocalDeviceQueue : public DeviceQueue {
 public:
  HostLocalDeviceQueue(DeviceDriver* driver, std::string name,
                       DeviceQueueCaps caps);

  // Device-visible buffers for anything, others only for transfers.
  bool CanUseBuffer(Buffer* buffer, BufferUsage usage) const override;
  bool CanWaitEvent(Event* event) const override { return true; }

  absl::Status Synchronize(const char* reason) override;
  absl::Status NotifyFence(Fence* fence) override;
  absl::Status SignalEvent(Event* event) override;
  // Blocks the calling thread until the event is signalled or the deadline
  // passes.
  absl::Status WaitEvent(Event* event, absl::Time deadline) override;
  absl::Status FillBuffer(Buffer* buffer, uint64_t offset, uint64_t length,
                          ScalarValue value) override;
  // Nothing to do: the contents stay as they are.
  absl::Status DiscardBuffer(Buffer* buffer) override;
  absl::Status ReadBuffer(Buffer* source, uint64_t source_offset,
                          void* target, uint64_t target_offset,
                          uint64_t length) override;
  absl::Status WriteBuffer(const void* source, uint64_t source_offset,
                           Buffer* target, uint64_t target_offset,
                           uint64_t length) override;
  absl::Status CopyBuffer(Buffer* source, uint64_t source_offset,
                          Buffer* target, uint64_t target_offset,
                          uint64_t length) override;

  // Whether a dispatch runs: true without a predication buffer, otherwise
  // whether the buffer's first byte is not 0. Subclasses' Dispatch calls it
  // after ValidateDispatch and returns OK without running on false.
  absl::StatusOr<bool> CheckPredicationResult(
      const BufferBinding& binding) const;
};

}  // namespace inference
}  // namespace device
}  // namespace wordferry

#endif  // WORDFERRY_DEVICE_INFERENCE_HOST_LOCAL_DEVICE_QUEUE_H_
