// Copies a range of an outside buffer into a fresh value.

#ifndef WORDFERRY_DEVICE_INFERENCE_IR_LOAD_COMMAND_H_
#define WORDFERRY_DEVICE_INFERENCE_IR_LOAD_COMMAND_H_

#include <cstdint>
#include <memory>

#include "absl/status/statusor.h"
#include "wordferry/device/inference/ir/command.h"

namespace wordferry {
namespace device {
namespace inference {

class LoadCommand : public Command {
 public:
  LoadCommand(Block* block, int32_t ordinal, int input_count,
              int output_count)
      : Command(block, ordinal, kLoad, input_count, output_count) {}

  // Loads a value of `attr` from `buffer` starting at byte `offset`.
  static absl::StatusOr<LoadCommand*> Append(Block* block,
                                             const TensorAttr& attr,
                                             std::shared_ptr<Buffer> buffer,
                                             uint64_t offset);

  const std::shared_ptr<Buffer>& buffer() const { return source_buffer_; }
  void set_buffer(std::shared_ptr<Buffer> buffer) {
    source_buffer_ = std::move(buffer);
  }

  bool HasSideEffects() const override;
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
  std::shared_ptr<Buffer> source_buffer_;
};

}  // namespace inference
}  // namespace device
}  // namespace wordferry

#endif  // WORDFERRY_DEVICE_INFERENCE_IR_LOAD_COMMAND_H_
