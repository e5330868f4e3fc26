#include "wordferry/device/inference/ir/concat_command.h"

#include "strings/ostringstream.h"
#include "util/task/status_builder.h"
#include "util/task/status_macros.h"
#include "wordferry/device/inference/device_queue.h"
#include "wordferry/device/inference/ir/block.h"
#include "wordferry/device/inference/ir/copy_util.h"
#include "wordferry/device/inference/ir/value_allocator.h"

namespace wordferry {
namespace device {
namespace inference {

absl::StatusOr<ConcatCommand*> ConcatCommand::Append(
    Block* block, absl::Span<Value* const> parts, int axis) {
  if (parts.empty()) {
    return util::InvalidArgumentErrorBuilder()
           << "At least one input is required";
  }
  const TensorAttr& first = parts[0]->attr();
  if (first.shape.rank() == 0) {
    return util::InvalidArgumentErrorBuilder()
           << "Cannot concatenate scalars (use Stack instead)";
  }
  ASSIGN_OR_RETURN(const int resolved, first.shape.ResolveAxis(axis));
  int64_t axis_sum = first.shape[resolved];
  for (size_t i = 1; i < parts.size(); ++i) {
    const TensorAttr& part = parts[i]->attr();
    RETURN_IF_ERROR(CheckTensorCompatibility(first, part))
        << "Quantization param mismatch in call to ConcatCommand";
    if (part.shape.rank() != first.shape.rank()) {
      return util::InvalidArgumentErrorBuilder()
             << "Concat input[0] has shape " << first.shape.DebugString()
             << " but input[" << i
             << "] does not match in rank: " << part.shape.DebugString();
    }
    for (int j = 0; j < first.shape.rank(); ++j) {
      if (j == resolved || part.shape[j] == first.shape[j]) continue;
      return util::InvalidArgumentErrorBuilder()
             << "Concat axis=" << resolved << " input[" << i << "] "
             << part.shape.DebugString() << " differs along dimension " << j
             << " from input[0] " << first.shape.DebugString();
    }
    axis_sum += part.shape[resolved];
  }
  TensorAttr attr = first;
  attr.shape[resolved] = static_cast<int>(axis_sum);
  ASSIGN_OR_RETURN(Value * output, block->value_allocator()->Allocate(attr));
  ASSIGN_OR_RETURN(ConcatCommand * command,
                   block->AppendCommand<ConcatCommand>(
                       static_cast<int>(parts.size()), 1));
  for (size_t i = 0; i < parts.size(); ++i) {
    command->set_input(static_cast<int>(i), parts[i]);
  }
  command->set_output(0, output);
  command->axis_ = resolved;
  return command;
}

void ConcatCommand::AppendDebugStringInputs(
    VANTRx_strings::OStringStream* out) const {
  Command::AppendDebugStringInputs(out);
  *out << ", " << axis_;
}

void ConcatCommand::SerializeDebugJsonFields(
    VANTRx_strings::OStringStream* out) const {
  Command::SerializeDebugJsonFields(out);
  *out << "\"axis\": " << axis_ << ", ";
}

absl::Status ConcatCommand::Evaluate(DeviceQueue* queue) const {
  const Value* output = outputs()[0];
  RETURN_IF_ERROR(CheckValueHasBuffer(output));
  const Shape& shape = output->attr().shape;
  int64_t outer = 1;
  for (int i = 0; i < axis_; ++i) outer *= shape[i];
  int64_t inner = 1;
  for (int i = axis_ + 1; i < shape.rank(); ++i) inner *= shape[i];
  for (int k = 0; k < inputs().size(); ++k) {
    RETURN_IF_ERROR(CheckValueHasBuffer(inputs()[k]));
  }
  uint64_t offset = 0;
  for (int64_t o = 0; o < outer; ++o) {
    for (int k = 0; k < inputs().size(); ++k) {
      const Value* part = inputs()[k];
      const uint64_t chunk = DataTypeSize(part->attr().data_type) * inner *
                             part->attr().shape[axis_];
      RETURN_IF_ERROR(queue->CopyBuffer(part->buffer().get(), o * chunk,
                                        output->buffer().get(), offset,
                                        chunk));
      offset += chunk;
    }
  }
  return absl::OkStatus();
}

}  // namespace inference
}  // namespace device
}  // namespace wordferry
