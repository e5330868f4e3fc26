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

absl::Status CheckIndicesAreInt32(const Value* indices) {
  if (indices->attr().data_type != kInt32) {
    return util::InvalidArgumentErrorBuilder()
           << "Indices must be int32: " << indices->DebugStringShort();
  }
  return absl::OkStatus();
}

absl::StatusOr<std::vector<int32_t>> ReadCheckedIndices(const Value* indices,
                                                        int64_t count,
                                                        int64_t bound) {
  RETURN_IF_ERROR(CheckValueHasBuffer(indices));
  std::vector<int32_t> values(count);
  RETURN_IF_ERROR(indices->buffer()->ReadData(0, values.data(),
                                              sizeof(int32_t) * count));
  // Checked before any copy: past the end of an inner axis a copy would
  // silently read the next slice.
  for (int32_t index : values) {
    if (index < 0 || index >= bound) {
      return util::InvalidArgumentErrorBuilder()
             << "Index " << index << " out of range [0, " << bound << ")";
    }
  }
  return values;
}

}  // namespace inference
}  // namespace device
}  // namespace wordferry
