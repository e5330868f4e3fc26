#include "wordferry/device/inference/ir/scatter_update_command.h"

#include <vector>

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
namespace {

// Updates hold one row of the data per index.
bool UpdatesFitData(const Shape& data, const Shape& updates,
                    int64_t index_count) {
  if (data.rank() != updates.rank() || data.rank() == 0) return false;
  if (updates[0] != index_count) return false;
  for (int i = 1; i < data.rank(); ++i) {
    if (data[i] != updates[i]) return false;
  }
  return true;
}

void AddBuffer(const Value* value, ResourceSet* resources) {
  if (value != nullptr && value->buffer() != nullptr) {
    resources->Add(std::shared_ptr<Resource>(value->buffer()));
  }
}

}  // namespace

absl::StatusOr<ScatterUpdateCommand*> ScatterUpdateCommand::Append(
    Block* block, Value* data, Value* indices, Value* updates) {
  if (indices->attr().shape.rank() != 1) {
    return util::UnimplementedErrorBuilder()
           << "ScatterUpdate currently only supports 1-D indices";
  }
  RETURN_IF_ERROR(CheckIndicesAreInt32(indices));
  RETURN_IF_ERROR(CheckTensorCompatibility(data->attr(), updates->attr()));
  if (!UpdatesFitData(data->attr().shape, updates->attr().shape,
                      indices->attr().shape[0])) {
    return util::InvalidArgumentErrorBuilder()
           << "Input inner shape and update element shape mismatch; input: "
           << data->DebugStringShort()
           << ", updates: " << updates->DebugStringShort();
  }
  ASSIGN_OR_RETURN(Value * output,
                   block->value_allocator()->Allocate(data->attr()));
  ASSIGN_OR_RETURN(ScatterUpdateCommand * command,
                   block->AppendCommand<ScatterUpdateCommand>(3, 1));
  command->set_input(0, data);
  command->set_input(1, indices);
  command->set_input(2, updates);
  command->set_output(0, output);
  return command;
}

absl::Status ScatterUpdateCommand::AddUsedResources(
    ResourceSet* resources) const {
  AddBuffer(inputs()[0], resources);
  if (!inputs()[1]->is_constant()) AddBuffer(inputs()[1], resources);
  AddBuffer(inputs()[2], resources);
  for (int i = 0; i < outputs().size(); ++i) AddBuffer(outputs()[i], resources);
  return absl::OkStatus();
}

absl::Status ScatterUpdateCommand::Evaluate(DeviceQueue* queue) const {
  if (inputs()[1]->is_constant()) return EvaluateConstant(queue);
  return EvaluateDynamic(queue);
}

absl::Status ScatterUpdateCommand::EvaluateConstant(DeviceQueue* queue) const {
  const Value* data = inputs()[0];
  const Value* indices = inputs()[1];
  const Value* updates = inputs()[2];
  const Value* output = outputs()[0];
  const Shape& shape = data->attr().shape;
  const int64_t count = indices->attr().shape[0];
  ASSIGN_OR_RETURN(std::vector<int32_t> index,
                   ReadCheckedIndices(indices, count, shape[0]));
  RETURN_IF_ERROR(CheckValueHasBuffer(updates));
  RETURN_IF_ERROR(CheckValueHasBuffer(output));
  // The rows not updated keep the data's contents, whatever the output's
  // (possibly reused) buffer held before.
  if (!Value::AreBuffersIdentical(data, output)) {
    RETURN_IF_ERROR(CopyValueBuffer(queue, data, output));
  }
  int64_t inner = 1;
  for (int i = 1; i < shape.rank(); ++i) inner *= shape[i];
  const uint64_t row = DataTypeSize(data->attr().data_type) * inner;
  for (int64_t i = 0; i < count; ++i) {
    RETURN_IF_ERROR(queue->CopyBuffer(updates->buffer().get(), i * row,
                                      output->buffer().get(), index[i] * row,
                                      row));
  }
  return absl::OkStatus();
}

absl::Status ScatterUpdateCommand::EvaluateDynamic(DeviceQueue* queue) const {
  return util::UnimplementedErrorBuilder()
         << "Dynamic ScatterUpdate not yet implemented";
}

}  // namespace inference
}  // namespace device
}  // namespace wordferry
