// Reads a value's bytes under other attributes of the same byte size.

#ifndef WORDFERRY_DEVICE_INFERENCE_IR_BITCAST_COMMAND_H_
#define WORDFERRY_DEVICE_INFERENCE_IR_BITCAST_COMMAND_H_

#include <cstdint>

#include "absl/status/statusor.h"
#include "wordferry/device/inference/ir/command.h"

namespace wordferry {
namespace device {
namespace inference {

class BitcastCommand : public Command {
 public:
  BitcastCommand(Block* block, int32_t ordinal, int input_count, int output_count)
      : Command(block, ordinal, kBitcast, input_count, output_count) {}

  static absl::StatusOr<BitcastCommand*> Append(Block* block, Value* input,
                                                const TensorAttr& attr);
  bool HasSideEffects() const override;
  using Command::Evaluate;
  absl::Status Evaluate(DeviceQueue* queue) const override;
};

}  // namespace inference
}  // namespace device
}  // namespace wordferry

#endif  // WORDFERRY_DEVICE_INFERENCE_IR_BITCAST_COMMAND_H_
