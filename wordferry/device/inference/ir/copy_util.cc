#include "wordferry/device/inference/ir/copy_util.h"

#include "util/task/status_builder.h"
#include "util/task/status_macros.h"
#include "wordferry/device/inference/device_queue.h"

namespace wordferry {
namespace device {
namespace inference {

absl::Status CheckValueHasBuffer(const Value* value) {
  if (value->buffer() == nullptr) {
    return util::FailedPreconditionErrorBuilder()
           << "Value has no buffer assigned: " << value->DebugString();
  }
  return absl::OkStatus();
}

absl::Status CopyValueBuffer(DeviceQueue* queue, const Value* input,
                             const Value* output) {
  RETURN_IF_ERROR(CheckValueHasBuffer(input));
  RETURN_IF_ERROR(CheckValueHasBuffer(output));
  RETURN_IF_ERROR(queue->CopyBuffer(input->buffer().get(), 0,
                                    output->buffer().get(), 0,
                                    input->buffer()->byte_length()));
  return absl::OkStatus();
}

}  // namespace inference
}  // namespace device
}  // namespace wordferry
