#include "wordferry/device/inference/optimizer/device_placement_pass.h"

#include <vector>

#include "absl/log/check.h"
#include "absl/log/log.h"
#include "util/task/status_macros.h"
#include "wordferry/device/base/intrusive_list.h"
#include "wordferry/device/inference/device_driver.h"
#include "wordferry/device/inference/device_manager.h"
#include "wordferry/device/inference/device_queue.h"
#include "wordferry/device/inference/ir/load_command.h"
#include "wordferry/device/inference/ir/store_command.h"

namespace wordferry {
namespace device {
namespace inference {
namespace {

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
using WorkList = IntrusiveList<Command, offsetof(Command, pass_link)>;
#pragma GCC diagnostic pop

// The queue of `queue`'s driver on which `command` may run.
DeviceQueue* GetCompatibleDeviceQueue(const Command& command,
                                      DeviceQueue* queue) {
  if (command.type() == Command::kDispatch) {
    if (AllBitsSet(queue->caps(), DeviceQueueCaps::kDispatch)) return queue;
    std::vector<DeviceQueue*> dispatch_queues =
        queue->driver()->dispatch_queues();
    // A driver without dispatch queues keeps the given queue.
    return dispatch_queues.empty() ? queue : dispatch_queues.front();
  }
  if (AllBitsSet(queue->caps(), DeviceQueueCaps::kTransfer)) return queue;
  return queue->driver()->transfer_queue();
}

// The buffer a load reads or a store writes; null for other kinds.
Buffer* TransferBuffer(const Command& command) {
  if (command.type() == Command::kLoad) {
    return static_cast<const LoadCommand&>(command).buffer().get();
  }
  if (command.type() == Command::kStore) {
    return static_cast<const StoreCommand&>(command).buffer().get();
  }
  return nullptr;
}

Buffer* RootBuffer(Buffer* buffer) {
  while (buffer->allocated_buffer() != buffer) {
    buffer = buffer->allocated_buffer();
  }
  return buffer;
}

// One sweep over the work list; `placed` is set when a command got a queue.
absl::Status Sweep(const DevicePlacementPass& pass, WorkList* work,
                   bool forward, bool* placed) {
  Command* command = forward ? work->front() : work->back();
  while (command != nullptr) {
    Command* following =
        forward ? work->next(command) : work->previous(command);
    if (command->queue() == nullptr) {
      RETURN_IF_ERROR(pass.TryPlacement(command));
      if (command->queue() != nullptr) {
        work->take(command);
        *placed = true;
      }
    }
    command = following;
  }
  return absl::OkStatus();
}

void LogPlacement(const char* what, DeviceQueue* queue,
                  const Command& command) {
  VLOG(2) << what << queue->driver()->name() << " queue " << queue->name()
          << ": " << command.DebugStringShort();
}

}  // namespace

absl::Status DevicePlacementPass::TryPlacement(Command* command) const {
  if (Buffer* buffer = TransferBuffer(*command)) {
    if (AnyBitSet(buffer->memory_type(), MemoryType::kDeviceLocal)) {
      Allocator* allocator = RootBuffer(buffer)->allocator();
      if (allocator != resolved_allocator_ || resolved_driver_ == nullptr) {
        ASSIGN_OR_RETURN(resolved_driver_,
                         resolver_->ResolveForAllocator(allocator));
        resolved_allocator_ = allocator;
      }
      command->set_queue(resolved_driver_->transfer_queue());
      LogPlacement("Placed device-local load/store to driver ",
                   command->queue(), *command);
      return absl::OkStatus();
    }
  }
  CHECK(command->type() != Command::Type::kDispatch ||
        command->queue() != nullptr)
      << "DevicePlacementPass requires that all dispatch commands have been "
         "placed; unplaced command: "
      << command->DebugStringShort();
  for (int i = 0; i < command->inputs().size(); ++i) {
    Value* value = command->inputs()[i];
    // An input without a definition has no producer to follow.
    if (value == nullptr || value->definition() == nullptr) continue;
    DeviceQueue* producer_queue = value->definition()->queue();
    if (producer_queue == nullptr) continue;
    command->set_queue(GetCompatibleDeviceQueue(*command, producer_queue));
    LogPlacement("Placed command alongside producer on driver ",
                 command->queue(), *command);
    return absl::OkStatus();
  }
  for (int i = 0; i < command->outputs().size(); ++i) {
    Value* value = command->outputs()[i];
    if (value == nullptr) continue;
    for (Value::Use* use : value->uses()) {
      DeviceQueue* consumer_queue = use->command->queue();
      if (consumer_queue == nullptr) continue;
      command->set_queue(GetCompatibleDeviceQueue(*command, consumer_queue));
      LogPlacement("Placed command alongside consumer on driver ",
                   command->queue(), *command);
      return absl::OkStatus();
    }
  }
  return absl::OkStatus();
}

absl::Status DevicePlacementPass::Run(Block* block) {
  WorkList work;
  for (Command* command : block->commands()) {
    if (command->queue() == nullptr) work.push_back(command);
  }
  bool placed = true;
  while (placed && !work.empty()) {
    placed = false;
    RETURN_IF_ERROR(Sweep(*this, &work, /*forward=*/true, &placed));
    RETURN_IF_ERROR(Sweep(*this, &work, /*forward=*/false, &placed));
  }
  while (!work.empty()) {
    Command* command = work.front();
    command->set_placement(DevicePlacement());
    ASSIGN_OR_RETURN(DeviceQueue * queue,
                     resolver_->Resolve(command->placement()));
    command->set_queue(GetCompatibleDeviceQueue(*command, queue));
    LogPlacement("Defaulted placement of command to driver ",
                 command->queue(), *command);
    work.take(command);
  }
  return absl::OkStatus();
}

}  // namespace inference
}  // namespace device
}  // namespace wordferry
