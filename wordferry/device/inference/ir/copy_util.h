// Evaluation steps shared by the commands that copy one value's bytes.

#ifndef WORDFERRY_DEVICE_INFERENCE_IR_COPY_UTIL_H_
#define WORDFERRY_DEVICE_INFERENCE_IR_COPY_UTIL_H_

#include "absl/status/status.h"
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

}  // namespace inference
}  // namespace device
}  // namespace wordferry

#endif  // WORDFERRY_DEVICE_INFERENCE_IR_COPY_UTIL_H_
