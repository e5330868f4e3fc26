// Declares a buffer's contents no longer needed. It reports no side effects,
// so block evaluation skips it.

#ifndef WORDFERRY_DEVICE_INFERENCE_IR_DISCARD_COMMAND_H_
#define WORDFERRY_DEVICE_INFERENCE_IR_DISCARD_COMMAND_H_

#include <cstdint>
#include <memory>

#include "absl/status/statusor.h"
#include "wordferry/device/inference/ir/command.h"

namespace wordferry {
namespace device {
namespace inference {

class DiscardCommand : public Command {
 public:
  DiscardCommand(Block* block, int32_t ordinal, int input_count,
                 int output_count)
      : Command(block, ordinal, kDiscard, input_count, output_count) {}

  static absl::StatusOr<DiscardCommand*> Append(
      Block* block, std::shared_ptr<Buffer> buffer);

  const std::shared_ptr<Buffer>& buffer() const { return buffer_; }
  void set_buffer(std::shared_ptr<Buffer> buffer) {
    buffer_ = std::move(buffer);
  }

  bool HasSideEffects() const override { return false; }
  void AppendDebugStringInputs(
      VANTRx_strings::OStringStream* out) const override;
  void AppendDebugStringDetails(
      VANTRx_strings::OStringStream* out) const override;
  void SerializeDebugJsonFields(
      VANTRx_strings::OStringStream* out) const override;
  absl::Status AddUsedResources(ResourceSet* resources) const override;
  using Command::Evaluate;
  absl::Status Evaluate(DeviceQueue* queue) const override;

 private:
  std::shared_ptr<Buffer> buffer_;
};

}  // namespace inference
}  // namespace device
}  // namespace wordferry

#endif  // WORDFERRY_DEVICE_INFERENCE_IR_DISCARD_COMMAND_H_
