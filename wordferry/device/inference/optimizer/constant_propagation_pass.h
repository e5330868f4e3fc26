// Resolves gathers whose indices are known at encoding time into loads of
// the selected slices and one concat, so no gather runs on the device.
#ifndef WORDFERRY_DEVICE_INFERENCE_OPTIMIZER_CONSTANT_PROPAGATION_PASS_H_
#define WORDFERRY_DEVICE_INFERENCE_OPTIMIZER_CONSTANT_PROPAGATION_PASS_H_

#include "absl/status/status.h"
#include "wordferry/device/inference/ir/block.h"

namespace wordferry {
namespace device {
namespace inference {

class ConstantPropagationPass : public BlockPass {
 public:
  absl::Status Run(Block* block) override;
};

}  // namespace inference
}  // namespace device
}  // namespace wordferry

#endif  // WORDFERRY_DEVICE_INFERENCE_OPTIMIZER_CONSTANT_PROPAGATION_PASS_H_
