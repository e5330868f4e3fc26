// Defines a constant value; its buffer already holds the data, so it is
// never evaluated.

#ifndef WORDFERRY_DEVICE_INFERENCE_IR_CONSTANT_COMMAND_H_
#define WORDFERRY_DEVICE_INFERENCE_IR_CONSTANT_COMMAND_H_

#include <cstdint>

#include "absl/status/statusor.h"
#include "wordferry/device/inference/ir/command.h"
#include "wordferry/device/inference/scalar_value.h"

namespace wordferry {
namespace device {
namespace inference {

class ConstantCommand : public Command {
 public:
  ConstantCommand(Block* block, int32_t ordinal, int input_count,
                  int output_count)
      : Command(block, ordinal, kConstant, input_count, output_count) {}

  // The block's constant for the data; an existing command when the
  // allocator already had the value.
  static absl::StatusOr<ConstantCommand*> Append(Block* block,
                                                 const TensorAttr& attr,
                                                 const ScalarValue& scalar);
  static absl::StatusOr<ConstantCommand*> Append(Block* block,
                                                 const TensorAttr& attr,
                                                 const ArrayValue& array);
  static absl::StatusOr<ConstantCommand*> Append(Block* block, Value* value);

  bool HasSideEffects() const override { return false; }
  void AppendDebugStringInputs(
      VANTRx_strings::OStringStream* out) const override;
  using Command::Evaluate;
  absl::Status Evaluate(DeviceQueue* queue) const override;
};

}  // namespace inference
}  // namespace device
}  // namespace wordferry

#endif  // WORDFERRY_DEVICE_INFERENCE_IR_CONSTANT_COMMAND_H_
