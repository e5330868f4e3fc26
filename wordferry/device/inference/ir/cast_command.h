// Converts a value element by element to another data type or
// quantisation, on the host.

#ifndef WORDFERRY_DEVICE_INFERENCE_IR_CAST_COMMAND_H_
#define WORDFERRY_DEVICE_INFERENCE_IR_CAST_COMMAND_H_

#include <cstdint>

#include "absl/status/statusor.h"
#include "wordferry/device/inference/ir/command.h"

namespace wordferry {
namespace device {
namespace inference {

class CastCommand : public Command {
 public:
  CastCommand(Block* block, int32_t ordinal, int input_count, int output_count)
      : Command(block, ordinal, kCast, input_count, output_count) {}

  static absl::StatusOr<CastCommand*> Append(Block* block, Value* input,
                                             DataType data_type,
                                             const QuantizationParams& qparams);

  // The conversion maps the input on the host.
  BufferUsage buffer_usage() const override;
  bool HasSideEffects() const override;
  using Command::Evaluate;
  absl::Status Evaluate(DeviceQueue* queue) const override;
};

}  // namespace inference
}  // namespace device
}  // namespace wordferry

#endif  // WORDFERRY_DEVICE_INFERENCE_IR_CAST_COMMAND_H_
