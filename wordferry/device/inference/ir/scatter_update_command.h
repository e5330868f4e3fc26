// Writes rows of updates into a copy of the data at listed first-axis
// indices.

#ifndef WORDFERRY_DEVICE_INFERENCE_IR_SCATTER_UPDATE_COMMAND_H_
#define WORDFERRY_DEVICE_INFERENCE_IR_SCATTER_UPDATE_COMMAND_H_

#include <cstdint>

#include "absl/status/statusor.h"
#include "wordferry/device/inference/ir/command.h"

namespace wordferry {
namespace device {
namespace inference {

class ScatterUpdateCommand : public Command {
 public:
  ScatterUpdateCommand(Block* block, int32_t ordinal, int input_count,
                       int output_count)
      : Command(block, ordinal, kScatterUpdate, input_count, output_count) {}

  // Indices are 1-D int32; updates hold one data row per index.
  static absl::StatusOr<ScatterUpdateCommand*> Append(Block* block,
                                                      Value* data,
                                                      Value* indices,
                                                      Value* updates);

  absl::Status AddUsedResources(ResourceSet* resources) const override;
  using Command::Evaluate;
  absl::Status Evaluate(DeviceQueue* queue) const override;
  absl::Status EvaluateConstant(DeviceQueue* queue) const;
  absl::Status EvaluateDynamic(DeviceQueue* queue) const;
};

}  // namespace inference
}  // namespace device
}  // namespace wordferry

#endif  // WORDFERRY_DEVICE_INFERENCE_IR_SCATTER_UPDATE_COMMAND_H_
