#include "wordferry/device/inference/ir/wait_events_command.h"

#include <utility>

#include "strings/ostringstream.h"
#include "util/task/status_macros.h"
#include "wordferry/device/inference/device_queue.h"
#include "wordferry/device/inference/ir/block.h"
#include "wordferry/device/inference/ir/event_util.h"

namespace wordferry {
namespace device {
namespace inference {

absl::StatusOr<WaitEventsCommand*> WaitEventsCommand::Append(
    Block* block, std::vector<ref_ptr<Event>> events, absl::Duration timeout) {
  ASSIGN_OR_RETURN(WaitEventsCommand * command,
                   block->AppendCommand<WaitEventsCommand>(0, 0));
  command->events_ = std::move(events);
  command->timeout_ = timeout;
  return command;
}

void WaitEventsCommand::AppendDebugStringInputs(
    VANTRx_strings::OStringStream* out) const {
  Command::AppendDebugStringInputs(out);
  event_util::AppendEventsInputs(events_, out);
}

void WaitEventsCommand::AppendDebugStringDetails(
    VANTRx_strings::OStringStream* out) const {
  Command::AppendDebugStringDetails(out);
  event_util::AppendEventsDetails(events_, out);
}

void WaitEventsCommand::SerializeDebugJsonFields(
    VANTRx_strings::OStringStream* out) const {
  Command::SerializeDebugJsonFields(out);
  event_util::SerializeEventsJson(events_, out);
}

absl::Status WaitEventsCommand::AddUsedResources(
    ResourceSet* resources) const {
  RETURN_IF_ERROR(Command::AddUsedResources(resources));
  event_util::AddEvents(events_, resources);
  return absl::OkStatus();
}

absl::Status WaitEventsCommand::Evaluate(DeviceQueue* queue) const {
  for (const ref_ptr<Event>& event : events_) {
    // A deadline already past fails even for a signalled event, so a
    // timeout of zero polls instead.
    const absl::Time deadline = timeout_ <= absl::ZeroDuration()
                                    ? absl::InfinitePast()
                                    : absl::Now() + timeout_;
    RETURN_IF_ERROR(queue->WaitEvent(event.get(), deadline));
  }
  return absl::OkStatus();
}

}  // namespace inference
}  // namespace device
}  // namespace wordferry
