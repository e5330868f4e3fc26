// Makes execution order hold across device queues: where the block's work
// moves to another queue, the old queue signals an event the new one waits
// on.
#ifndef WORDFERRY_DEVICE_INFERENCE_OPTIMIZER_CROSS_QUEUE_TRANSFER_INSERTION_PASS_H_
#define WORDFERRY_DEVICE_INFERENCE_OPTIMIZER_CROSS_QUEUE_TRANSFER_INSERTION_PASS_H_

#include "absl/status/status.h"
#include "wordferry/device/inference/ir/block.h"

namespace wordferry {
namespace device {
namespace inference {

class CrossQueueTransferInsertionPass : public BlockPass {
 public:
  absl::Status Run(Block* block) override;
};

// Keeps its place in the pipeline; leaves the block as it is.
class BufferCopyElisionPass : public BlockPass {
 public:
  absl::Status Run(Block* block) override;
};

}  // namespace inference
}  // namespace device
}  // namespace wordferry

#endif  // WORDFERRY_DEVICE_INFERENCE_OPTIMIZER_CROSS_QUEUE_TRANSFER_INSERTION_PASS_H_
