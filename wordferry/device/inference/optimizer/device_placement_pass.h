// Gives every unplaced command of a block a device queue, next to the
// commands it exchanges values with, so that few cross-queue transfers are
// needed.
#ifndef WORDFERRY_DEVICE_INFERENCE_OPTIMIZER_DEVICE_PLACEMENT_PASS_H_
#define WORDFERRY_DEVICE_INFERENCE_OPTIMIZER_DEVICE_PLACEMENT_PASS_H_

#include "absl/status/status.h"
#include "wordferry/device/inference/ir/block.h"

namespace wordferry {
namespace device {
namespace inference {

class Allocator;
class DeviceDriver;
class DevicePlacementResolver;

class DevicePlacementPass : public BlockPass {
 public:
  // `resolver` is not owned and must outlive the pass.
  explicit DevicePlacementPass(const DevicePlacementResolver* resolver)
      : resolver_(resolver) {}

  absl::Status Run(Block* block) override;

  // OK also when no rule applies; the command then stays unplaced.
  absl::Status TryPlacement(Command* command) const;

 private:
  const DevicePlacementResolver* resolver_;
  // The driver of the allocator resolved last: the loads and stores of a
  // block mostly share one, and each resolution takes the resolver's lock.
  // A pass serves one block on one thread.
  mutable const Allocator* resolved_allocator_ = nullptr;
  mutable DeviceDriver* resolved_driver_ = nullptr;
};

}  // namespace inference
}  // namespace device
}  // namespace wordferry

#endif  // WORDFERRY_DEVICE_INFERENCE_OPTIMIZER_DEVICE_PLACEMENT_PASS_H_
