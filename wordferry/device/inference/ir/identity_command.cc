#include "wordferry/device/inference/ir/identity_command.h"

#include "util/task/status_builder.h"
#include "util/task/status_macros.h"
#include "wordferry/device/inference/ir/block.h"
#include "wordferry/device/inference/ir/copy_util.h"
#include "wordferry/device/inference/ir/value_allocator.h"

namespace wordferry {
namespace device {
namespace inference {

absl::StatusOr<IdentityCommand*> IdentityCommand::Append(Block* block,
                                                         Value* input) {
  ASSIGN_OR_RETURN(Value * output,
                   block->value_allocator()->Allocate(input->attr()));
  return Append(block, input, output);
}

absl::StatusOr<IdentityCommand*> IdentityCommand::Append(Block* block,
                                                         Value* input,
                                                         Value* output) {
  if (input == output) {
    return util::InvalidArgumentErrorBuilder()
           << "Cannot have a command with the same input and output";
  }
  if (!TensorAttr::Equal(input->attr(), output->attr())) {
    return util::InvalidArgumentErrorBuilder()
           << "Input and output values for identity must match attributes "
              "exactly: "
           << input->DebugString() << " != " << output->DebugString();
  }
  ASSIGN_OR_RETURN(IdentityCommand * command,
                   block->AppendCommand<IdentityCommand>(1, 1));
  command->set_input(0, input);
  command->set_output(0, output);
  return command;
}

bool IdentityCommand::HasSideEffects() const {
  return !Value::AreBuffersIdentical(inputs()[0], outputs()[0]);
}

absl::Status IdentityCommand::Evaluate(DeviceQueue* queue) const {
  return CopyValueBuffer(queue, inputs()[0], outputs()[0]);
}

}  // namespace inference
}  // namespace device
}  // namespace wordferry
