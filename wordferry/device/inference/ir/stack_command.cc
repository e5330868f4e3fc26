#include "wordferry/device/inference/ir/stack_command.h"

#include "strings/ostringstream.h"
#include "util/task/status_builder.h"
#include "util/task/status_macros.h"
#include "wordferry/device/inference/ir/block.h"
#include "wordferry/device/inference/ir/value_allocator.h"

namespace wordferry {
namespace device {
namespace inference {
namespace {

bool ShapesEqual(const Shape& a, const Shape& b) {
  if (a.rank() != b.rank()) return false;
  for (int i = 0; i < a.rank(); ++i) {
    if (a[i] != b[i]) return false;
  }
  return true;
}

}  // namespace

absl::StatusOr<StackCommand*> StackCommand::Append(
    Block* block, absl::Span<Value* const> parts, int axis) {
  if (axis != 0) {
    return util::UnimplementedErrorBuilder()
           << "Stack currently only supports axis 0";
  }
  if (parts.empty()) {
    return util::InvalidArgumentErrorBuilder()
           << "At least one input is required";
  }
  const Shape& first = parts[0]->attr().shape;
  ASSIGN_OR_RETURN(const int resolved, first.ResolveAxis(axis));
  for (Value* part : parts) {
    if (!ShapesEqual(part->attr().shape, first)) {
      return util::InvalidArgumentErrorBuilder()
             << "Stack inputs do not have the same shape ("
             << part->attr().shape.DebugString()
             << " != " << first.DebugString() << ")";
    }
  }
  if (first.rank() + 1 > Shape::kMaxRank) {
    return util::InvalidArgumentErrorBuilder()
           << "Max rank of " << Shape::kMaxRank << " exceeded";
  }
  TensorAttr attr = parts[0]->attr();
  attr.shape.insert(attr.shape.begin() + resolved,
                    static_cast<int>(parts.size()));
  ASSIGN_OR_RETURN(Value * output, block->value_allocator()->Allocate(attr));
  ASSIGN_OR_RETURN(StackCommand * command,
                   block->AppendCommand<StackCommand>(
                       static_cast<int>(parts.size()), 1));
  for (size_t i = 0; i < parts.size(); ++i) {
    command->set_input(static_cast<int>(i), parts[i]);
  }
  command->set_output(0, output);
  command->axis_ = resolved;
  return command;
}

void StackCommand::AppendDebugStringInputs(
    VANTRx_strings::OStringStream* out) const {
  Command::AppendDebugStringInputs(out);
  *out << ", " << axis_;
}

void StackCommand::SerializeDebugJsonFields(
    VANTRx_strings::OStringStream* out) const {
  Command::SerializeDebugJsonFields(out);
  *out << "\"axis\": " << axis_ << ", ";
}

absl::Status StackCommand::Evaluate(DeviceQueue* queue) const {
  return util::UnimplementedErrorBuilder() << "Not yet implemented";
}

}  // namespace inference
}  // namespace device
}  // namespace wordferry
