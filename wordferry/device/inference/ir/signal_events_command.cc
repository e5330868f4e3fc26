#include "wordferry/device/inference/ir/signal_events_command.h"

#include <utility>

#include "strings/ostringstream.h"
#include "util/task/status_macros.h"
#include "wordferry/device/inference/device_queue.h"
#include "wordferry/device/inference/ir/block.h"
#include "wordferry/device/inference/ir/event_util.h"

namespace wordferry {
namespace device {
namespace inference {

absl::StatusOr<SignalEventsCommand*> SignalEventsCommand::Append(
    Block* block, std::vector<ref_ptr<Event>> events) {
  ASSIGN_OR_RETURN(SignalEventsCommand * command,
                   block->AppendCommand<SignalEventsCommand>(0, 0));
  command->events_ = std::move(events);
  return command;
}

void SignalEventsCommand::AppendDebugStringInputs(
    VANTRx_strings::OStringStream* out) const {
  Command::AppendDebugStringInputs(out);
  event_util::AppendEventsInputs(events_, out);
}

void SignalEventsCommand::AppendDebugStringDetails(
    VANTRx_strings::OStringStream* out) const {
  Command::AppendDebugStringDetails(out);
  event_util::AppendEventsDetails(events_, out);
}

void SignalEventsCommand::SerializeDebugJsonFields(
    VANTRx_strings::OStringStream* out) const {
  Command::SerializeDebugJsonFields(out);
  event_util::SerializeEventsJson(events_, out);
}

absl::Status SignalEventsCommand::AddUsedResources(
    ResourceSet* resources) const {
  RETURN_IF_ERROR(Command::AddUsedResources(resources));
  event_util::AddEvents(events_, resources);
  return absl::OkStatus();
}

absl::Status SignalEventsCommand::Evaluate(DeviceQueue* queue) const {
  for (const ref_ptr<Event>& event : events_) {
    RETURN_IF_ERROR(queue->SignalEvent(event.get()));
  }
  return absl::OkStatus();
}

}  // namespace inference
}  // namespace device
}  // namespace wordferry
