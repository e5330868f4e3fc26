#include "wordferry/device/inference/optimizer/constant_allocation_pass.h"

#include <memory>

#include "absl/log/log.h"
#include "absl/status/status.h"
#include "absl/strings/str_cat.h"
#include "util/task/status_macros.h"
#include "wordferry/device/inference/allocator.h"
#include "wordferry/device/inference/device_driver.h"
#include "wordferry/device/inference/device_queue.h"

namespace wordferry {
namespace device {
namespace inference {

absl::Status ConstantAllocationPass::Run(Block* block) {
  for (Command* command : block->commands()) {
    if (command->type() != Command::kConstant) continue;
    if (command->queue() == nullptr) {
      return absl::FailedPreconditionError(absl::StrCat(
          "ConstantAllocationPass requires that all commands have been placed "
          "prior to running; command is missing placement: ",
          command->DebugStringShort()));
    }
    Allocator* allocator = command->queue()->driver()->allocator();
    Value* value = command->outputs()[0];
    const BufferUsage usage = value->ComputeBufferUsage();
    ASSIGN_OR_RETURN(std::shared_ptr<Buffer> buffer,
                     allocator->AllocateConstant(usage, value->buffer()));
    if (buffer == value->buffer()) continue;
    VLOG(2) << "Reallocated constant buffer from "
            << command->DebugStringShort() << " for use on device as "
            << buffer->DebugString();
    RETURN_IF_ERROR(value->MakeBuffer(std::move(buffer)));
  }
  return absl::OkStatus();
}

}  // namespace inference
}  // namespace device
}  // namespace wordferry
