// Copies a value into one of another shape with the same element count.

#ifndef WORDFERRY_DEVICE_INFERENCE_IR_RESHAPE_COMMAND_H_
#define WORDFERRY_DEVICE_INFERENCE_IR_RESHAPE_COMMAND_H_

#include <cstdint>

#include "absl/status/statusor.h"
#include "wordferry/device/inference/ir/command.h"

namespace wordferry {
namespace device {
namespace inference {

class ReshapeCommand : public Command {
 public:
  ReshapeCommand(Block* block, int32_t ordinal, int input_count, int output_count)
      : Command(block, ordinal, kReshape, input_count, output_count) {}

  static absl::StatusOr<ReshapeCommand*> Append(Block* block, Value* input,
                                                const Shape& shape);
  static absl::StatusOr<ReshapeCommand*> AppendWithOutput(Block* block,
                                                          Value* input,
                                                          Value* output);
  bool HasSideEffects() const override;
  using Command::Evaluate;
  absl::Status Evaluate(DeviceQueue* queue) const override;
};

}  // namespace inference
}  // namespace device
}  // namespace wordferry

#endif  // WORDFERRY_DEVICE_INFERENCE_IR_RESHAPE_COMMAND_H_
