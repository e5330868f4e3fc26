// Removes loads of data that a value already holds and stores whose data
// is overwritten or discarded before anybody reads it.
#ifndef WORDFERRY_DEVICE_INFERENCE_OPTIMIZER_REDUNDANT_ACCESS_ELIMINATION_PASS_H_
#define WORDFERRY_DEVICE_INFERENCE_OPTIMIZER_REDUNDANT_ACCESS_ELIMINATION_PASS_H_

#include "absl/status/status.h"
#include "wordferry/device/inference/ir/block.h"

namespace wordferry {
namespace device {
namespace inference {

class RedundantAccessEliminationPass : public BlockPass {
 public:
  absl::Status Run(Block* block) override;
};

}  // namespace inference
}  // namespace device
}  // namespace wordferry

#endif  // WORDFERRY_DEVICE_INFERENCE_OPTIMIZER_REDUNDANT_ACCESS_ELIMINATION_PASS_H_
