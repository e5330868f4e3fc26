#include "wordferry/device/inference/ir/print_command.h"

#include <cstdio>
#include <utility>

#include "absl/strings/string_view.h"
#include "strings/charmap.h"
#include "strings/escaping.h"
#include "strings/ostringstream.h"
#include "util/task/status_macros.h"
#include "wordferry/device/inference/device_queue.h"
#include "wordferry/device/inference/ir/block.h"
#include "wordferry/device/inference/ir/copy_util.h"
#include "wordferry/device/inference/ir/value_allocator.h"
#include "wordferry/device/inference/tensor_util.h"

namespace wordferry {
namespace device {
namespace inference {
namespace {

constexpr size_t kMaxPrintedElements = 1048576;

void WriteLine(absl::string_view text) {
  std::fwrite(text.data(), 1, text.size(), stderr);
  std::fputc('\n', stderr);
  std::fflush(stderr);
}

}  // namespace

absl::StatusOr<PrintCommand*> PrintCommand::Append(Block* block,
                                                   PrintDisplayMode mode,
                                                   std::string message,
                                                   Value* value) {
  ASSIGN_OR_RETURN(Value * output,
                   block->value_allocator()->Allocate(value->attr()));
  ASSIGN_OR_RETURN(PrintCommand * command,
                   block->AppendCommand<PrintCommand>(1, 1));
  command->set_input(0, value);
  command->set_output(0, output);
  command->display_mode_ = mode;
  command->message_ = std::move(message);
  return command;
}

void PrintCommand::SerializeDebugJsonFields(
    VANTRx_strings::OStringStream* out) const {
  Command::SerializeDebugJsonFields(out);
  std::string escaped;
  VANTRx_strings::BackslashEscape(message_, ztl::Charmap("\\\""), &escaped);
  *out << "\"printDisplayMode\": " << display_mode_ << ", "
       << "\"message\": \"" << escaped << "\", ";
}

absl::Status PrintCommand::Evaluate(DeviceQueue* queue) const {
  if ((display_mode_ & 2) != 0) return EvaluateWithValue(queue);
  return EvaluateMessageOnly(queue);
}

absl::Status PrintCommand::EvaluateMessageOnly(DeviceQueue* queue) const {
  RETURN_IF_ERROR(queue->Synchronize("PrintCommand"));
  if ((display_mode_ & 1) != 0 && !message_.empty()) WriteLine(message_);
  return CopyThrough(queue);
}

absl::Status PrintCommand::EvaluateWithValue(DeviceQueue* queue) const {
  RETURN_IF_ERROR(queue->Synchronize("PrintCommand"));
  const Value* value = inputs()[0];
  const TensorAttr& attr = value->attr();
  std::string line;
  if ((display_mode_ & 1) != 0 && !message_.empty()) {
    line = message_ + " ";
  }
  line += DataTypeString(attr.data_type);
  line += " " + attr.shape.DebugString() + " " + attr.qparams.DebugString();
  WriteLine(line);
  if ((display_mode_ & 3) == 3) {
    WriteLine(SummarizeDequantizedBuffer(attr, value->buffer().get(),
                                         kMaxPrintedElements));
  }
  if ((display_mode_ & 7) == 7 && attr.qparams.scale != 0.0) {
    WriteLine(SummarizeBuffer(attr.data_type, attr.shape,
                              value->buffer().get(), kMaxPrintedElements));
  }
  return CopyThrough(queue);
}

absl::Status PrintCommand::CopyThrough(DeviceQueue* queue) const {
  const Value* input = inputs()[0];
  const Value* output = outputs()[0];
  if (Value::AreBuffersIdentical(input, output)) return absl::OkStatus();
  return CopyValueBuffer(queue, input, output);
}

}  // namespace inference
}  // namespace device
}  // namespace wordferry
