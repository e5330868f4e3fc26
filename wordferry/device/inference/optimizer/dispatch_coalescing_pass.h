// Replaces runs of state-chained dispatches of one executable set by single
// dispatches of a larger dispatch stride.
#ifndef WORDFERRY_DEVICE_INFERENCE_OPTIMIZER_DISPATCH_COALESCING_PASS_H_
#define WORDFERRY_DEVICE_INFERENCE_OPTIMIZER_DISPATCH_COALESCING_PASS_H_

#include "absl/status/status.h"
#include "wordferry/device/inference/ir/block.h"

namespace wordferry {
namespace device {
namespace inference {

class DispatchCoalescingPass : public BlockPass {
 public:
  absl::Status Run(Block* block) override;
};

}  // namespace inference
}  // namespace device
}  // namespace wordferry

#endif  // WORDFERRY_DEVICE_INFERENCE_OPTIMIZER_DISPATCH_COALESCING_PASS_H_
