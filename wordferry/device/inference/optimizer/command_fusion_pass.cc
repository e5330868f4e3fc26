#include "wordferry/device/inference/optimizer/command_fusion_pass.h"

#include <vector>

#include "absl/log/log.h"
#include "util/task/status_macros.h"
#include "wordferry/device/inference/ir/concat_command.h"
#include "wordferry/device/inference/ir/identity_command.h"
#include "wordferry/device/inference/ir/split_command.h"

namespace wordferry {
namespace device {
namespace inference {
namespace {

// Readers of `value` in use-list order; the rewrites change the list.
std::vector<Command*> Readers(Value* value) {
  std::vector<Command*> readers;
  for (Value::Use* use : value->uses()) readers.push_back(use->command);
  return readers;
}

absl::Status FuseDuplicateConversions(Block* block, Command* first) {
  Value* input = first->inputs()[0];
  Value* output = first->outputs()[0];
  if (input == nullptr || output == nullptr) return absl::OkStatus();
  for (Command* duplicate : Readers(input)) {
    if (duplicate == first || duplicate->type() != first->type()) continue;
    Value* duplicate_output = duplicate->outputs()[0];
    if (duplicate_output == nullptr ||
        !TensorAttr::Equal(duplicate_output->attr(), output->attr())) {
      continue;
    }
    VLOG(2) << "Replacing redundant " << duplicate->DebugStringShort()
            << " with first found " << first->DebugStringShort();
    duplicate->set_output(0, nullptr);
    ASSIGN_OR_RETURN(IdentityCommand * identity,
                     IdentityCommand::Append(block, output, duplicate_output));
    RETURN_IF_ERROR(block->ReplaceCommand(duplicate, identity));
  }
  return absl::OkStatus();
}

int64_t SumOf(const std::vector<int32_t>& sizes) {
  int64_t sum = 0;
  for (int32_t size : sizes) sum += size;
  return sum;
}

absl::Status FuseSplits(Block* block, SplitCommand* outer) {
  Value* input = outer->inputs()[0];
  const std::vector<int32_t>& sizes = outer->split_sizes();
  const int n = static_cast<int>(sizes.size());
  // Sizes that cover only leading rows leave the pieces' positions to the
  // split itself; merging them would shift the pieces.
  if (input == nullptr || outer->axis() >= input->attr().shape.rank() ||
      SumOf(sizes) != input->attr().shape[outer->axis()]) {
    return absl::OkStatus();
  }
  for (int i = 0; i < n; ++i) {
    Value* piece = outer->outputs()[i];
    if (piece == nullptr) continue;
    for (Command* reader : Readers(piece)) {
      if (reader->type() != Command::kSplit) continue;
      auto* inner = static_cast<SplitCommand*>(reader);
      if (inner->axis() != outer->axis() ||
          SumOf(inner->split_sizes()) != sizes[i]) {
        continue;
      }
      const std::vector<int32_t>& inner_sizes = inner->split_sizes();
      const int m = static_cast<int>(inner_sizes.size());
      std::vector<int> fused_sizes(sizes.begin(), sizes.begin() + i);
      fused_sizes.insert(fused_sizes.end(), inner_sizes.begin(),
                         inner_sizes.end());
      fused_sizes.insert(fused_sizes.end(), sizes.begin() + i + 1, sizes.end());
      ASSIGN_OR_RETURN(SplitCommand * fused,
                       SplitCommand::Append(block, input, fused_sizes,
                                            outer->axis()));
      RETURN_IF_ERROR(block->MoveCommandAfter(outer, fused));
      for (int j = 0; j < i; ++j) {
        RETURN_IF_ERROR(
            block->ReplaceValueUsage(outer->outputs()[j], fused->outputs()[j]));
      }
      for (int j = 0; j < m; ++j) {
        RETURN_IF_ERROR(block->ReplaceValueUsage(inner->outputs()[j],
                                                 fused->outputs()[i + j]));
      }
      for (int j = i + 1; j < n; ++j) {
        RETURN_IF_ERROR(block->ReplaceValueUsage(outer->outputs()[j],
                                                 fused->outputs()[j + m - 1]));
      }
      VLOG(2) << "Fused " << outer->DebugStringShort() << " and "
              << inner->DebugStringShort() << " into "
              << fused->DebugStringShort();
    }
  }
  return absl::OkStatus();
}

absl::Status FuseConcats(Block* block, ConcatCommand* inner) {
  Value* output = inner->outputs()[0];
  if (output == nullptr) return absl::OkStatus();
  std::vector<Command*> outers;
  for (Command* reader : Readers(output)) {
    // A reader holding the value in several slots is met once per slot;
    // only its first slot is expanded.
    bool seen = false;
    for (Command* done : outers) seen |= done == reader;
    if (!seen) outers.push_back(reader);
  }
  for (Command* reader : outers) {
    if (reader->type() != Command::kConcat) continue;
    auto* outer = static_cast<ConcatCommand*>(reader);
    if (outer->axis() != inner->axis()) continue;
    std::vector<Value*> parts;
    bool expanded = false;
    for (int j = 0; j < outer->inputs().size(); ++j) {
      Value* part = outer->inputs()[j];
      if (!expanded && part == output) {
        for (int k = 0; k < inner->inputs().size(); ++k) {
          parts.push_back(inner->inputs()[k]);
        }
        expanded = true;
      } else {
        parts.push_back(part);
      }
    }
    ASSIGN_OR_RETURN(ConcatCommand * fused,
                     ConcatCommand::Append(block, parts, outer->axis()));
    RETURN_IF_ERROR(block->MoveCommandAfter(outer, fused));
    RETURN_IF_ERROR(
        block->ReplaceValueUsage(outer->outputs()[0], fused->outputs()[0]));
    VLOG(2) << "Fused " << inner->DebugStringShort() << " and "
            << outer->DebugStringShort() << " into "
            << fused->DebugStringShort();
  }
  return absl::OkStatus();
}

}  // namespace

absl::Status CommandFusionPass::Run(Block* block) {
  for (Command* command = block->commands().front(); command != nullptr;
       command = block->commands().next(command)) {
    switch (command->type()) {
      case Command::kBitcast:
      case Command::kCast:
      case Command::kReshape:
        RETURN_IF_ERROR(FuseDuplicateConversions(block, command));
        break;
      case Command::kSplit:
        RETURN_IF_ERROR(
            FuseSplits(block, static_cast<SplitCommand*>(command)));
        break;
      case Command::kConcat:
        RETURN_IF_ERROR(
            FuseConcats(block, static_cast<ConcatCommand*>(command)));
        break;
      default:
        break;
    }
  }
  return absl::OkStatus();
}

}  // namespace inference
}  // namespace device
}  // namespace wordferry
