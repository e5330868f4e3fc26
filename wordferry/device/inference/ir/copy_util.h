// Evaluation steps shared by the commands that copy one value's bytes.

#ifndef WORDFERRY_DEVICE_INFERENCE_IR_COPY_UTIL_H_
#define WORDFERRY_DEVICE_INFERENCE_IR_COPY_UTIL_H_

#include <cstdint>
#include <vector>

#include "absl/status/status.h"
#include "absl/status/statusor.h"
#include "wordferry/device/inference/ir/value.h"

namespace wordferry {
namespace device {
namespace inference {

class DeviceQueue;

// FailedPrecondition when no pass has bound the value to a buffer yet.
absl::Status CheckValueHasBuffer(const Value* value);

// Copies the input's whole buffer to the start of the output's buffer.
absl::Status CopyValueBuffer(DeviceQueue* queue, const Value* input,
                             const Value* output);

// InvalidArgument "Indices must be int32: ..." for any other data type.
absl::Status CheckIndicesAreInt32(const Value* indices);

// Reads `count` int32 indices from the start of the indices' buffer on the
// host and checks each lies in [0, bound).
absl::StatusOr<std::vector<int32_t>> ReadCheckedIndices(const Value* indices,
                                                        int64_t count,
                                                        int64_t bound);

}  // namespace inference
}  // namespace device
}  // namespace wordferry

#endif  // WORDFERRY_DEVICE_INFERENCE_IR_COPY_UTIL_H_
