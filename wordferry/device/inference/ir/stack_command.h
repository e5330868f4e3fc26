// Joins values of one shape along a new leading axis. Recorded and placed
// like the other kinds, but not evaluated yet.

#ifndef WORDFERRY_DEVICE_INFERENCE_IR_STACK_COMMAND_H_
#define WORDFERRY_DEVICE_INFERENCE_IR_STACK_COMMAND_H_

#include <cstdint>

#include "absl/status/statusor.h"
#include "absl/types/span.h"
#include "wordferry/device/inference/ir/command.h"

namespace wordferry {
namespace device {
namespace inference {

class StackCommand : public Command {
 public:
  StackCommand(Block* block, int32_t ordinal, int input_count,
               int output_count)
      : Command(block, ordinal, kStack, input_count, output_count) {}

  static absl::StatusOr<StackCommand*> Append(Block* block,
                                              absl::Span<Value* const> parts,
                                              int axis);

  int32_t axis() const { return axis_; }

  // Always true, so that evaluating a stack reports that it is missing.
  bool HasSideEffects() const override { return true; }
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

#endif  // WORDFERRY_DEVICE_INFERENCE_IR_STACK_COMMAND_H_
