// Removes every command whose results nobody reads, except those whose
// effect lies outside their results.
#ifndef WORDFERRY_DEVICE_INFERENCE_OPTIMIZER_DEAD_COMMAND_ELIMINATION_PASS_H_
#define WORDFERRY_DEVICE_INFERENCE_OPTIMIZER_DEAD_COMMAND_ELIMINATION_PASS_H_

#include "absl/status/status.h"
#include "wordferry/device/inference/ir/block.h"

namespace wordferry {
namespace device {
namespace inference {

class DeadCommandEliminationPass : public BlockPass {
 public:
  absl::Status Run(Block* block) override;
};

}  // namespace inference
}  // namespace device
}  // namespace wordferry

#endif  // WORDFERRY_DEVICE_INFERENCE_OPTIMIZER_DEAD_COMMAND_ELIMINATION_PASS_H_
