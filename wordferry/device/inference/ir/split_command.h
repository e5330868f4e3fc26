// Cuts a value along axis 0 into parts of the given sizes.

#ifndef WORDFERRY_DEVICE_INFERENCE_IR_SPLIT_COMMAND_H_
#define WORDFERRY_DEVICE_INFERENCE_IR_SPLIT_COMMAND_H_

#include <cstdint>
#include <vector>

#include "absl/status/statusor.h"
#include "wordferry/device/inference/ir/command.h"

namespace wordferry {
namespace device {
namespace inference {

class SplitCommand : public Command {
 public:
  SplitCommand(Block* block, int32_t ordinal, int input_count,
               int output_count)
      : Command(block, ordinal, kSplit, input_count, output_count) {}

  // One output per size; sizes summing to a proper divisor of the axis
  // dimension cover only the leading rows.
  static absl::StatusOr<SplitCommand*> Append(Block* block, Value* input,
                                              std::vector<int> split_sizes,
                                              int axis);

  const std::vector<int32_t>& split_sizes() const { return split_sizes_; }
  int32_t axis() const { return axis_; }

  void AppendDebugStringInputs(
      VANTRx_strings::OStringStream* out) const override;
  void SerializeDebugJsonFields(
      VANTRx_strings::OStringStream* out) const override;
  using Command::Evaluate;
  absl::Status Evaluate(DeviceQueue* queue) const override;

 private:
  std::vector<int32_t> split_sizes_;
  int32_t axis_ = 0;
};

}  // namespace inference
}  // namespace device
}  // namespace wordferry

#endif  // WORDFERRY_DEVICE_INFERENCE_IR_SPLIT_COMMAND_H_
