// Removes commands that hand their input through unchanged and lets their
// readers read the input instead.
#ifndef WORDFERRY_DEVICE_INFERENCE_OPTIMIZER_IDENTITY_SIMPLIFICATION_PASS_H_
#define WORDFERRY_DEVICE_INFERENCE_OPTIMIZER_IDENTITY_SIMPLIFICATION_PASS_H_

#include "absl/status/status.h"
#include "wordferry/device/inference/ir/block.h"

namespace wordferry {
namespace device {
namespace inference {

class IdentitySimplificationPass : public BlockPass {
 public:
  absl::Status Run(Block* block) override;
};

}  // namespace inference
}  // namespace device
}  // namespace wordferry

#endif  // WORDFERRY_DEVICE_INFERENCE_OPTIMIZER_IDENTITY_SIMPLIFICATION_PASS_H_
