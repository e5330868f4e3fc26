#include "wordferry/device/inference/ir/load_command.h"

#include <utility>

#include "strings/ostringstream.h"
#include "util/task/status_macros.h"
#include "wordferry/device/inference/deferred_buffer.h"
#include "wordferry/device/inference/device_queue.h"
#include "wordferry/device/inference/ir/block.h"
#include "wordferry/device/inference/ir/copy_util.h"
#include "wordferry/device/inference/ir/value_allocator.h"

namespace wordferry {
namespace device {
namespace inference {

absl::StatusOr<LoadCommand*> LoadCommand::Append(
    Block* block, const TensorAttr& attr, std::shared_ptr<Buffer> buffer,
    uint64_t offset) {
  RETURN_IF_ERROR(CheckSupportedDataType(attr.data_type));
  const uint64_t length = DataTypeSize(attr.data_type) *
                          static_cast<uint64_t>(attr.shape.element_count());
  ASSIGN_OR_RETURN(std::shared_ptr<Buffer> source,
                   Buffer::Subspan(std::move(buffer), offset, length));
  ASSIGN_OR_RETURN(Value * output, block->value_allocator()->Allocate(attr));
  ASSIGN_OR_RETURN(LoadCommand * command,
                   block->AppendCommand<LoadCommand>(0, 1));
  command->source_buffer_ = std::move(source);
  command->set_output(0, output);
  return command;
}

bool LoadCommand::HasSideEffects() const {
  return !Value::AreBuffersIdentical(outputs()[0]->buffer().get(),
                                     source_buffer_.get());
}

void LoadCommand::AppendDebugStringInputs(
    VANTRx_strings::OStringStream* out) const {
  Command::AppendDebugStringInputs(out);
  if (source_buffer_ != nullptr) *out << source_buffer_->DebugStringShort();
}

void LoadCommand::AppendDebugStringDetails(
    VANTRx_strings::OStringStream* out) const {
  if (source_buffer_ != nullptr) {
    *out << "  source: " << source_buffer_->DebugString() << "\n";
  }
  Command::AppendDebugStringDetails(out);
}

void LoadCommand::SerializeDebugJsonFields(
    VANTRx_strings::OStringStream* out) const {
  Command::SerializeDebugJsonFields(out);
  if (source_buffer_ != nullptr) {
    *out << "\"buffer\": ";
    source_buffer_->SerializeDebugJson(out);
    *out << ", ";
  }
}

absl::Status LoadCommand::AddUsedResources(ResourceSet* resources) const {
  RETURN_IF_ERROR(Command::AddUsedResources(resources));
  if (source_buffer_ != nullptr) {
    resources->Add(std::shared_ptr<Resource>(source_buffer_));
  }
  return absl::OkStatus();
}

absl::Status LoadCommand::Evaluate(DeviceQueue* queue) const {
  const Value* output = outputs()[0];
  RETURN_IF_ERROR(CheckValueHasBuffer(output));
  RETURN_IF_ERROR(queue->CopyBuffer(source_buffer_.get(), 0,
                                    output->buffer().get(), 0,
                                    source_buffer_->byte_length()));
  return absl::OkStatus();
}

}  // namespace inference
}  // namespace device
}  // namespace wordferry
