#include "wordferry/device/inference/ir/discard_command.h"

#include <utility>

#include "strings/ostringstream.h"
#include "util/task/status_macros.h"
#include "wordferry/device/inference/deferred_buffer.h"
#include "wordferry/device/inference/device_queue.h"
#include "wordferry/device/inference/ir/block.h"

namespace wordferry {
namespace device {
namespace inference {

absl::StatusOr<DiscardCommand*> DiscardCommand::Append(
    Block* block, std::shared_ptr<Buffer> buffer) {
  ASSIGN_OR_RETURN(DiscardCommand * command,
                   block->AppendCommand<DiscardCommand>(0, 0));
  command->buffer_ = std::move(buffer);
  return command;
}

void DiscardCommand::AppendDebugStringInputs(
    VANTRx_strings::OStringStream* out) const {
  Command::AppendDebugStringInputs(out);
  if (buffer_ != nullptr) *out << buffer_->DebugStringShort();
}

void DiscardCommand::AppendDebugStringDetails(
    VANTRx_strings::OStringStream* out) const {
  if (buffer_ != nullptr) {
    *out << "  buffer: " << buffer_->DebugString() << "\n";
  }
  Command::AppendDebugStringDetails(out);
}

void DiscardCommand::SerializeDebugJsonFields(
    VANTRx_strings::OStringStream* out) const {
  Command::SerializeDebugJsonFields(out);
  if (buffer_ != nullptr) {
    *out << "\"buffer\": ";
    buffer_->SerializeDebugJson(out);
    *out << ", ";
  }
}

absl::Status DiscardCommand::AddUsedResources(ResourceSet* resources) const {
  RETURN_IF_ERROR(Command::AddUsedResources(resources));
  if (buffer_ != nullptr) resources->Add(std::shared_ptr<Resource>(buffer_));
  return absl::OkStatus();
}

absl::Status DiscardCommand::Evaluate(DeviceQueue* queue) const {
  RETURN_IF_ERROR(queue->DiscardBuffer(buffer_.get()));
  return absl::OkStatus();
}

}  // namespace inference
}  // namespace device
}  // namespace wordferry
