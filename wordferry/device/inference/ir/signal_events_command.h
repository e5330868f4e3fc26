// Signals events on the queue it is placed on, so that work waiting for
// them on other queues may start.

#ifndef WORDFERRY_DEVICE_INFERENCE_IR_SIGNAL_EVENTS_COMMAND_H_
#define WORDFERRY_DEVICE_INFERENCE_IR_SIGNAL_EVENTS_COMMAND_H_

#include <cstdint>
#include <vector>

#include "absl/status/statusor.h"
#include "wordferry/device/base/wait_handle.h"
#include "wordferry/device/inference/event.h"
#include "wordferry/device/inference/ir/command.h"

namespace wordferry {
namespace device {
namespace inference {

class SignalEventsCommand : public Command {
 public:
  SignalEventsCommand(Block* block, int32_t ordinal, int input_count,
                      int output_count)
      : Command(block, ordinal, kSignalEvents, input_count, output_count) {}

  static absl::StatusOr<SignalEventsCommand*> Append(
      Block* block, std::vector<ref_ptr<Event>> events);

  const std::vector<ref_ptr<Event>>& events() const { return events_; }
  void set_events(std::vector<ref_ptr<Event>> events) {
    events_ = std::move(events);
  }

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
  std::vector<ref_ptr<Event>> events_;
};

}  // namespace inference
}  // namespace device
}  // namespace wordferry

#endif  // WORDFERRY_DEVICE_INFERENCE_IR_SIGNAL_EVENTS_COMMAND_H_
