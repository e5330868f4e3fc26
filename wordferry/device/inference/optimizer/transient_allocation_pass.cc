#include "wordferry/device/inference/optimizer/transient_allocation_pass.h"

#include <memory>
#include <vector>

#include "absl/log/check.h"
#include "absl/log/log.h"
#include "absl/status/status.h"
#include "absl/strings/str_cat.h"
#include "util/task/status_macros.h"
#include "wordferry/device/inference/allocator.h"
#include "wordferry/device/inference/data_type.h"
#include "wordferry/device/inference/deferred_buffer.h"
#include "wordferry/device/inference/device_driver.h"
#include "wordferry/device/inference/device_queue.h"
#include "wordferry/device/inference/ir/identity_command.h"
#include "wordferry/device/inference/ir/load_command.h"
#include "wordferry/device/inference/ir/store_command.h"
#include "wordferry/device/inference/optimizer/transient_buffer_allocator.h"

namespace wordferry {
namespace device {
namespace inference {
namespace {

constexpr MemoryType kDeviceTransient =
    MemoryType::kTransient | MemoryType::kDeviceLocal;
constexpr MemoryType kHostVisibleDeviceTransient =
    MemoryType::kTransient | MemoryType::kHostVisible |
    MemoryType::kDeviceLocal;
constexpr MemoryType kHostTransient = MemoryType::kTransient |
                                      MemoryType::kHostLocal |
                                      MemoryType::kDeviceVisible;

bool IsPassThrough(Command::Type type) {
  return type == Command::kIdentity || type == Command::kBitcast ||
         type == Command::kReshape || type == Command::kPrint;
}

bool IsInputAliasing(Command::Type type) {
  return IsPassThrough(type) || type == Command::kScatterUpdate ||
         type == Command::kLoad;
}

// The buffer a load reads or a store writes; null for other kinds.
Buffer* TransferBuffer(Command* command) {
  if (command->type() == Command::kLoad) {
    return static_cast<LoadCommand*>(command)->buffer().get();
  }
  if (command->type() == Command::kStore) {
    return static_cast<StoreCommand*>(command)->buffer().get();
  }
  return nullptr;
}

// A buffer this pass reserved, which no caller or constant can see.
bool IsPassTransient(const Buffer* buffer) {
  return buffer != nullptr &&
         AnyBitSet(buffer->memory_type(), MemoryType::kTransient) &&
         !AnyBitSet(buffer->usage(), BufferUsage::kConstant);
}

bool Overlaps(Buffer* a, Buffer* b) {
  return a != nullptr && b != nullptr &&
         Buffer::TestOverlap(a, 0, kWholeBuffer, b, 0, kWholeBuffer) !=
             BufferOverlap::kNoOverlap;
}

// The reader of `value` that comes last in the block; null without readers.
Command* LastReader(Block* block, Value* value) {
  Command* last = nullptr;
  for (Value::Use* use : value->uses()) {
    if (last == nullptr || block->CompareCommandOrder(use->command, last) > 0) {
      last = use->command;
    }
  }
  return last;
}

// Whether a command strictly between `from` and `to` writes a range
// overlapping `buffer`: a store into it, or a command whose output is bound
// to it. A value bound to `buffer` at `from` and read up to `to` would see
// those bytes instead of its own.
bool IsWrittenBetween(Block* block, Command* from, Command* to,
                      Buffer* buffer) {
  if (to == nullptr) return false;
  for (Command* command = block->commands().next(from);
       command != nullptr && command != to;
       command = block->commands().next(command)) {
    if (command->type() == Command::kStore &&
        Overlaps(TransferBuffer(command), buffer)) {
      return true;
    }
    for (int i = 0; i < command->outputs().size(); ++i) {
      Value* output = command->outputs()[i];
      if (output != nullptr && Overlaps(output->buffer().get(), buffer)) {
        return true;
      }
    }
  }
  return false;
}

// Whether a value made before `command` and bound to a range overlapping
// `buffer` is still read after it, so that `command` writing into `buffer`
// would change what that reader sees.
bool IsReadAfter(Block* block, Command* command, Buffer* buffer) {
  for (Command* reader = block->commands().next(command); reader != nullptr;
       reader = block->commands().next(reader)) {
    for (int i = 0; i < reader->inputs().size(); ++i) {
      Value* value = reader->inputs()[i];
      if (value == nullptr || !Overlaps(value->buffer().get(), buffer)) {
        continue;
      }
      Command* definition = value->definition();
      if (definition == nullptr ||
          block->CompareCommandOrder(definition, command) < 0) {
        return true;
      }
    }
  }
  return false;
}

// Whether `value`, made by `command`, may live in `buffer` up to its last
// reader; `writes` when `command` itself writes into the buffer.
bool IsSafeToBind(Block* block, Command* command, Value* value, Buffer* buffer,
                  bool writes) {
  if (IsWrittenBetween(block, command, LastReader(block, value), buffer)) {
    VLOG(2) << "Unable to alias " << value->DebugStringShort() << " to "
            << buffer->DebugString()
            << " as the buffer is written before its last reader";
    return false;
  }
  if (writes && IsReadAfter(block, command, buffer)) {
    VLOG(2) << "Unable to alias " << value->DebugStringShort() << " to "
            << buffer->DebugString()
            << " as the buffer holds a value that is read later";
    return false;
  }
  return true;
}

// Whether a load or store between `command` and `store` touches a range
// overlapping the store's target.
bool HasInterveningAccess(Block* block, Command* command, Command* store) {
  Buffer* target = TransferBuffer(store);
  for (Command* other = block->commands().next(command);
       other != nullptr && other != store;
       other = block->commands().next(other)) {
    if ((other->type() == Command::kLoad ||
         other->type() == Command::kStore) &&
        Overlaps(TransferBuffer(other), target)) {
      return true;
    }
  }
  return false;
}

class Allocation {
 public:
  Allocation(Block* block, bool alias, TransientBufferAllocator* transient)
      : block_(block), alias_(alias), transient_(transient) {}

  absl::Status Visit(Command* command);

 private:
  absl::Status CheckInputs(Command* command);
  absl::Status AliasInputs(Command* command, Allocator* allocator);
  absl::Status CopyUnusableInputs(Command* command, Allocator* allocator);
  absl::Status AllocateOutputs(Command* command, Allocator* allocator);
  void DiscardLastUses(Command* command);

  Block* block_;
  bool alias_;
  TransientBufferAllocator* transient_;
};

absl::Status Allocation::Visit(Command* command) {
  if (command->queue() == nullptr) {
    return absl::FailedPreconditionError(absl::StrCat(
        "TransientAllocationPass requires that all commands have been placed "
        "prior to running; command is missing placement: ",
        command->DebugStringShort()));
  }
  RETURN_IF_ERROR(CheckInputs(command));
  Allocator* allocator = command->queue()->driver()->allocator();
  RETURN_IF_ERROR(AliasInputs(command, allocator));
  RETURN_IF_ERROR(CopyUnusableInputs(command, allocator));
  RETURN_IF_ERROR(AllocateOutputs(command, allocator));
  DiscardLastUses(command);
  return absl::OkStatus();
}

absl::Status Allocation::CheckInputs(Command* command) {
  for (int i = 0; i < command->inputs().size(); ++i) {
    Value* value = command->inputs()[i];
    if (value != nullptr && value->buffer() == nullptr) {
      return absl::FailedPreconditionError(absl::StrCat(
          "TransientAllocationPass requires that every input has a buffer; "
          "input without buffer: ",
          value->DebugStringShort()));
    }
  }
  return absl::OkStatus();
}

absl::Status Allocation::AliasInputs(Command* command, Allocator* allocator) {
  const Command::Type type = command->type();
  if (IsPassThrough(type)) {
    CHECK(command->inputs().size() == 1) << "command->inputs().size() == 1";
    CHECK(command->outputs().size() == 1) << "command->outputs().size() == 1";
    if (!alias_) return absl::OkStatus();
    Value* input = command->inputs()[0];
    Value* output = command->outputs()[0];
    Buffer* buffer = input->buffer().get();
    if (input->IsLastUse(command) && output->buffer() == nullptr &&
        allocator->CanUseBuffer(buffer, output->ComputeBufferUsage()) &&
        IsSafeToBind(block_, command, output, buffer, /*writes=*/false)) {
      VLOG(2) << "Aliasing pass-through command "
              << command->DebugStringShort() << " output to input buffer "
              << buffer->DebugString();
      RETURN_IF_ERROR(output->MakeBuffer(input->buffer()));
    }
  } else if (type == Command::kScatterUpdate) {
    if (!alias_) return absl::OkStatus();
    Value* input = command->inputs()[0];
    Value* output = command->outputs()[0];
    Buffer* buffer = input->buffer().get();
    // Updating in place writes into the input's memory, so only memory of
    // our own may take it; a caller's tensor or a constant keeps its bytes.
    if (input->IsLastUse(command) && output->buffer() == nullptr &&
        IsPassTransient(buffer) &&
        IsSafeToBind(block_, command, output, buffer, /*writes=*/true)) {
      VLOG(2) << "Aliasing scatter command " << command->DebugStringShort()
              << " output to input buffer " << buffer->DebugString();
      RETURN_IF_ERROR(output->MakeBuffer(input->buffer()));
    }
  } else if (type == Command::kLoad) {
    if (!alias_) return absl::OkStatus();
    const std::shared_ptr<Buffer>& loaded =
        static_cast<LoadCommand*>(command)->buffer();
    Value* output = command->outputs()[0];
    if (loaded != nullptr && output->buffer() == nullptr &&
        allocator->CanUseBuffer(loaded.get(), output->ComputeBufferUsage()) &&
        IsSafeToBind(block_, command, output, loaded.get(),
                     /*writes=*/false)) {
      VLOG(2) << "Aliasing load command " << command->DebugStringShort()
              << " output to input buffer " << loaded->DebugString();
      RETURN_IF_ERROR(output->MakeBuffer(loaded));
    }
  }
  return absl::OkStatus();
}

absl::Status Allocation::CopyUnusableInputs(Command* command,
                                            Allocator* allocator) {
  const BufferUsage usage = command->buffer_usage();
  for (int i = 0; i < command->inputs().size(); ++i) {
    Value* value = command->inputs()[i];
    if (value == nullptr || allocator->CanUseBuffer(value->buffer().get(),
                                                    usage)) {
      continue;
    }
    ASSIGN_OR_RETURN(
        std::shared_ptr<Buffer> buffer,
        transient_->Reserve(allocator, kDeviceTransient, usage,
                            MemoryAccess::kAll,
                            value->buffer()->byte_length()));
    VLOG(2) << "Reserved transient buffer for input allocation requiring "
               "cross-queue copy: "
            << value->DebugStringShort() << " => " << buffer->DebugString();
    ASSIGN_OR_RETURN(IdentityCommand * copy,
                     IdentityCommand::Append(block_, value));
    copy->set_queue(command->queue());
    Value* copied = copy->outputs()[0];
    RETURN_IF_ERROR(copied->MakeBuffer(std::move(buffer)));
    RETURN_IF_ERROR(block_->MoveCommandBefore(command, copy));
    command->set_input(i, copied);
    // Later readers on this queue read the copy too, so it is made once.
    std::vector<Command*> readers;
    for (Value::Use* use : value->uses()) {
      Command* reader = use->command;
      if (reader != copy && reader->queue() == command->queue() &&
          block_->CompareCommandOrder(reader, copy) > 0) {
        readers.push_back(reader);
      }
    }
    for (Command* reader : readers) {
      for (int slot = 0; slot < reader->inputs().size(); ++slot) {
        if (reader->inputs()[slot] != value) continue;
        VLOG(2) << "Also replacing future use of " << value->DebugStringShort()
                << " by " << reader->DebugStringShort() << " at index "
                << slot << " with " << copied->DebugStringShort();
        reader->set_input(slot, copied);
      }
    }
  }
  return absl::OkStatus();
}

absl::Status Allocation::AllocateOutputs(Command* command,
                                         Allocator* allocator) {
  BufferUsage usage = command->buffer_usage();
  for (int o = 0; o < command->outputs().size(); ++o) {
    Value* value = command->outputs()[o];
    if (value == nullptr || value->buffer() != nullptr) continue;
    bool same_queue = true;
    Command* store = nullptr;
    for (Value::Use* use : value->uses()) {
      Command* reader = use->command;
      if (reader->queue() != command->queue()) same_queue = false;
      usage |= reader->buffer_usage();
      if (reader->type() != Command::kStore) continue;
      if (HasInterveningAccess(block_, command, reader)) {
        VLOG(2) << "Unable to alias output buffer "
                << value->DebugStringShort() << " through store to "
                << reader->DebugStringShort()
                << " as there exists an intervening load";
        store = nullptr;
      } else {
        store = reader;
      }
    }
    if (alias_ && store != nullptr) {
      Buffer* target = TransferBuffer(store);
      bool inputs_overlap = false;
      if (!IsInputAliasing(command->type())) {
        for (int i = 0; i < command->inputs().size(); ++i) {
          Value* input = command->inputs()[i];
          if (input != nullptr && Overlaps(input->buffer().get(), target)) {
            inputs_overlap = true;
          }
        }
      }
      if (!inputs_overlap && allocator->CanUseBuffer(target, usage)) {
        bool usable = same_queue;
        if (!same_queue) {
          usable = true;
          for (Value::Use* use : value->uses()) {
            Allocator* reader_allocator =
                use->command->queue() == nullptr
                    ? nullptr
                    : use->command->queue()->driver()->allocator();
            if (reader_allocator != allocator && use->command != store &&
                (reader_allocator == nullptr ||
                 !reader_allocator->CanUseBuffer(target, usage))) {
              usable = false;
            }
          }
        }
        if (usable &&
            IsSafeToBind(block_, command, value, target, /*writes=*/true)) {
          VLOG(2) << "Aliasing output buffer " << value->DebugStringShort()
                  << " from " << command->DebugStringShort()
                  << (same_queue ? " to same-queue store "
                                 : " to eventual cross-queue store ")
                  << store->DebugStringShort() << " target buffer "
                  << target->DebugString();
          RETURN_IF_ERROR(
              value->MakeBuffer(static_cast<StoreCommand*>(store)->buffer()));
        }
      }
    }
    if (value->buffer() != nullptr) continue;
    const uint64_t size =
        static_cast<uint64_t>(value->attr().shape.element_count()) *
        DataTypeSize(value->attr().data_type);
    MemoryType memory_type =
        same_queue ? kDeviceTransient : kHostVisibleDeviceTransient;
    if (!allocator->CanAllocate(memory_type, usage, size)) {
      VLOG(1) << "Unable to allocate transient buffer on the device, falling "
                 "back to host memory";
      memory_type = kHostTransient;
    }
    ASSIGN_OR_RETURN(std::shared_ptr<Buffer> buffer,
                     transient_->Reserve(allocator, memory_type, usage,
                                         MemoryAccess::kAll, size));
    VLOG(2) << "Reserved transient buffer for allocation: "
            << value->DebugStringShort() << " => " << buffer->DebugString();
    RETURN_IF_ERROR(value->MakeBuffer(std::move(buffer)));
  }
  return absl::OkStatus();
}

void Allocation::DiscardLastUses(Command* command) {
  for (int i = 0; i < command->inputs().size(); ++i) {
    Value* value = command->inputs()[i];
    if (value == nullptr) continue;
    Buffer* buffer = value->buffer().get();
    if (!IsPassTransient(buffer) || !value->IsLastUse(command)) {
      continue;
    }
    bool skip = false;
    for (int j = 0; j < i && !skip; ++j) skip = command->inputs()[j] == value;
    for (int o = 0; o < command->outputs().size() && !skip; ++o) {
      Value* output = command->outputs()[o];
      skip = output != nullptr && output->buffer() != nullptr &&
             Value::AreBuffersIdentical(buffer, output->buffer().get());
    }
    if (skip) continue;
    VLOG(2) << "Discarded transient buffer after last use "
            << value->DebugStringShort() << ": " << buffer->DebugString();
    transient_->Discard(buffer);
  }
}

}  // namespace

absl::Status TransientAllocationPass::Run(Block* block) {
  std::unique_ptr<TransientBufferAllocator> transient;
  if (options_ & kUseArena) {
    transient = std::make_unique<ArenaBufferAllocator>();
  } else {
    transient = std::make_unique<IndividualBufferAllocator>();
  }
  Allocation allocation(block, (options_ & kAliasBuffers) != 0,
                        transient.get());
  Command* command = block->commands().front();
  while (command != nullptr) {
    RETURN_IF_ERROR(allocation.Visit(command));
    command = block->commands().next(command);
  }
  ASSIGN_OR_RETURN(std::vector<std::shared_ptr<DeferredBuffer>> buffers,
                   transient->Finalize());
  return block->AttachDeferredBuffers(std::move(buffers));
}

}  // namespace inference
}  // namespace device
}  // namespace wordferry
