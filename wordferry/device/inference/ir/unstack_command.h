// Cuts a value along axis 0 into values of one rank less. Recorded like the
// other kinds, but not evaluated yet.

#ifndef WORDFERRY_DEVICE_INFERENCE_IR_UNSTACK_COMMAND_H_
#define WORDFERRY_DEVICE_INFERENCE_IR_UNSTACK_COMMAND_H_

#include <cstdint>

#include "absl/status/statusor.h"
#include "wordferry/device/inference/ir/command.h"

namespace wordferry {
namespace device {
namespace inference {

class UnstackCommand : public Command {
 public:
  UnstackCommand(Block* block, int32_t ordinal, int input_count,
                 int output_count)
      : Command(block, ordinal, kUnstack, input_count, output_count) {}

  static absl::StatusOr<UnstackCommand*> Append(Block* block, Value* input,
                                                int axis);

  int32_t axis() const { return axis_; }

  void AppendDebugStringInputs(
      VANTRx_strings::OStringStream* out) const override;
  void SerializeDebugJsonFields(
      VANTRx_strings::OStringStream* out) const override;
  using Command::Evaluate;
  absl::Status Evaluate(DeviceQueue* queue) const override;

 private:
  int32_t axis_ = 0;
};

}  // namespace inference
}  // namespace device
}  // namespace wordferry

#endif  // WORDFERRY_DEVICE_INFERENCE_IR_UNSTACK_COMMAND_H_
