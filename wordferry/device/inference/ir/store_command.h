// Writes a value into a range of an outside buffer; a constant scalar fills
// the whole range.

#ifndef WORDFERRY_DEVICE_INFERENCE_IR_STORE_COMMAND_H_
#define WORDFERRY_DEVICE_INFERENCE_IR_STORE_COMMAND_H_

#include <cstdint>
#include <memory>

#include "absl/status/statusor.h"
#include "wordferry/device/inference/ir/command.h"

namespace wordferry {
namespace device {
namespace inference {

class Tensor;

class StoreCommand : public Command {
 public:
  StoreCommand(Block* block, int32_t ordinal, int input_count,
               int output_count)
      : Command(block, ordinal, kStore, input_count, output_count) {}

  // Into the whole of the tensor's buffer; a rank-0 value broadcasts.
  static absl::StatusOr<StoreCommand*> Append(Block* block, Value* value,
                                              const Tensor& target);
  static absl::StatusOr<StoreCommand*> Append(Block* block, Value* value,
                                              std::shared_ptr<Buffer> buffer,
                                              uint64_t offset,
                                              uint64_t length);

  const std::shared_ptr<Buffer>& buffer() const { return target_buffer_; }
  void set_buffer(std::shared_ptr<Buffer> buffer) {
    target_buffer_ = std::move(buffer);
  }

  bool HasSideEffects() const override;
  void AppendDebugStringAttribs(
      VANTRx_strings::OStringStream* out) const override;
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
  // A rank-0 value stored into a wider target.
  bool IsBroadcast() const;

  std::shared_ptr<Buffer> target_buffer_;
};

}  // namespace inference
}  // namespace device
}  // namespace wordferry

#endif  // WORDFERRY_DEVICE_INFERENCE_IR_STORE_COMMAND_H_
