// Copies a value into another of exactly the same attributes.

#ifndef WORDFERRY_DEVICE_INFERENCE_IR_IDENTITY_COMMAND_H_
#define WORDFERRY_DEVICE_INFERENCE_IR_IDENTITY_COMMAND_H_

#include <cstdint>

#include "absl/status/statusor.h"
#include "wordferry/device/inference/ir/command.h"

namespace wordferry {
namespace device {
namespace inference {

class IdentityCommand : public Command {
 public:
  IdentityCommand(Block* block, int32_t ordinal, int input_count, int output_count)
      : Command(block, ordinal, kIdentity, input_count, output_count) {}

  // Into a fresh value with the input's attributes.
  static absl::StatusOr<IdentityCommand*> Append(Block* block, Value* input);
  static absl::StatusOr<IdentityCommand*> Append(Block* block, Value* input,
                                                 Value* output);
  bool HasSideEffects() const override;
  using Command::Evaluate;
  absl::Status Evaluate(DeviceQueue* queue) const override;
};

}  // namespace inference
}  // namespace device
}  // namespace wordferry

#endif  // WORDFERRY_DEVICE_INFERENCE_IR_IDENTITY_COMMAND_H_
