#include "wordferry/device/inference/ir/gather_command.h"

#include <vector>

#include "strings/ostringstream.h"
#include "util/task/status_builder.h"
#include "util/task/status_macros.h"
#include "wordferry/device/inference/deferred_buffer.h"
#include "wordferry/device/inference/device_queue.h"
#include "wordferry/device/inference/ir/block.h"
#include "wordferry/device/inference/ir/copy_util.h"
#include "wordferry/device/inference/ir/value_allocator.h"

namespace wordferry {
namespace device {
namespace inference {

absl::StatusOr<GatherCommand*> GatherCommand::Append(Block* block,
                                                     Value* data,
                                                     Value* indices,
                                                     int axis) {
  const Shape& data_shape = data->attr().shape;
  const Shape& indices_shape = indices->attr().shape;
  if (indices_shape.element_count() < 1) {
    return util::InvalidArgumentErrorBuilder() << "Input indices are invalid";
  }
  RETURN_IF_ERROR(CheckIndicesAreInt32(indices));
  const int rank = data_shape.rank();
  if (axis < 0) axis += rank;
  if (axis < 0 || axis >= rank) {
    return util::InvalidArgumentErrorBuilder()
           << "Axis " << axis << " invalid; must be between 0 and " << rank;
  }
  if (rank - 1 + indices_shape.rank() > Shape::kMaxRank) {
    return util::InvalidArgumentErrorBuilder()
           << "Max rank of " << Shape::kMaxRank << " exceeded";
  }
  TensorAttr attr = data->attr();
  attr.shape = Shape();
  for (int i = 0; i < axis; ++i) attr.shape.push_back(data_shape[i]);
  for (int dim : indices_shape) attr.shape.push_back(dim);
  for (int i = axis + 1; i < rank; ++i) attr.shape.push_back(data_shape[i]);
  ASSIGN_OR_RETURN(Value * output, block->value_allocator()->Allocate(attr));
  ASSIGN_OR_RETURN(GatherCommand * command,
                   block->AppendCommand<GatherCommand>(2, 1));
  command->set_input(0, data);
  command->set_input(1, indices);
  command->set_output(0, output);
  command->axis_ = axis;
  return command;
}

void GatherCommand::AppendDebugStringInputs(
    VANTRx_strings::OStringStream* out) const {
  Command::AppendDebugStringInputs(out);
  *out << ", " << axis_;
}

void GatherCommand::SerializeDebugJsonFields(
    VANTRx_strings::OStringStream* out) const {
  Command::SerializeDebugJsonFields(out);
  *out << "\"axis\": " << axis_ << ", ";
}

absl::Status GatherCommand::AddUsedResources(ResourceSet* resources) const {
  const Value* data = inputs()[0];
  const Value* indices = inputs()[1];
  if (data->buffer() != nullptr) {
    resources->Add(std::shared_ptr<Resource>(data->buffer()));
  }
  if (!indices->is_constant() && indices->buffer() != nullptr) {
    resources->Add(std::shared_ptr<Resource>(indices->buffer()));
  }
  for (int i = 0; i < outputs().size(); ++i) {
    if (outputs()[i] != nullptr && outputs()[i]->buffer() != nullptr) {
      resources->Add(std::shared_ptr<Resource>(outputs()[i]->buffer()));
    }
  }
  return absl::OkStatus();
}

absl::Status GatherCommand::Evaluate(DeviceQueue* queue) const {
  if (inputs()[1]->is_constant()) return EvaluateConstant(queue);
  return EvaluateDynamic(queue);
}

absl::Status GatherCommand::EvaluateConstant(DeviceQueue* queue) const {
  const Value* data = inputs()[0];
  const Value* indices = inputs()[1];
  const Value* output = outputs()[0];
  const Shape& shape = data->attr().shape;
  const int64_t count = indices->attr().shape.element_count();
  const int64_t dim = shape[axis_];
  ASSIGN_OR_RETURN(std::vector<int32_t> index,
                   ReadCheckedIndices(indices, count, dim));
  RETURN_IF_ERROR(CheckValueHasBuffer(data));
  RETURN_IF_ERROR(CheckValueHasBuffer(output));
  int64_t outer = 1;
  for (int i = 0; i < axis_; ++i) outer *= shape[i];
  int64_t inner = 1;
  for (int i = axis_ + 1; i < shape.rank(); ++i) inner *= shape[i];
  const uint64_t slice = DataTypeSize(data->attr().data_type) * inner;
  for (int64_t o = 0; o < outer; ++o) {
    for (int64_t j = 0; j < count; ++j) {
      RETURN_IF_ERROR(queue->CopyBuffer(
          data->buffer().get(), slice * (o * dim + index[j]),
          output->buffer().get(), slice * (o * count + j), slice));
    }
  }
  return absl::OkStatus();
}

absl::Status GatherCommand::EvaluateDynamic(DeviceQueue* queue) const {
  return util::UnimplementedErrorBuilder()
         << "Dynamic gather not yet implemented";
}

}  // namespace inference
}  // namespace device
}  // namespace wordferry
