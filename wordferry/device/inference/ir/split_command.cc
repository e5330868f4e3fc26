#include "wordferry/device/inference/ir/split_command.h"

#include <utility>

#include "absl/strings/str_join.h"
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

absl::StatusOr<SplitCommand*> SplitCommand::Append(
    Block* block, Value* input, std::vector<int> split_sizes, int axis) {
  if (axis != 0) {
    return util::UnimplementedErrorBuilder()
           << "Split currently only supports axis 0";
  }
  const Shape& shape = input->attr().shape;
  ASSIGN_OR_RETURN(const int resolved, shape.ResolveAxis(axis));
  if (shape.rank() == 0) {
    return util::InvalidArgumentErrorBuilder() << "Cannot split a scalar";
  }
  int64_t sum = 0;
  bool negative = false;
  for (int size : split_sizes) {
    sum += size;
    negative |= size < 0;
  }
  // A negative size could divide the dimension evenly and would then ask
  // for a negative number of rows.
  if (!negative && sum == 0) {
    return util::InvalidArgumentErrorBuilder() << "Split size sums to zero";
  }
  if (negative || shape[resolved] % sum != 0) {
    return util::InvalidArgumentErrorBuilder()
           << "Split of [" << absl::StrJoin(split_sizes, ",")
           << "] does not evenly divide axis " << resolved << " of "
           << shape.DebugString();
  }
  ASSIGN_OR_RETURN(SplitCommand * command,
                   block->AppendCommand<SplitCommand>(
                       1, static_cast<int>(split_sizes.size())));
  command->set_input(0, input);
  for (size_t i = 0; i < split_sizes.size(); ++i) {
    TensorAttr attr = input->attr();
    attr.shape[resolved] = split_sizes[i];
    ASSIGN_OR_RETURN(Value * output, block->value_allocator()->Allocate(attr));
    command->set_output(static_cast<int>(i), output);
  }
  command->split_sizes_.assign(split_sizes.begin(), split_sizes.end());
  command->axis_ = resolved;
  return command;
}

void SplitCommand::AppendDebugStringInputs(
    VANTRx_strings::OStringStream* out) const {
  Command::AppendDebugStringInputs(out);
  *out << ", [" << absl::StrJoin(split_sizes_, ",") << "], " << axis_;
}

void SplitCommand::SerializeDebugJsonFields(
    VANTRx_strings::OStringStream* out) const {
  Command::SerializeDebugJsonFields(out);
  *out << "\"splitSize\": [" << absl::StrJoin(split_sizes_, ",") << "], "
       << "\"axis\": " << axis_ << ", ";
}

absl::Status SplitCommand::Evaluate(DeviceQueue* queue) const {
  if (axis_ != 0) {
    return util::UnimplementedErrorBuilder()
           << "Split currently only supports axis 0";
  }
  const Value* input = inputs()[0];
  RETURN_IF_ERROR(CheckValueHasBuffer(input));
  uint64_t offset = 0;
  for (int i = 0; i < outputs().size(); ++i) {
    const Value* output = outputs()[i];
    RETURN_IF_ERROR(CheckValueHasBuffer(output));
    const uint64_t length = output->buffer()->byte_length();
    RETURN_IF_ERROR(queue->CopyBuffer(input->buffer().get(), offset,
                                      output->buffer().get(), 0, length));
    offset += length;
  }
  return absl::OkStatus();
}

}  // namespace inference
}  // namespace device
}  // namespace wordferry
