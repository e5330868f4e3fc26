// Selects slices of a value along one axis by a list of indices.

#ifndef WORDFERRY_DEVICE_INFERENCE_IR_GATHER_COMMAND_H_
#define WORDFERRY_DEVICE_INFERENCE_IR_GATHER_COMMAND_H_

#include <cstdint>

#include "absl/status/statusor.h"
#include "wordferry/device/inference/ir/command.h"

namespace wordferry {
namespace device {
namespace inference {

class GatherCommand : public Command {
 public:
  GatherCommand(Block* block, int32_t ordinal, int input_count,
                int output_count)
      : Command(block, ordinal, kGather, input_count, output_count) {}

  // Indices must be int32; the output's shape is the data's with the axis
  // dimension replaced by all dimensions of the indices.
  static absl::StatusOr<GatherCommand*> Append(Block* block, Value* data,
                                               Value* indices, int axis);

  int32_t axis() const { return axis_; }

  void AppendDebugStringInputs(
      VANTRx_strings::OStringStream* out) const override;
  void SerializeDebugJsonFields(
      VANTRx_strings::OStringStream* out) const override;
  absl::Status AddUsedResources(ResourceSet* resources) const override;
  using Command::Evaluate;
  absl::Status Evaluate(DeviceQueue* queue) const override;
  absl::Status EvaluateConstant(DeviceQueue* queue) const;
  absl::Status EvaluateDynamic(DeviceQueue* queue) const;

 private:
  int32_t axis_ = 0;
};

}  // namespace inference
}  // namespace device
}  // namespace wordferry

#endif  // WORDFERRY_DEVICE_INFERENCE_IR_GATHER_COMMAND_H_
