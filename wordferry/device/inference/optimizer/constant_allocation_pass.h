// Makes the buffer of every constant usable on the device its command was
// placed on, copying it onto that device when it is not.
#ifndef WORDFERRY_DEVICE_INFERENCE_OPTIMIZER_CONSTANT_ALLOCATION_PASS_H_
#define WORDFERRY_DEVICE_INFERENCE_OPTIMIZER_CONSTANT_ALLOCATION_PASS_H_

#include "absl/status/status.h"
#include "wordferry/device/inference/ir/block.h"

namespace wordferry {
namespace device {
namespace inference {

class ConstantAllocationPass : public BlockPass {
 public:
  absl::Status Run(Block* block) override;
};

}  // namespace inference
}  // namespace device
}  // namespace wordferry

#endif  // WORDFERRY_DEVICE_INFERENCE_OPTIMIZER_CONSTANT_ALLOCATION_PASS_H_
