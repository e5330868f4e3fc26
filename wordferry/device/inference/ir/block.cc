#include "wordferry/device/inference/ir/block.h"

#include <utility>

#include "absl/log/check.h"
#include "absl/log/log.h"
#include "absl/strings/str_cat.h"
#include "strings/ostringstream.h"
#include "util/task/status_builder.h"
#include "util/task/status_macros.h"
#include "wordferry/device/inference/allocator.h"
#include "wordferry/device/inference/deferred_buffer.h"

namespace wordferry {
namespace device {
namespace inference {

Block::Block(UnsafeArena* arena, ValueAllocator* value_allocator, int32_t id)
    : arena_(arena), value_allocator_(value_allocator), id_(id) {}

Block::~Block() {
  while (!commands_.empty()) DestroyCommand(commands_.front());
  deferred_buffers_.clear();
}

void Block::DestroyCommand(Command* command) {
  commands_.take(command);
  command->~Command();
  arena_->Free(command, sizeof(Command));
}

int Block::CompareCommandOrder(const Command* a, const Command* b) {
  if (a == b) return 0;
  RenumberCommands();
  return a->ordinal_ < b->ordinal_ ? -1 : 1;
}

void Block::RenumberCommands() {
  if (!dirty_) return;
  int32_t ordinal = 0;
  for (Command* command : commands_) command->ordinal_ = ordinal++;
  next_ordinal_ = ordinal;
  dirty_ = false;
}

void Block::RenumberCommandsInRange(int32_t first_ordinal, Command* first,
                                    Command* last) {
  if (first == nullptr && last != nullptr) first = commands_.front();
  if (first == last) return;
  int32_t ordinal = first_ordinal;
  bool met_last = false;
  for (Command* command = first; command != nullptr;
       command = commands_.next(command)) {
    command->ordinal_ = ordinal++;
    if (command == last) {
      met_last = true;
      break;
    }
  }
  // Without `last` the walk already reached the end.
  if (met_last && last != commands_.back()) {
    Command* following = commands_.next(last);
    if (following->ordinal_ <= ordinal) {
      for (Command* command = following; command != nullptr;
           command = commands_.next(command)) {
        command->ordinal_ = ordinal++;
      }
    }
  }
  if (ordinal > next_ordinal_) next_ordinal_ = ordinal;
}

absl::Status Block::MoveCommandBeforeAndDirty(Command* position,
                                              Command* command) {
  if (position == command) {
    return util::InvalidArgumentErrorBuilder()
           << "Attempting to insert a command before itself";
  }
  if (position != nullptr && position->block_ != this) {
    return util::InvalidArgumentErrorBuilder()
           << "position is not within the block";
  }
  command->block_->commands_.take(command);
  command->block_ = this;
  commands_.insert(position, command);
  return absl::OkStatus();
}

absl::Status Block::MoveCommandBefore(Command* position, Command* command) {
  RETURN_IF_ERROR(MoveCommandBeforeAndDirty(position, command));
  dirty_ = true;
  return absl::OkStatus();
}

absl::Status Block::MoveCommandAfter(Command* position, Command* command) {
  Command* target = position == nullptr ? nullptr : commands_.next(position);
  if (target == command) return absl::OkStatus();
  return MoveCommandBefore(target, command);
}

absl::Status Block::ReplaceCommand(Command* old_command,
                                   Command* new_command) {
  new_command->ordinal_ = old_command->ordinal_;
  RETURN_IF_ERROR(MoveCommandBeforeAndDirty(old_command, new_command));
  return EraseCommand(old_command);
}

absl::Status Block::EraseCommand(Command* command) {
  CHECK(command->block() == this) << "Command is not within the block";
  DestroyCommand(command);
  return absl::OkStatus();
}

absl::Status Block::EraseCommandIfUnused(Command* command) {
  if (command->type() == Command::kStore) return absl::OkStatus();
  for (int i = 0; i < command->outputs().size(); ++i) {
    Value* output = command->outputs()[i];
    if (output != nullptr && !output->uses().empty()) {
      return absl::OkStatus();
    }
  }
  return EraseCommand(command);
}

absl::Status Block::MoveUsageTreeAfterAndDirty(Command* command,
                                               Value* value) {
  for (Value::Use* use : value->uses()) {
    Command* reader = use->command;
    if (reader == command || CompareCommandOrder(reader, command) > 0) break;
    for (int i = 0; i < reader->outputs().size(); ++i) {
      Value* output = reader->outputs()[i];
      if (output != nullptr) {
        RETURN_IF_ERROR(MoveUsageTreeAfterAndDirty(command, output));
      }
    }
    Command* position = commands_.next(command);
    // A reader of two slots is already in place after its first move.
    if (position == reader) continue;
    RETURN_IF_ERROR(MoveCommandBeforeAndDirty(position, reader));
  }
  return absl::OkStatus();
}

absl::Status Block::MoveUsageTreeAfter(Command* command, Value* value) {
  RETURN_IF_ERROR(MoveUsageTreeAfterAndDirty(command, value));
  RenumberCommandsInRange(command->ordinal(), command, value->definition());
  return absl::OkStatus();
}

bool Block::AreValuesConnected(Value* a, Value* b) {
  return AreValuesConnected(a, b, false);
}

bool Block::AreValuesConnected(Value* a, Value* b, bool require_single_use) {
  if (require_single_use && a->uses().size() != 1) return false;
  Value* value = b;
  while (value != nullptr) {
    if (value == a) return true;
    Command* definition = value->definition();
    if (definition == nullptr || definition->type() != Command::kIdentity) {
      return false;
    }
    value = definition->inputs()[0];
  }
  return false;
}

bool Block::AreValuesTriviallyConnected(Value* a, Value* b) {
  return AreValuesConnected(a, b, true);
}

bool Block::HasDependency(Value* value, Command* command) {
  Command* definition = value->definition();
  if (command == definition) return false;
  RenumberCommands();
  if (definition != nullptr && command->ordinal() < definition->ordinal()) {
    return false;
  }
  for (int i = 0; i < command->inputs().size(); ++i) {
    Value* input = command->inputs()[i];
    if (input == nullptr) continue;
    if (input == value) return true;
    if (input->definition() != nullptr &&
        HasDependency(value, input->definition())) {
      return true;
    }
  }
  return false;
}

absl::Status Block::ReplaceValueUsage(Value* old_value, Value* new_value) {
  if (old_value == new_value) return absl::OkStatus();
  // Rewiring a command moves all its slots at once, so take from the front.
  while (!old_value->uses().empty()) {
    Command* reader = old_value->uses().front()->command;
    for (int i = 0; i < reader->inputs().size(); ++i) {
      if (reader->inputs()[i] == old_value) reader->set_input(i, new_value);
    }
  }
  return absl::OkStatus();
}

absl::Status Block::MergeFrom(Block* other) {
  if (other == this) return absl::OkStatus();
  Command* first_moved = other->commands_.front();
  commands_.merge_from(&other->commands_);
  for (Command* command = first_moved; command != nullptr;
       command = commands_.next(command)) {
    command->block_ = this;
  }
  dirty_ = true;
  for (auto& buffer : other->deferred_buffers_) {
    deferred_buffers_.push_back(std::move(buffer));
  }
  other->deferred_buffers_.clear();
  return absl::OkStatus();
}

absl::Status Block::AttachDeferredBuffers(
    std::vector<std::shared_ptr<DeferredBuffer>> buffers) {
  if (deferred_buffers_.empty()) {
    deferred_buffers_ = std::move(buffers);
  } else {
    for (auto& buffer : buffers) deferred_buffers_.push_back(std::move(buffer));
  }
  return absl::OkStatus();
}

absl::Status Block::Validate() {
  RenumberCommands();
  int32_t last_ordinal = -1;
  for (Command* command : commands_) {
    if (command->ordinal() < last_ordinal) {
      return util::FailedPreconditionErrorBuilder()
             << "Command is out of order; last_ordinal=" << last_ordinal
             << " but command has " << command->ordinal() << ":\n"
             << command->DebugStringLong();
    }
    last_ordinal = command->ordinal();
    for (int i = 0; i < command->inputs().size(); ++i) {
      Value* input = command->inputs()[i];
      if (input == nullptr) continue;
      Command* definition = input->definition();
      // An input nothing defines is as unusable as one defined later.
      if (definition == nullptr ||
          definition->ordinal() >= command->ordinal()) {
        return util::FailedPreconditionErrorBuilder()
               << "Command input is used before it is defined; input: "
               << input->DebugStringShort() << ", command:\n"
               << command->DebugStringLong();
      }
    }
  }
  return absl::OkStatus();
}

absl::Status Block::Evaluate(EvaluationContext* context) {
  context->resource_set->Add(absl::MakeConstSpan(deferred_buffers_));
  for (const std::shared_ptr<DeferredBuffer>& deferred : deferred_buffers_) {
    Buffer* root = deferred.get();
    while (root->allocated_buffer() != root) root = root->allocated_buffer();
    ASSIGN_OR_RETURN(std::shared_ptr<Buffer> allocation,
                     root->allocator()->Allocate(deferred->memory_type(),
                                                 deferred->usage(),
                                                 deferred->byte_length()));
    VLOG(2) << "Committing transient allocation for "
            << deferred->DebugString() << ": " << allocation->DebugString();
    RETURN_IF_ERROR(
        deferred->BindAllocation(std::move(allocation), 0, ~uint64_t{0}));
  }
  for (Command* command : commands_) {
    absl::Status status = command->Evaluate(context);
    if (!status.ok()) {
      return util::StatusBuilder(std::move(status)).JoinByAppending()
             << "\n"
             << command->DebugStringLong();
    }
  }
  return absl::OkStatus();
}

std::string Block::DebugString() const {
  std::string text = absl::StrCat("block", id_, ":\n");
  for (Command* command : commands_) text += command->DebugString();
  return text;
}

std::string Block::DebugStringShort() const {
  std::string text = absl::StrCat("block", id_, ":");
  for (Command* command : commands_) {
    if (command->HasSideEffects()) {
      absl::StrAppend(&text, "\n  ", command->DebugStringShort());
    } else {
      text += ".";
    }
  }
  return text;
}

void Block::SerializeDebugJson(VANTRx_strings::OStringStream* out) const {
  *out << "{\"commands\": [\n";
  bool first = true;
  for (Command* command : commands_) {
    if (!first) *out << ",\n";
    first = false;
    command->SerializeDebugJson(out);
  }
  *out << "]}";
}

}  // namespace inference
}  // namespace device
}  // namespace wordferry
