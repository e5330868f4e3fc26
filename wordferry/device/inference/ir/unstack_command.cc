#include "wordferry/device/inference/ir/unstack_command.h"

#include "strings/ostringstream.h"
#include "util/task/status_builder.h"
#include "util/task/status_macros.h"
#include "wordferry/device/inference/ir/block.h"
#include "wordferry/device/inference/ir/value_allocator.h"

namespace wordferry {
namespace device {
namespace inference {

absl::StatusOr<UnstackCommand*> UnstackCommand::Append(Block* block,
                                                       Value* input,
                                                       int axis) {
  if (axis != 0) {
    return util::UnimplementedErrorBuilder()
           << "Unstack currently only supports axis 0";
  }
  const Shape& shape = input->attr().shape;
  ASSIGN_OR_RETURN(const int resolved, shape.ResolveAxis(axis));
  if (shape.rank() == 0) {
    return util::InvalidArgumentErrorBuilder() << "Cannot split a scalar";
  }
  const int count = shape[resolved];
  TensorAttr attr = input->attr();
  attr.shape.erase(attr.shape.begin() + resolved);
  ASSIGN_OR_RETURN(UnstackCommand * command,
                   block->AppendCommand<UnstackCommand>(1, count));
  command->set_input(0, input);
  for (int i = 0; i < count; ++i) {
    ASSIGN_OR_RETURN(Value * output, block->value_allocator()->Allocate(attr));
    command->set_output(i, output);
  }
  command->axis_ = resolved;
  return command;
}

void UnstackCommand::AppendDebugStringInputs(
    VANTRx_strings::OStringStream* out) const {
  Command::AppendDebugStringInputs(out);
  *out << ", " << axis_;
}

void UnstackCommand::SerializeDebugJsonFields(
    VANTRx_strings::OStringStream* out) const {
  Command::SerializeDebugJsonFields(out);
  *out << "\"axis\": " << axis_ << ", ";
}

absl::Status UnstackCommand::Evaluate(DeviceQueue* queue) const {
  return util::UnimplementedErrorBuilder() << "Not yet implemented";
}

}  // namespace inference
}  // namespace device
}  // namespace wordferry
