#include "wordferry/device/inference/ir/bitcast_command.h"

#include "util/task/status_builder.h"
#include "util/task/status_macros.h"
#include "wordferry/device/inference/ir/block.h"
#include "wordferry/device/inference/ir/copy_util.h"
#include "wordferry/device/inference/ir/value_allocator.h"

namespace wordferry {
namespace device {
namespace inference {

absl::StatusOr<BitcastCommand*> BitcastCommand::Append(
    Block* block, Value* input, const TensorAttr& attr) {
  RETURN_IF_ERROR(CheckSupportedDataType(attr.data_type));
  const TensorAttr& input_attr = input->attr();
  if (TensorAttr::Equal(input_attr, attr)) {
    return util::InvalidArgumentErrorBuilder()
           << "BitcastCommand cannot be used as an identity; use "
              "IdentityCommand instead: "
           << input_attr.DebugStringShort();
  }
  if (input_attr.shape.element_count() * DataTypeSize(input_attr.data_type) !=
      attr.shape.element_count() * DataTypeSize(attr.data_type)) {
    return util::InvalidArgumentErrorBuilder()
           << "BitcastCommand sizes don't match: input="
           << input_attr.DebugStringShort()
           << ", output=" << attr.DebugStringShort();
  }
  ASSIGN_OR_RETURN(Value * output, block->value_allocator()->Allocate(attr));
  ASSIGN_OR_RETURN(BitcastCommand * command,
                   block->AppendCommand<BitcastCommand>(1, 1));
  command->set_input(0, input);
  command->set_output(0, output);
  return command;
}

bool BitcastCommand::HasSideEffects() const {
  return !Value::AreBuffersIdentical(inputs()[0], outputs()[0]);
}

absl::Status BitcastCommand::Evaluate(DeviceQueue* queue) const {
  return CopyValueBuffer(queue, inputs()[0], outputs()[0]);
}

}  // namespace inference
}  // namespace device
}  // namespace wordferry
