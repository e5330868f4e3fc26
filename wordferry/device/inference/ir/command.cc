#include "wordferry/device/inference/ir/command.h"

#include <utility>

#include "absl/log/log.h"
#include "absl/strings/str_format.h"
#include "base/arena.h"
#include "strings/ostringstream.h"
#include "util/task/status_builder.h"
#include "util/task/status_macros.h"
#include "wordferry/device/inference/deferred_buffer.h"
#include "wordferry/device/inference/device_queue.h"
#include "wordferry/device/inference/ir/block.h"

namespace wordferry {
namespace device {
namespace inference {

Command::InputList::InputList(UnsafeArena* arena, int count, Command* owner)
    : count_(count), uses_(nullptr) {
  if (count_ == 0) return;
  void* memory = arena->GetMemory(sizeof(Value::Use) * count_, 8);
  uses_ = static_cast<Value::Use*>(memory);
  for (int i = 0; i < count_; ++i) {
    new (&uses_[i]) Value::Use();
    uses_[i].command = owner;
  }
}

void Command::InputList::Free(UnsafeArena* arena) {
  if (uses_ == nullptr) return;
  for (int i = 0; i < count_; ++i) {
    Value::Use& use = uses_[i];
    if (use.value != nullptr) use.value->mutable_uses()->take(&use);
    use.value = nullptr;
  }
  arena->Free(uses_, sizeof(Value::Use) * count_);
  uses_ = nullptr;
}

void Command::InputList::AssignUse(Command* command, int index,
                                   Value* value) {
  Value::Use& use = uses_[index];
  if (use.value == value) return;
  if (use.value != nullptr) use.value->mutable_uses()->take(&use);
  use.value = value;
  use.command = command;
  if (value != nullptr) value->mutable_uses()->push_back(&use);
}

Command::OutputList::OutputList(UnsafeArena* arena, int count)
    : count_(count), values_(nullptr) {
  if (count_ == 0) return;
  void* memory = arena->GetMemory(sizeof(Value*) * count_, 8);
  values_ = static_cast<Value**>(memory);
  for (int i = 0; i < count_; ++i) values_[i] = nullptr;
}

void Command::OutputList::Free(UnsafeArena* arena) {
  if (values_ == nullptr) return;
  for (int i = 0; i < count_; ++i) {
    if (values_[i] != nullptr) values_[i]->set_definition(nullptr);
    values_[i] = nullptr;
  }
  arena->Free(values_, sizeof(Value*) * count_);
  values_ = nullptr;
}

void Command::OutputList::AssignDefinition(Command* command, int index,
                                           Value* value) {
  if (values_[index] != nullptr) values_[index]->set_definition(nullptr);
  values_[index] = value;
  if (value != nullptr) value->set_definition(command);
}

Command::Command(Block* block, int32_t ordinal, Type type, int input_count,
                 int output_count)
    : block_(block),
      ordinal_(ordinal),
      type_(type),
      inputs_(block->arena(), input_count, this),
      outputs_(block->arena(), output_count) {}

Command::~Command() {
  // Outputs were allocated last, so they go back first.
  outputs_.Free(arena());
  inputs_.Free(arena());
}

UnsafeArena* Command::arena() const { return block_->arena(); }

BufferUsage Command::buffer_usage() const { return BufferUsage::kTransfer; }

bool Command::HasSideEffects() const { return true; }

void Command::AppendDebugStringAttribs(
    VANTRx_strings::OStringStream* out) const {}

void Command::AppendDebugStringInputs(
    VANTRx_strings::OStringStream* out) const {
  for (int i = 0; i < inputs_.size(); ++i) {
    if (i > 0) *out << ", ";
    Value* value = inputs_[i];
    *out << (value == nullptr ? "(null)" : value->DebugStringShort());
  }
}

void Command::AppendDebugStringInputName(
    int index, VANTRx_strings::OStringStream* out) const {
  *out << index;
}

void Command::AppendDebugStringOutputName(
    int index, VANTRx_strings::OStringStream* out) const {
  *out << index;
}

void Command::AppendDebugStringDetails(
    VANTRx_strings::OStringStream* out) const {
  for (int i = 0; i < inputs_.size(); ++i) {
    *out << "   in[";
    AppendDebugStringInputName(i, out);
    *out << "]: "
         << (inputs_[i] == nullptr ? "(null)" : inputs_[i]->DebugString())
         << "\n";
  }
  for (int i = 0; i < outputs_.size(); ++i) {
    *out << "  out[";
    AppendDebugStringOutputName(i, out);
    *out << "]: "
         << (outputs_[i] == nullptr ? "(null)" : outputs_[i]->DebugString())
         << "\n";
  }
}

void Command::SerializeDebugJsonFields(
    VANTRx_strings::OStringStream* out) const {
  if (inputs_.size() > 0) {
    *out << "\"inputs\": [";
    for (int i = 0; i < inputs_.size(); ++i) {
      if (i > 0) *out << ", ";
      if (inputs_[i] == nullptr) {
        *out << "null";
      } else {
        *out << inputs_[i]->ordinal();
      }
    }
    *out << "], ";
  }
  if (outputs_.size() > 0) {
    *out << "\"outputs\": [";
    for (int i = 0; i < outputs_.size(); ++i) {
      if (i > 0) *out << ", ";
      if (outputs_[i] == nullptr) {
        *out << "null";
      } else {
        outputs_[i]->SerializeDebugJson(out);
      }
    }
    *out << "], ";
  }
}

absl::Status Command::AddUsedResources(ResourceSet* resources) const {
  for (int i = 0; i < inputs_.size(); ++i) {
    if (inputs_[i] != nullptr && inputs_[i]->buffer() != nullptr) {
      resources->Add(std::shared_ptr<Resource>(inputs_[i]->buffer()));
    }
  }
  for (int i = 0; i < outputs_.size(); ++i) {
    if (outputs_[i] != nullptr && outputs_[i]->buffer() != nullptr) {
      resources->Add(std::shared_ptr<Resource>(outputs_[i]->buffer()));
    }
  }
  return absl::OkStatus();
}

absl::string_view Command::TypeToString(Type type) {
  static constexpr absl::string_view kNames[] = {
      "load",   "store",   "discard",  "constant",       "identity",
      "bitcast", "cast",   "reshape",  "gather",         "scatter_update",
      "concat", "split",   "stack",    "unstack",        "dispatch",
      "print",  "signal_events", "wait_events"};
  if (type < 0 || type >= static_cast<int32_t>(ABSL_ARRAYSIZE(kNames))) {
    return "unknown";
  }
  return kNames[type];
}

void Command::set_input(int index, Value* value) {
  inputs_.AssignUse(this, index, value);
}

void Command::set_output(int index, Value* value) {
  outputs_.AssignDefinition(this, index, value);
}

std::string Command::DebugStringShort() const {
  std::string text;
  VANTRx_strings::OStringStream out(&text);
  if (queue_ != nullptr) {
    out << "[" << absl::StrFormat("%4s", queue_->name()) << "] ";
  } else if (!placement_.ToString().empty()) {
    out << "(" << absl::StrFormat("%4s", placement_.DebugStringShort())
        << ") ";
  } else {
    out << "(    ) ";
  }
  if (outputs_.size() > 0) {
    if (outputs_.size() > 1) out << "(";
    for (int i = 0; i < outputs_.size(); ++i) {
      if (i > 0) out << ", ";
      out << (outputs_[i] == nullptr ? "(null)"
                                     : outputs_[i]->DebugStringShort());
    }
    if (outputs_.size() > 1) out << ")";
    out << " = ";
  }
  out << TypeToString(type_);
  AppendDebugStringAttribs(&out);
  out << "(";
  AppendDebugStringInputs(&out);
  out << ")";
  if (!HasSideEffects()) out << " //NO-OP//";
  out.flush();
  return text;
}

std::string Command::DebugString() const { return DebugStringLong(); }

std::string Command::DebugStringLong() const {
  std::string text = DebugStringShort();
  text += "\n";
  VANTRx_strings::OStringStream out(&text);
  AppendDebugStringDetails(&out);
  out.flush();
  return text;
}

void Command::SerializeDebugJson(VANTRx_strings::OStringStream* out) const {
  *out << "{";
  SerializeDebugJsonFields(out);
  *out << "\"id\": \"" << reinterpret_cast<uintptr_t>(this) << "\", ";
  *out << "\"type\": \"" << TypeToString(type_) << "\"";
  if (HasSideEffects()) *out << ", \"sideEffects\": true";
  if (queue_ != nullptr) {
    *out << ", \"devicePlacement\": \"" << queue_->name() << "\"";
  } else if (!placement_.ToString().empty()) {
    *out << ", \"devicePlacement\": \"" << placement_.ToString() << "\"";
  }
  *out << "}";
}

absl::Status Command::Evaluate(EvaluationContext* context) const {
  if (queue_ == nullptr) {
    return util::FailedPreconditionErrorBuilder()
           << "Command has not yet been placed; no target device queue";
  }
  if (!HasSideEffects()) {
    VLOG(3) << "Skipping side-effect free command:\n" << DebugString() << "\n";
    return absl::OkStatus();
  }
  VLOG(3) << "Evaluating command:\n" << DebugString() << "\n";
  RETURN_IF_ERROR(AddUsedResources(context->resource_set));
  return Evaluate(queue_);
}

}  // namespace inference
}  // namespace device
}  // namespace wordferry
