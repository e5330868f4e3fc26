// Writes a value's description, and optionally its data, to the standard
// error stream for debugging, and passes the value through.

#ifndef WORDFERRY_DEVICE_INFERENCE_IR_PRINT_COMMAND_H_
#define WORDFERRY_DEVICE_INFERENCE_IR_PRINT_COMMAND_H_

#include <cstdint>
#include <string>

#include "absl/status/statusor.h"
#include "wordferry/device/inference/ir/command.h"

namespace wordferry {
namespace device {
namespace inference {

// Bits: 1 the message; 2 the value's description line; 1 and 2 also its
// data, dequantised; 1, 2 and 4 also the stored data of a quantised value.
using PrintDisplayMode = int32_t;

class PrintCommand : public Command {
 public:
  PrintCommand(Block* block, int32_t ordinal, int input_count,
               int output_count)
      : Command(block, ordinal, kPrint, input_count, output_count) {}

  // Output 0 is a fresh value with the value's attributes.
  static absl::StatusOr<PrintCommand*> Append(Block* block,
                                              PrintDisplayMode mode,
                                              std::string message,
                                              Value* value);

  PrintDisplayMode display_mode() const { return display_mode_; }
  const std::string& message() const { return message_; }

  // The value is read on the host.
  BufferUsage buffer_usage() const override {
    return BufferUsage::kTransfer | BufferUsage::kMapping;
  }
  void SerializeDebugJsonFields(
      VANTRx_strings::OStringStream* out) const override;
  using Command::Evaluate;
  absl::Status Evaluate(DeviceQueue* queue) const override;
  absl::Status EvaluateWithValue(DeviceQueue* queue) const;
  absl::Status EvaluateMessageOnly(DeviceQueue* queue) const;

 private:
  absl::Status CopyThrough(DeviceQueue* queue) const;

  PrintDisplayMode display_mode_ = 3;
  std::string message_;
};

}  // namespace inference
}  // namespace device
}  // namespace wordferry

#endif  // WORDFERRY_DEVICE_INFERENCE_IR_PRINT_COMMAND_H_
