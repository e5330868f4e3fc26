#include "wordferry/device/inference/ir/reshape_command.h"

#include "util/task/status_macros.h"
#include "wordferry/device/inference/ir/block.h"
#include "wordferry/device/inference/ir/copy_util.h"
#include "wordferry/device/inference/ir/value_allocator.h"

namespace wordferry {
namespace device {
namespace inference {

absl::StatusOr<ReshapeCommand*> ReshapeCommand::Append(Block* block,
                                                       Value* input,
                                                       const Shape& shape) {
  ASSIGN_OR_RETURN(TensorAttr attr, input->attr().AsReshape(shape));
  ASSIGN_OR_RETURN(Value * output, block->value_allocator()->Allocate(attr));
  ASSIGN_OR_RETURN(ReshapeCommand * command,
                   block->AppendCommand<ReshapeCommand>(1, 1));
  command->set_input(0, input);
  command->set_output(0, output);
  return command;
}

absl::StatusOr<ReshapeCommand*> ReshapeCommand::AppendWithOutput(
    Block* block, Value* input, Value* output) {
  RETURN_IF_ERROR(input->attr().AsReshape(output->attr().shape).status());
  ASSIGN_OR_RETURN(ReshapeCommand * command,
                   block->AppendCommand<ReshapeCommand>(1, 1));
  command->set_input(0, input);
  command->set_output(0, output);
  return command;
}

bool ReshapeCommand::HasSideEffects() const {
  return !Value::AreBuffersIdentical(inputs()[0], outputs()[0]);
}

absl::Status ReshapeCommand::Evaluate(DeviceQueue* queue) const {
  return CopyValueBuffer(queue, inputs()[0], outputs()[0]);
}

}  // namespace inference
}  // namespace device
}  // namespace wordferry
