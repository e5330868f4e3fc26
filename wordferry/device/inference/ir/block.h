// The ordered program of the command IR: the commands of one encoder, the
// edits the optimiser passes make to them, validation, evaluation and debug
// texts. Also the pass interface.

#ifndef WORDFERRY_DEVICE_INFERENCE_IR_BLOCK_H_
#define WORDFERRY_DEVICE_INFERENCE_IR_BLOCK_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "absl/status/status.h"
#include "absl/status/statusor.h"
#include "base/arena.h"
#include "wordferry/device/base/intrusive_list.h"
#include "wordferry/device/inference/ir/command.h"
#include "wordferry/device/inference/ir/value.h"

namespace wordferry {
namespace device {
namespace inference {

class DeferredBuffer;
class ResourceSet;
class ValueAllocator;

// What block evaluation needs from its command buffer.
struct EvaluationContext {
  // Keeps every buffer the evaluation uses alive until its fence completes.
  ResourceSet* resource_set = nullptr;
};

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
// Commands are linked through their first link, which follows the vtable.
using CommandList = IntrusiveList<Command, offsetof(Command, block_link)>;
#pragma GCC diagnostic pop

class Block {
 public:
  Block(UnsafeArena* arena, ValueAllocator* value_allocator, int32_t id);
  Block(const Block&) = delete;
  Block& operator=(const Block&) = delete;
  ~Block();

  UnsafeArena* arena() const { return arena_; }
  ValueAllocator* value_allocator() const { return value_allocator_; }
  int32_t id() const { return id_; }
  bool dirty() const { return dirty_; }
  const CommandList& commands() const { return commands_; }
  const std::vector<std::shared_ptr<DeferredBuffer>>& deferred_buffers()
      const {
    return deferred_buffers_;
  }

  // Places a new command of kind T at the end; T's constructor takes the
  // block, the ordinal and the two slot counts. Never fails.
  template <typename T>
  absl::StatusOr<T*> AppendCommand(int input_count, int output_count) {
    const int32_t ordinal = next_ordinal_++;
    void* memory = arena_->GetMemory(sizeof(T), 8);
    T* command = new (memory) T(this, ordinal, input_count, output_count);
    commands_.push_back(command);
    return command;
  }

  // 0 for the same command, -1 when `a` comes first, 1 otherwise.
  int CompareCommandOrder(const Command* a, const Command* b);
  void RenumberCommands();
  void RenumberCommandsInRange(int32_t first_ordinal, Command* first,
                               Command* last);

  // Moves `command` directly before `position` (null: the end). The
  // AndDirty form leaves ordinals stale for the caller to repair.
  absl::Status MoveCommandBeforeAndDirty(Command* position, Command* command);
  absl::Status MoveCommandBefore(Command* position, Command* command);
  absl::Status MoveCommandAfter(Command* position, Command* command);
  // The caller has moved the old command's uses and outputs over already.
  absl::Status ReplaceCommand(Command* old_command, Command* new_command);
  absl::Status EraseCommand(Command* command);
  // Keeps stores and commands whose outputs are still read.
  absl::Status EraseCommandIfUnused(Command* command);
  // Moves every reader of `value` placed before `command`, with its own
  // readers, after `command`.
  absl::Status MoveUsageTreeAfterAndDirty(Command* command, Value* value);
  absl::Status MoveUsageTreeAfter(Command* command, Value* value);

  // Whether `b` is `a` or derived from it through identity commands only.
  static bool AreValuesConnected(Value* a, Value* b);
  static bool AreValuesConnected(Value* a, Value* b, bool require_single_use);
  static bool AreValuesTriviallyConnected(Value* a, Value* b);
  // Whether `command` reads `value`, directly or through its inputs'
  // definitions.
  bool HasDependency(Value* value, Command* command);
  absl::Status ReplaceValueUsage(Value* old_value, Value* new_value);
  absl::Status MergeFrom(Block* other);
  absl::Status AttachDeferredBuffers(
      std::vector<std::shared_ptr<DeferredBuffer>> buffers);

  absl::Status Validate();
  // Commits the deferred allocations, then evaluates every command in order.
  absl::Status Evaluate(EvaluationContext* context);

  std::string DebugString() const;
  std::string DebugStringShort() const;
  void SerializeDebugJson(VANTRx_strings::OStringStream* out) const;

 private:
  void DestroyCommand(Command* command);

  UnsafeArena* arena_;
  ValueAllocator* value_allocator_;
  int32_t id_;
  int32_t next_ordinal_ = 0;
  bool dirty_ = false;
  CommandList commands_;
  std::vector<std::shared_ptr<DeferredBuffer>> deferred_buffers_;
};

// An optimiser pass over a block; passes keep no state between runs.
class BlockPass {
 public:
  virtual ~BlockPass() = default;
  virtual absl::Status Run(Block* block) = 0;

  template <typename T>
  static absl::Status Apply(Block* block) {
    T pass;
    return pass.Run(block);
  }
};

}  // namespace inference
}  // namespace device
}  // namespace wordferry

#endif  // WORDFERRY_DEVICE_INFERENCE_IR_BLOCK_H_
