#include "wordferry/device/inference/optimizer/cross_queue_transfer_insertion_pass.h"

#include <string>
#include <vector>

#include "absl/log/log.h"
#include "absl/strings/str_cat.h"
#include "absl/time/time.h"
#include "util/task/status_macros.h"
#include "wordferry/device/base/wait_handle.h"
#include "wordferry/device/inference/device_queue.h"
#include "wordferry/device/inference/event.h"
#include "wordferry/device/inference/ir/signal_events_command.h"
#include "wordferry/device/inference/ir/wait_events_command.h"

namespace wordferry {
namespace device {
namespace inference {

absl::Status CrossQueueTransferInsertionPass::Run(Block* block) {
  DeviceQueue* current = nullptr;
  int sync_points = 0;
  Command* command = block->commands().front();
  while (command != nullptr) {
    if (current == nullptr) {
      current = command->queue();
      command = block->commands().next(command);
      continue;
    }
    if (command->queue() == current || !command->HasSideEffects()) {
      command = block->commands().next(command);
      continue;
    }
    VLOG(2) << "Inserting cross-queue sync point " << current->name()
            << " => " << command->queue()->name();
    ref_ptr<Event> event = make_ref<Event>(absl::StrCat("e", sync_points));
    ASSIGN_OR_RETURN(SignalEventsCommand * signal,
                     SignalEventsCommand::Append(block, {event}));
    signal->set_queue(current);
    ASSIGN_OR_RETURN(
        WaitEventsCommand * wait,
        WaitEventsCommand::Append(block, {event}, absl::InfiniteDuration()));
    wait->set_queue(command->queue());
    RETURN_IF_ERROR(block->MoveCommandBefore(command, signal));
    RETURN_IF_ERROR(block->MoveCommandBefore(command, wait));
    current = command->queue();
    ++sync_points;
  }
  return absl::OkStatus();
}

absl::Status BufferCopyElisionPass::Run(Block* block) {
  return absl::OkStatus();
}

}  // namespace inference
}  // namespace device
}  // namespace wordferry
