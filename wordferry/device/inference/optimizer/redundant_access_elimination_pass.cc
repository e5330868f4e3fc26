#include "wordferry/device/inference/optimizer/redundant_access_elimination_pass.h"

#include <cstdint>
#include <vector>

#include "absl/container/flat_hash_map.h"
#include "absl/log/log.h"
#include "util/task/status_macros.h"
#include "wordferry/device/inference/buffer.h"
#include "wordferry/device/inference/ir/discard_command.h"
#include "wordferry/device/inference/ir/identity_command.h"
#include "wordferry/device/inference/ir/load_command.h"
#include "wordferry/device/inference/ir/reshape_command.h"
#include "wordferry/device/inference/ir/store_command.h"

namespace wordferry {
namespace device {
namespace inference {
namespace {

struct Access {
  enum Type : uint8_t { kRead = 0, kWrite = 1, kDiscard = 2 };

  Command* command;
  Buffer* buffer;
  Type type;
  int32_t previous;
  int32_t next;
};

struct AllocationLink {
  int32_t first;
  int32_t last;
};

using AllocationMap = absl::flat_hash_map<Buffer*, AllocationLink>;

const char* Letter(const Access& access) {
  return access.type == Access::kRead ? "R" : "W";
}

bool SameDimensions(const Value* a, const Value* b) {
  const Shape& x = a->attr().shape;
  const Shape& y = b->attr().shape;
  if (x.rank() != y.rank()) return false;
  for (int i = 0; i < x.rank(); ++i) {
    if (x[i] != y[i]) return false;
  }
  return true;
}

// Defines the existing `target` from `source`: an identity when the shapes
// agree, otherwise a reshape.
absl::StatusOr<Command*> AppendIdentityCommand(Block* block, Value* source,
                                               Value* target) {
  if (SameDimensions(source, target)) {
    ASSIGN_OR_RETURN(IdentityCommand * command,
                     IdentityCommand::Append(block, source, target));
    return command;
  }
  ASSIGN_OR_RETURN(ReshapeCommand * command,
                   ReshapeCommand::AppendWithOutput(block, source, target));
  return command;
}

void BuildAccessTable(Block* block, std::vector<Access>* accesses,
                      AllocationMap* allocations) {
  for (Command* command : block->commands()) {
    Access::Type type;
    Buffer* buffer = nullptr;
    switch (command->type()) {
      case Command::kLoad:
        type = Access::kRead;
        buffer = static_cast<LoadCommand*>(command)->buffer().get();
        break;
      case Command::kStore:
        type = Access::kWrite;
        buffer = static_cast<StoreCommand*>(command)->buffer().get();
        break;
      case Command::kDiscard:
        type = Access::kDiscard;
        buffer = static_cast<DiscardCommand*>(command)->buffer().get();
        break;
      default:
        continue;
    }
    if (buffer == nullptr) continue;
    const int32_t index = static_cast<int32_t>(accesses->size());
    accesses->push_back(Access{command, buffer, type, -1, -1});
    Buffer* root = buffer->allocated_buffer();
    auto found = allocations->find(root);
    if (found == allocations->end()) {
      allocations->emplace(root, AllocationLink{index, index});
    } else {
      (*accesses)[found->second.last].next = index;
      accesses->back().previous = found->second.last;
      found->second.last = index;
    }
  }
}

// Makes the load of `read` an identity (or reshape) of `source`.
absl::Status ReplaceRead(Block* block, Access* read, Value* source) {
  Command* load = read->command;
  Value* loaded = load->outputs()[0];
  load->set_output(0, nullptr);
  ASSIGN_OR_RETURN(Command * replacement,
                   AppendIdentityCommand(block, source, loaded));
  RETURN_IF_ERROR(block->ReplaceCommand(load, replacement));
  read->command = replacement;
  read->buffer = nullptr;
  return absl::OkStatus();
}

// The value a read may take over must carry the same element type and
// quantisation as the bytes are read with; a reinterpreting read stays.
bool CanTakeOver(const Value* source, const Value* loaded, const Access& p,
                 const Access& a, const char* kind) {
  if (source->attr().data_type == loaded->attr().data_type &&
      QuantizationParams::Equal(source->attr().qparams,
                                loaded->attr().qparams)) {
    return true;
  }
  VLOG(2) << "Unable to resolve " << kind
          << ": the value and the read differ in data type or quantization: "
          << p.command->DebugStringShort() << " -> "
          << a.command->DebugStringShort();
  return false;
}

absl::Status ResolveRAW(Block* block, Access* p, Access* a) {
  Value* stored = p->command->inputs()[0];
  VLOG(2) << "RAW resolved: " << p->command->DebugStringShort() << " -> "
          << a->command->DebugStringShort()
          << "; replacing following read with " << stored->DebugStringShort();
  return ReplaceRead(block, a, stored);
}

absl::Status ResolveRAR(Block* block, Access* p, Access* a) {
  Value* loaded = p->command->outputs()[0];
  VLOG(2) << "RAR resolved: " << p->command->DebugStringShort() << " -> "
          << a->command->DebugStringShort()
          << "; replacing following read with " << loaded->DebugStringShort();
  return ReplaceRead(block, a, loaded);
}

absl::Status NeuterWrite(Block* block, Access* p, Access* a,
                         const char* prefix) {
  VLOG(2) << prefix << p->command->DebugStringShort() << " -> "
          << a->command->DebugStringShort() << "; neutering previous write of "
          << p->command->inputs()[0]->DebugStringShort();
  RETURN_IF_ERROR(block->EraseCommand(p->command));
  p->command = nullptr;
  p->buffer = nullptr;
  return absl::OkStatus();
}

absl::Status ResolveWAW(Block* block, Access* p, Access* a) {
  return NeuterWrite(block, p, a, "WAW resolved: ");
}

absl::Status ResolveDAW(Block* block, Access* p, Access* a) {
  return NeuterWrite(block, p, a, "DAW resolved: ");
}

// Resolves `a` against the earlier accesses to its root buffer.
absl::Status ScanBackwards(Block* block, std::vector<Access>* accesses,
                           int32_t index) {
  Access* a = &(*accesses)[index];
  for (int32_t p_index = a->previous; p_index >= 0 && a->buffer != nullptr;
       p_index = (*accesses)[p_index].previous) {
    Access* p = &(*accesses)[p_index];
    if (p->buffer == nullptr) continue;
    const BufferOverlap overlap = Buffer::TestOverlap(
        a->buffer, 0, kWholeBuffer, p->buffer, 0, kWholeBuffer);
    if (overlap == BufferOverlap::kNoOverlap) continue;
    if (overlap == BufferOverlap::kPartialOverlap) {
      if (a->type == Access::kWrite || p->type == Access::kWrite) {
        VLOG(2) << "Unable to resolve " << Letter(*a) << "A" << Letter(*p)
                << ": partial overlap not yet implemented;\nprev_access="
                << p->command->DebugString()
                << "\naccess=" << a->command->DebugString();
        return absl::OkStatus();
      }
      continue;
    }
    switch (a->type) {
      case Access::kRead:
        if (p->type == Access::kWrite) {
          Value* stored = p->command->inputs()[0];
          Value* loaded = a->command->outputs()[0];
          if (stored->attr().shape.rank() == 0 &&
              loaded->attr().shape.rank() != 0) {
            VLOG(1) << "Unable to resolve RAW: previous access is a scalar "
                       "broadcast: "
                    << p->command->DebugStringShort();
            return absl::OkStatus();
          }
          if (!CanTakeOver(stored, loaded, *p, *a, "RAW")) {
            return absl::OkStatus();
          }
          return ResolveRAW(block, p, a);
        }
        if (p->type == Access::kRead) {
          if (!CanTakeOver(p->command->outputs()[0],
                           a->command->outputs()[0], *p, *a, "RAR")) {
            return absl::OkStatus();
          }
          return ResolveRAR(block, p, a);
        }
        continue;
      case Access::kWrite:
        if (p->type == Access::kWrite) return ResolveWAW(block, p, a);
        if (p->type == Access::kRead) return absl::OkStatus();
        continue;
      case Access::kDiscard:
        if (p->type == Access::kWrite) return ResolveDAW(block, p, a);
        return absl::OkStatus();
    }
  }
  return absl::OkStatus();
}

}  // namespace

absl::Status RedundantAccessEliminationPass::Run(Block* block) {
  const size_t command_count = block->commands().size();
  std::vector<Access> accesses;
  accesses.reserve(command_count);
  AllocationMap allocations;
  allocations.reserve(command_count);
  BuildAccessTable(block, &accesses, &allocations);
  for (const auto& entry : allocations) {
    for (int32_t index = entry.second.first; index >= 0;
         index = accesses[index].next) {
      const Access& access = accesses[index];
      if (access.previous < 0 || access.buffer == nullptr) continue;
      RETURN_IF_ERROR(ScanBackwards(block, &accesses, index));
    }
  }
  return absl::OkStatus();
}

}  // namespace inference
}  // namespace device
}  // namespace wordferry
