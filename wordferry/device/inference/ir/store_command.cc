#include "wordferry/device/inference/ir/store_command.h"

#include <utility>

#include "strings/ostringstream.h"
#include "util/task/status_builder.h"
#include "util/task/status_macros.h"
#include "wordferry/device/inference/deferred_buffer.h"
#include "wordferry/device/inference/device_queue.h"
#include "wordferry/device/inference/ir/block.h"
#include "wordferry/device/inference/ir/copy_util.h"
#include "wordferry/device/inference/tensor.h"

namespace wordferry {
namespace device {
namespace inference {
namespace {

bool ShapesEqual(const Shape& a, const Shape& b) {
  if (a.rank() != b.rank()) return false;
  for (int i = 0; i < a.rank(); ++i) {
    if (a[i] != b[i]) return false;
  }
  return true;
}

}  // namespace

absl::StatusOr<StoreCommand*> StoreCommand::Append(Block* block, Value* value,
                                                   const Tensor& target) {
  const TensorAttr& target_attr = target.attributes();
  RETURN_IF_ERROR(CheckTensorCompatibility(value->attr(), target_attr));
  if (value->attr().shape.rank() != 0 &&
      !ShapesEqual(value->attr().shape, target_attr.shape)) {
    return util::InvalidArgumentErrorBuilder()
           << "Source tensor " << value->attr().shape.DebugString()
           << " does not match store target "
           << target_attr.shape.DebugString();
  }
  return Append(block, value, target.buffer(), 0,
                DataTypeSize(target_attr.data_type) *
                    static_cast<uint64_t>(target_attr.shape.element_count()));
}

absl::StatusOr<StoreCommand*> StoreCommand::Append(
    Block* block, Value* value, std::shared_ptr<Buffer> buffer,
    uint64_t offset, uint64_t length) {
  ASSIGN_OR_RETURN(std::shared_ptr<Buffer> target,
                   Buffer::Subspan(std::move(buffer), offset, length));
  ASSIGN_OR_RETURN(StoreCommand * command,
                   block->AppendCommand<StoreCommand>(1, 0));
  command->set_input(0, value);
  command->target_buffer_ = std::move(target);
  return command;
}

bool StoreCommand::IsBroadcast() const {
  const Value* value = inputs()[0];
  return value->attr().shape.rank() == 0 && target_buffer_ != nullptr &&
         target_buffer_->byte_length() > DataTypeSize(value->attr().data_type);
}

bool StoreCommand::HasSideEffects() const {
  return !Value::AreBuffersIdentical(inputs()[0]->buffer().get(),
                                     target_buffer_.get());
}

void StoreCommand::AppendDebugStringAttribs(
    VANTRx_strings::OStringStream* out) const {
  if (IsBroadcast()) *out << "_broadcast";
}

void StoreCommand::AppendDebugStringInputs(
    VANTRx_strings::OStringStream* out) const {
  Command::AppendDebugStringInputs(out);
  if (target_buffer_ != nullptr) {
    *out << ", " << target_buffer_->DebugStringShort();
  }
}

void StoreCommand::AppendDebugStringDetails(
    VANTRx_strings::OStringStream* out) const {
  Command::AppendDebugStringDetails(out);
  if (target_buffer_ != nullptr) {
    *out << "  target: " << target_buffer_->DebugString() << "\n";
  }
}

void StoreCommand::SerializeDebugJsonFields(
    VANTRx_strings::OStringStream* out) const {
  Command::SerializeDebugJsonFields(out);
  if (target_buffer_ != nullptr) {
    *out << "\"buffer\": ";
    target_buffer_->SerializeDebugJson(out);
    *out << ", ";
  }
}

absl::Status StoreCommand::AddUsedResources(ResourceSet* resources) const {
  RETURN_IF_ERROR(Command::AddUsedResources(resources));
  if (target_buffer_ != nullptr) {
    resources->Add(std::shared_ptr<Resource>(target_buffer_));
  }
  return absl::OkStatus();
}

absl::Status StoreCommand::Evaluate(DeviceQueue* queue) const {
  const Value* value = inputs()[0];
  Buffer* target = target_buffer_.get();
  if (value->is_constant() && value->attr().shape.element_count() == 1) {
    ASSIGN_OR_RETURN(ScalarValue scalar, value->AsScalarValue());
    RETURN_IF_ERROR(
        queue->FillBuffer(target, 0, target->byte_length(), scalar));
    return absl::OkStatus();
  }
  if (IsBroadcast()) {
    return util::UnimplementedErrorBuilder()
           << "StoreCommand does not yet support broadcasting non-constant "
              "scalars";
  }
  RETURN_IF_ERROR(CheckValueHasBuffer(value));
  RETURN_IF_ERROR(queue->CopyBuffer(value->buffer().get(), 0, target, 0,
                                    value->buffer()->byte_length()));
  return absl::OkStatus();
}

}  // namespace inference
}  // namespace device
}  // namespace wordferry
