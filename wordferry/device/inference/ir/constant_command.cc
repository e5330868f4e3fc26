#include "wordferry/device/inference/ir/constant_command.h"

#include "absl/log/check.h"
#include "strings/ostringstream.h"
#include "util/task/status_macros.h"
#include "wordferry/device/inference/ir/block.h"
#include "wordferry/device/inference/ir/value_allocator.h"
#include "wordferry/device/inference/tensor_util.h"

namespace wordferry {
namespace device {
namespace inference {
namespace {

absl::StatusOr<ConstantCommand*> DefineOnce(Block* block, Value* value) {
  if (value->definition() != nullptr) {
    CHECK(value->definition()->type() == Command::kConstant)
        << "Constant value defined by another command: "
        << value->definition()->DebugStringShort();
    return static_cast<ConstantCommand*>(value->definition());
  }
  return ConstantCommand::Append(block, value);
}

}  // namespace

absl::StatusOr<ConstantCommand*> ConstantCommand::Append(
    Block* block, const TensorAttr& attr, const ScalarValue& scalar) {
  ASSIGN_OR_RETURN(Value * value,
                   block->value_allocator()->AllocateConstant(attr, scalar));
  return DefineOnce(block, value);
}

absl::StatusOr<ConstantCommand*> ConstantCommand::Append(
    Block* block, const TensorAttr& attr, const ArrayValue& array) {
  ASSIGN_OR_RETURN(Value * value,
                   block->value_allocator()->AllocateConstant(attr, array));
  return DefineOnce(block, value);
}

absl::StatusOr<ConstantCommand*> ConstantCommand::Append(Block* block,
                                                         Value* value) {
  ASSIGN_OR_RETURN(ConstantCommand * command,
                   block->AppendCommand<ConstantCommand>(0, 1));
  command->set_output(0, value);
  return command;
}

void ConstantCommand::AppendDebugStringInputs(
    VANTRx_strings::OStringStream* out) const {
  Command::AppendDebugStringInputs(out);
  const Value* value = outputs()[0];
  if (value == nullptr) return;
  *out << SummarizeBuffer(value->attr().data_type, value->attr().shape,
                          value->buffer().get(), 32);
}

absl::Status ConstantCommand::Evaluate(DeviceQueue* queue) const {
  return absl::OkStatus();
}

}  // namespace inference
}  // namespace device
}  // namespace wordferry
