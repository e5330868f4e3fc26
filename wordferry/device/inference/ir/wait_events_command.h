// Makes the queue it is placed on wait for events signalled elsewhere.

#ifndef WORDFERRY_DEVICE_INFERENCE_IR_WAIT_EVENTS_COMMAND_H_
#define WORDFERRY_DEVICE_INFERENCE_IR_WAIT_EVENTS_COMMAND_H_

#include <cstdint>
#include <vector>

#include "absl/status/statusor.h"
#include "absl/time/time.h"
#include "wordferry/device/base/wait_handle.h"
#include "wordferry/device/inference/event.h"
#include "wordferry/device/inference/ir/command.h"

namespace wordferry {
namespace device {
namespace inference {

class WaitEventsCommand : public Command {
 public:
  WaitEventsCommand(Block* block, int32_t ordinal, int input_count,
                    int output_count)
      : Command(block, ordinal, kWaitEvents, input_count, output_count) {}

  // Each event gets the full timeout, counted from the start of its wait;
  // a zero timeout only polls.
  static absl::StatusOr<WaitEventsCommand*> Append(
      Block* block, std::vector<ref_ptr<Event>> events, absl::Duration timeout);

  const std::vector<ref_ptr<Event>>& events() const { return events_; }
  void set_events(std::vector<ref_ptr<Event>> events) {
    events_ = std::move(events);
  }
  absl::Duration timeout() const { return timeout_; }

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
  absl::Duration timeout_ = absl::ZeroDuration();
};

}  // namespace inference
}  // namespace device
}  // namespace wordferry

#endif  // WORDFERRY_DEVICE_INFERENCE_IR_WAIT_EVENTS_COMMAND_H_
