// Runs a variant of a loaded executable on a device queue over input and
// output values. Placed when it is created.

#ifndef WORDFERRY_DEVICE_INFERENCE_IR_DISPATCH_COMMAND_H_
#define WORDFERRY_DEVICE_INFERENCE_IR_DISPATCH_COMMAND_H_

#include <cstdint>
#include <memory>

#include "absl/status/statusor.h"
#include "absl/types/span.h"
#include "wordferry/device/inference/device_placement.h"
#include "wordferry/device/inference/ir/command.h"

namespace wordferry {
namespace device {
namespace inference {

class DeviceExecutableSet;

class DispatchCommand : public Command {
 public:
  DispatchCommand(Block* block, int32_t ordinal, int input_count,
                  int output_count)
      : Command(block, ordinal, kDispatch, input_count, output_count) {}

  // One input per input edge of the set, in edge order. The variant is
  // chosen by the dimensions of the strided inputs. `predicate` may be null;
  // only a constant true is accepted, and it is dropped.
  static absl::StatusOr<DispatchCommand*> Append(
      Block* block, std::shared_ptr<DeviceExecutableSet> executable_set,
      Value* predicate, absl::Span<Value* const> inputs,
      const DevicePlacement& placement);

  const std::shared_ptr<DeviceExecutableSet>& executable_set() const {
    return executable_set_;
  }
  bool predicated() const { return predicated_; }
  int32_t variant_index() const { return variant_index_; }

  BufferUsage buffer_usage() const override { return BufferUsage::kDispatch; }
  void AppendDebugStringAttribs(
      VANTRx_strings::OStringStream* out) const override;
  void AppendDebugStringInputs(
      VANTRx_strings::OStringStream* out) const override;
  void AppendDebugStringInputName(
      int index, VANTRx_strings::OStringStream* out) const override;
  void AppendDebugStringOutputName(
      int index, VANTRx_strings::OStringStream* out) const override;
  void SerializeDebugJsonFields(
      VANTRx_strings::OStringStream* out) const override;
  absl::Status AddUsedResources(ResourceSet* resources) const override;
  using Command::Evaluate;
  absl::Status Evaluate(DeviceQueue* queue) const override;

 private:
  std::shared_ptr<DeviceExecutableSet> executable_set_;
  bool predicated_ = false;
  int32_t variant_index_ = 0;
};

}  // namespace inference
}  // namespace device
}  // namespace wordferry

#endif  // WORDFERRY_DEVICE_INFERENCE_IR_DISPATCH_COMMAND_H_
