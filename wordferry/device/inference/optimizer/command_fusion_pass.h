// Replaces duplicate conversions by identities and merges splits of splits
// and concatenations of concatenations along one axis.
#ifndef WORDFERRY_DEVICE_INFERENCE_OPTIMIZER_COMMAND_FUSION_PASS_H_
#define WORDFERRY_DEVICE_INFERENCE_OPTIMIZER_COMMAND_FUSION_PASS_H_

#include "absl/status/status.h"
#include "wordferry/device/inference/ir/block.h"

namespace wordferry {
namespace device {
namespace inference {

class CommandFusionPass : public BlockPass {
 public:
  absl::Status Run(Block* block) override;
};

}  // namespace inference
}  // namespace device
}  // namespace wordferry

#endif  // WORDFERRY_DEVICE_INFERENCE_OPTIMIZER_COMMAND_FUSION_PASS_H_
