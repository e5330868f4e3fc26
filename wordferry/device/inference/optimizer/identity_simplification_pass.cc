#include "wordferry/device/inference/optimizer/identity_simplification_pass.h"

#include "absl/log/log.h"
#include "util/task/status_macros.h"
#include "wordferry/device/inference/allocator.h"
#include "wordferry/device/inference/buffer.h"

namespace wordferry {
namespace device {
namespace inference {
namespace {

bool SameDimensions(const Value* a, const Value* b) {
  const Shape& x = a->attr().shape;
  const Shape& y = b->attr().shape;
  if (x.rank() != y.rank()) return false;
  for (int i = 0; i < x.rank(); ++i) {
    if (x[i] != y[i]) return false;
  }
  return true;
}

// The concatenation that puts the split's pieces straight back together,
// or null.
Command* FindSplitConcatPassThrough(Command* split) {
  if (split->outputs().size() == 0) return nullptr;
  Value* value = split->outputs()[0];
  Command* candidate = nullptr;
  while (value != nullptr && candidate == nullptr) {
    Value* followed = nullptr;
    for (Value::Use* use : value->uses()) {
      if (use->command->type() == Command::kConcat) {
        candidate = use->command;
        break;
      }
      if (use->command->type() == Command::kIdentity) {
        followed = use->command->outputs()[0];
        break;
      }
    }
    if (candidate == nullptr) value = followed;
  }
  if (candidate == nullptr) return nullptr;
  if (candidate->inputs().size() != split->outputs().size()) return nullptr;
  Value* output = candidate->outputs()[0];
  if (output == nullptr ||
      !TensorAttr::Equal(output->attr(), split->inputs()[0]->attr())) {
    return nullptr;
  }
  for (int i = 0; i < candidate->inputs().size(); ++i) {
    if (candidate->inputs()[i] != split->outputs()[i]) return nullptr;
  }
  return candidate;
}

// Replacing `result` by `source` would make readers use memory their
// allocator cannot reach.
bool NeedsCrossQueueCopy(const Value* source, const Value* result) {
  if (source->buffer() == nullptr || result->buffer() == nullptr) return false;
  Allocator* source_allocator = source->buffer()->allocated_buffer()->allocator();
  Allocator* result_allocator = result->buffer()->allocated_buffer()->allocator();
  if (source_allocator == result_allocator) return false;
  return !result_allocator->CanUseBuffer(source->buffer().get(),
                                         result->ComputeBufferUsage());
}

}  // namespace

absl::Status IdentitySimplificationPass::Run(Block* block) {
  Command* command = block->commands().front();
  while (command != nullptr) {
    Command* next = block->commands().next(command);
    Value* result =
        command->outputs().size() > 0 ? command->outputs()[0] : nullptr;
    Value* input =
        command->inputs().size() > 0 ? command->inputs()[0] : nullptr;
    Value* source = nullptr;
    Command* pass_through = command;
    if (result != nullptr && input != nullptr) {
      switch (command->type()) {
        case Command::kIdentity:
          source = input;
          break;
        case Command::kBitcast:
          // Kept: a bitcast may change quantisation or shape while keeping
          // the data type, and its readers rely on its attributes.
          break;
        case Command::kCast:
          if (TensorAttr::Equal(input->attr(), result->attr())) source = input;
          break;
        case Command::kReshape:
          if (SameDimensions(input, result)) source = input;
          break;
        case Command::kConcat:
          if (command->inputs().size() == 1) source = input;
          break;
        case Command::kSplit: {
          Command* concat = FindSplitConcatPassThrough(command);
          if (concat != nullptr) {
            source = input;
            result = concat->outputs()[0];
            pass_through = concat;
            VLOG(2) << "Simplifying split->concat pass-through of "
                    << input->DebugStringShort() << " -> "
                    << result->DebugStringShort();
          }
          break;
        }
        default:
          break;
      }
    }
    if (source != nullptr) {
      if (NeedsCrossQueueCopy(source, result)) {
        VLOG(2) << "Cannot simplify pass-through "
                << command->DebugStringShort() << " as value "
                << source->DebugStringShort() << " cannot replace "
                << result->DebugStringShort()
                << " as the identity introduces a cross-queue copy";
      } else {
        VLOG(2) << "Simplifying pass-through "
                << pass_through->DebugStringShort()
                << " and replacing all uses of " << result->DebugStringShort()
                << " with " << source->DebugStringShort();
        RETURN_IF_ERROR(block->ReplaceValueUsage(result, source));
        if (pass_through == next) next = block->commands().next(next);
        RETURN_IF_ERROR(block->EraseCommand(pass_through));
      }
    }
    command = next;
  }
  return absl::OkStatus();
}

}  // namespace inference
}  // namespace device
}  // namespace wordferry
