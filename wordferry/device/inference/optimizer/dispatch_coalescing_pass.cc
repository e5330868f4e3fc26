#include "wordferry/device/inference/optimizer/dispatch_coalescing_pass.h"

#include <list>
#include <string>
#include <vector>

#include "absl/container/flat_hash_map.h"
#include "absl/log/check.h"
#include "absl/log/log.h"
#include "absl/strings/str_join.h"
#include "absl/types/span.h"
#include "util/task/status_builder.h"
#include "util/task/status_macros.h"
#include "wordferry/device/inference/device_executable.h"
#include "wordferry/device/inference/ir/concat_command.h"
#include "wordferry/device/inference/ir/constant_command.h"
#include "wordferry/device/inference/ir/dispatch_command.h"
#include "wordferry/device/inference/ir/split_command.h"

namespace wordferry {
namespace device {
namespace inference {
namespace {

struct CommandFormatter {
  void operator()(std::string* out, const Command* command) const {
    out->append(command->DebugStringShort());
  }
};

bool AreGeneralInputsShared(DispatchCommand* tail, DispatchCommand* candidate) {
  const DeviceExecutableSet& set = *tail->executable_set();
  for (int x : set.edge_map().general_inputs) {
    if (!Block::AreValuesConnected(tail->inputs()[x], candidate->inputs()[x])) {
      VLOG(2) << "Shared input edge " << set.inputs()[x].name()
              << " differs: " << tail->DebugStringShort() << " !!-> "
              << candidate->DebugStringShort();
      return false;
    }
  }
  return true;
}

bool DoStateEdgesConnect(DispatchCommand* tail, DispatchCommand* candidate) {
  const DeviceExecutableSet& set = *tail->executable_set();
  for (const ExecutableStateEdge& edge : set.state_edges()) {
    Value* state_out = tail->outputs()[edge.output];
    Value* state_in = candidate->inputs()[edge.input];
    if (state_out == nullptr || state_in == nullptr ||
        !Block::AreValuesTriviallyConnected(state_out, state_in)) {
      VLOG(2) << "State edge does not flow: " << edge.input_edge->name() << "("
              << (state_out ? state_out->DebugStringShort() : "null")
              << ") !!-> " << edge.output_edge->name() << "("
              << (state_in ? state_in->DebugStringShort() : "null") << ") "
              << tail->DebugStringShort() << " !!-> "
              << candidate->DebugStringShort();
      return false;
    }
    VLOG(2) << "State edge flows through: " << edge.input_edge->name()
            << " -> " << edge.output_edge->name() << " "
            << tail->DebugStringShort() << " -> "
            << candidate->DebugStringShort();
  }
  return true;
}

bool HasOtherDependency(Block* block, DispatchCommand* tail,
                        DispatchCommand* candidate) {
  const ExecutableEdgeMap& edge_map = tail->executable_set()->edge_map();
  std::vector<int> outputs(edge_map.general_outputs.begin(),
                           edge_map.general_outputs.end());
  for (const auto& entry : edge_map.output_dispatch_stride_axes) {
    outputs.push_back(entry.first);
  }
  for (int x : outputs) {
    Value* output = tail->outputs()[x];
    if (output != nullptr && block->HasDependency(output, candidate)) {
      return true;
    }
  }
  return false;
}

absl::Status MergeDispatches(absl::Span<DispatchCommand* const> members) {
  DispatchCommand* first = members.front();
  DispatchCommand* last = members.back();
  Block* block = last->block();
  const int k = static_cast<int>(members.size());
  const std::shared_ptr<DeviceExecutableSet>& set = last->executable_set();
  const ExecutableEdgeMap& edge_map = set->edge_map();
  VLOG(2) << "Merging " << k << " dispatches:  \n"
          << absl::StrJoin(members, "   \n", CommandFormatter());

  std::vector<Value*> inputs(first->inputs().size());
  for (int i = 0; i < first->inputs().size(); ++i) {
    inputs[i] = first->inputs()[i];
  }
  for (const auto& entry : edge_map.input_dispatch_stride_axes) {
    std::vector<Value*> parts;
    for (DispatchCommand* member : members) {
      parts.push_back(member->inputs()[entry.first]);
    }
    ASSIGN_OR_RETURN(ConcatCommand * concat,
                     ConcatCommand::Append(block, parts, entry.second));
    RETURN_IF_ERROR(block->MoveCommandBefore(last, concat));
    inputs[entry.first] = concat->outputs()[0];
  }
  CHECK(edge_map.general_outputs.empty());
  for (const auto& entry : edge_map.output_dispatch_stride_axes) {
    for (int m = 0; m + 1 < k; ++m) {
      Value* output = members[m]->outputs()[entry.first];
      if (output == nullptr) continue;
      RETURN_IF_ERROR(block->MoveUsageTreeAfter(last, output));
    }
  }
  ScalarValue true_value;
  true_value.type = kBool;
  true_value.value[0] = 1;
  ASSIGN_OR_RETURN(
      ConstantCommand * predicate,
      ConstantCommand::Append(block, TensorAttr(kBool, Shape()), true_value));
  ASSIGN_OR_RETURN(DispatchCommand * merged,
                   DispatchCommand::Append(block, set, predicate->outputs()[0],
                                           inputs, last->placement()));
  RETURN_IF_ERROR(block->MoveCommandBefore(last, merged));
  CHECK(edge_map.general_outputs.empty());
  for (int x : edge_map.state_outputs) {
    Value* state = last->outputs()[x];
    last->set_output(x, nullptr);
    merged->set_output(x, state);
  }
  for (const auto& entry : edge_map.output_dispatch_stride_axes) {
    const int x = entry.first;
    Value* merged_output = merged->outputs()[x];
    ASSIGN_OR_RETURN(const int axis,
                     merged_output->attr().shape.ResolveAxis(entry.second));
    const int piece = merged_output->attr().shape[axis] / k;
    ASSIGN_OR_RETURN(SplitCommand * split,
                     SplitCommand::Append(block, merged_output,
                                          std::vector<int>(k, piece), axis));
    RETURN_IF_ERROR(block->MoveCommandAfter(merged, split));
    for (int m = 0; m < k; ++m) {
      Value* original = members[m]->outputs()[x];
      Value* replacement = split->outputs()[m];
      // A stride variant that disagrees with the stride-1 variant is a
      // fault of the pipeline file, not of this process.
      if (!TensorAttr::Equal(original->attr(), replacement->attr())) {
        return util::InvalidArgumentErrorBuilder()
               << "Executable " << set->name() << " output "
               << set->outputs()[x].name() << " of dispatch stride " << k
               << " does not split into the single-step attributes: "
               << original->attr().DebugStringShort()
               << " != " << replacement->attr().DebugStringShort();
      }
      members[m]->set_output(x, nullptr);
      split->set_output(m, original);
    }
  }
  for (DispatchCommand* member : members) {
    RETURN_IF_ERROR(block->EraseCommand(member));
  }
  return absl::OkStatus();
}

absl::Status TryCoalesce(std::vector<DispatchCommand*> list) {
  std::vector<std::vector<DispatchCommand*>> runs;
  for (size_t i = 0; i < list.size(); ++i) {
    if (list[i] == nullptr) continue;
    std::vector<DispatchCommand*> run = {list[i]};
    list[i] = nullptr;
    for (size_t j = i + 1; j < list.size(); ++j) {
      DispatchCommand* candidate = list[j];
      if (candidate == nullptr) continue;
      DispatchCommand* tail = run.back();
      if (candidate->queue() != tail->queue()) continue;
      if (!AreGeneralInputsShared(tail, candidate)) continue;
      if (!DoStateEdgesConnect(tail, candidate)) continue;
      // Every member, not only the tail: the merged dispatch runs before
      // any reader of an earlier member's result.
      DispatchCommand* source = nullptr;
      for (auto it = run.rbegin(); it != run.rend() && source == nullptr;
           ++it) {
        if (HasOtherDependency(tail->block(), *it, candidate)) source = *it;
      }
      if (source != nullptr) {
        VLOG(2) << "Unable to coalesce dispatches as a data dependency "
                   "exists: \nLHS: "
                << source->DebugString() << "\nRHS: "
                << candidate->DebugString();
        continue;
      }
      run.push_back(candidate);
      list[j] = nullptr;
    }
    if (run.size() >= 2) runs.push_back(std::move(run));
  }

  for (std::vector<DispatchCommand*>& run : runs) {
    const DeviceExecutableSet& set = *run.front()->executable_set();
    const DeviceExecutableSet::StrideSet& strides =
        set.supported_dispatch_strides();
    size_t begin = 0;
    while (run.size() - begin >= 2) {
      const int n = static_cast<int>(run.size() - begin);
      const int b = static_cast<int>(strides.size());
      const int c = n < b ? n : b - 1;
      // Strides start at 1: a set bit 0 alone cannot make progress.
      int k = c;
      while (k >= 1 && !strides.Get(k)) --k;
      if (k < 1) {
        LOG(ERROR) << c << " " << n << " " << strides.ToString();
        return util::FailedPreconditionErrorBuilder()
               << "Executable " << set.name()
               << " does not support minimum dispatch stride of 1";
      }
      if (k > 1) {
        RETURN_IF_ERROR(MergeDispatches(
            absl::MakeConstSpan(run).subspan(begin, static_cast<size_t>(k))));
      }
      begin += static_cast<size_t>(k);
    }
  }
  return absl::OkStatus();
}

}  // namespace

absl::Status DispatchCoalescingPass::Run(Block* block) {
  absl::flat_hash_map<std::string, std::vector<DispatchCommand*>> groups;
  std::vector<std::string> order;
  for (Command* command : block->commands()) {
    if (command->type() != Command::kDispatch) continue;
    auto* dispatch = static_cast<DispatchCommand*>(command);
    if (dispatch->predicated()) {
      VLOG(2) << "Predicated dispatches cannot be coalesced";
      continue;
    }
    const ExecutableEdgeMap& edge_map = dispatch->executable_set()->edge_map();
    if ((edge_map.input_dispatch_stride_axes.empty() &&
         edge_map.output_dispatch_stride_axes.empty()) ||
        !edge_map.general_outputs.empty()) {
      continue;
    }
    auto& group = groups[dispatch->executable_set()->name()];
    if (group.empty()) order.push_back(dispatch->executable_set()->name());
    group.push_back(dispatch);
  }
  for (const std::string& name : order) {
    std::vector<DispatchCommand*>& group = groups[name];
    if (group.size() < 2) continue;
    RETURN_IF_ERROR(TryCoalesce(std::move(group)));
  }
  return absl::OkStatus();
}

}  // namespace inference
}  // namespace device
}  // namespace wordferry
