#include "wordferry/device/inference/ir/cast_command.h"

#include "util/task/status_macros.h"
#include "wordferry/device/inference/device_queue.h"
#include "wordferry/device/inference/ir/block.h"
#include "wordferry/device/inference/ir/copy_util.h"
#include "wordferry/device/inference/ir/value_allocator.h"
#include "wordferry/device/inference/tensor_util.h"

namespace wordferry {
namespace device {
namespace inference {

absl::StatusOr<CastCommand*> CastCommand::Append(
    Block* block, Value* input, DataType data_type,
    const QuantizationParams& qparams) {
  RETURN_IF_ERROR(CheckSupportedDataType(data_type));
  ASSIGN_OR_RETURN(TensorAttr attr, input->attr().AsCast(data_type, qparams));
  ASSIGN_OR_RETURN(Value * output, block->value_allocator()->Allocate(attr));
  ASSIGN_OR_RETURN(CastCommand * command,
                   block->AppendCommand<CastCommand>(1, 1));
  command->set_input(0, input);
  command->set_output(0, output);
  return command;
}

BufferUsage CastCommand::buffer_usage() const {
  return BufferUsage::kTransfer | BufferUsage::kMapping;
}

bool CastCommand::HasSideEffects() const {
  const TensorAttr& in = inputs()[0]->attr();
  const TensorAttr& out = outputs()[0]->attr();
  if (in.data_type != out.data_type ||
      !QuantizationParams::Equal(in.qparams, out.qparams)) {
    return true;
  }
  return !Value::AreBuffersIdentical(inputs()[0], outputs()[0]);
}

absl::Status CastCommand::Evaluate(DeviceQueue* queue) const {
  const Value* input = inputs()[0];
  const Value* output = outputs()[0];
  RETURN_IF_ERROR(CheckValueHasBuffer(input));
  RETURN_IF_ERROR(CheckValueHasBuffer(output));
  // The conversion runs here on the host, after all queued work.
  RETURN_IF_ERROR(queue->Synchronize("CastCommand"));
  RETURN_IF_ERROR(ConvertBuffer(input->attr(), input->buffer().get(),
                                output->attr(), output->buffer().get()));
  return absl::OkStatus();
}

}  // namespace inference
}  // namespace device
}  // namespace wordferry
