#include "wordferry/device/inference/optimizer/constant_propagation_pass.h"

#include <cstdint>
#include <memory>
#include <vector>

#include "absl/log/log.h"
#include "util/task/status_macros.h"
#include "wordferry/device/inference/data_type.h"
#include "wordferry/device/inference/ir/concat_command.h"
#include "wordferry/device/inference/ir/gather_command.h"
#include "wordferry/device/inference/ir/load_command.h"
#include "wordferry/device/inference/ir/store_command.h"

namespace wordferry {
namespace device {
namespace inference {
namespace {

// Whether a store into a range overlapping `buffer` lies between `load` and
// `gather`: the load's bytes would then differ from the buffer's by then.
bool StoreIntervenes(const Block& block, Command* load, Command* gather,
                     Buffer* buffer) {
  for (Command* command = block.commands().next(load);
       command != nullptr && command != gather;
       command = block.commands().next(command)) {
    if (command->type() != Command::kStore) continue;
    Buffer* target = static_cast<StoreCommand*>(command)->buffer().get();
    if (target != nullptr &&
        Buffer::DoesOverlap(target, 0, kWholeBuffer, buffer, 0,
                            kWholeBuffer)) {
      return true;
    }
  }
  return false;
}

// The buffer holding the params' data, or null when it is not known now.
std::shared_ptr<Buffer> ResolveParamsBuffer(const Block& block,
                                            Command* gather) {
  Value* params = gather->inputs()[0];
  if (params->buffer() != nullptr) return params->buffer();
  Command* definition = params->definition();
  if (definition == nullptr || definition->type() != Command::kLoad) {
    return nullptr;
  }
  const auto* load = static_cast<LoadCommand*>(definition);
  if (load->buffer() == nullptr ||
      StoreIntervenes(block, definition, gather, load->buffer().get())) {
    return nullptr;
  }
  return load->buffer();
}

// Only gathers whose loads+concat equal the gather are rewritten: axis 0,
// one-dimensional int32 indices, all within the params' first dimension.
// Anything else is left for evaluation, which reports bad indices itself.
bool IsRewritable(const GatherCommand& gather, const std::vector<int32_t>&
                                                   indices) {
  const TensorAttr& params = gather.inputs()[0]->attr();
  if (indices.empty() || params.shape.rank() < 1) return false;
  for (int32_t index : indices) {
    if (index < 0 || index >= params.shape[0]) return false;
  }
  return true;
}

absl::Status ResolveGather(Block* block, GatherCommand* gather) {
  Value* params = gather->inputs()[0];
  Value* indices_value = gather->inputs()[1];
  if (gather->axis() != 0 || indices_value->attr().shape.rank() != 1 ||
      indices_value->attr().data_type != kInt32) {
    return absl::OkStatus();
  }
  std::shared_ptr<Buffer> data = ResolveParamsBuffer(*block, gather);
  if (data == nullptr) {
    VLOG(1) << "Unable to resolve constant gather " << gather->DebugString()
            << " as the params are non-constant";
    return absl::OkStatus();
  }
  std::vector<int32_t> indices(
      static_cast<size_t>(indices_value->attr().shape.element_count()));
  RETURN_IF_ERROR(indices_value->buffer()->ReadData(
      0, indices.data(), indices.size() * sizeof(int32_t)));
  if (!IsRewritable(*gather, indices)) return absl::OkStatus();

  const Shape& params_shape = params->attr().shape;
  std::vector<int> slice_dims = {1};
  for (int i = gather->axis() + 1; i < params_shape.rank(); ++i) {
    slice_dims.push_back(params_shape[i]);
  }
  const TensorAttr slice_attr(
      params->attr().data_type,
      Shape(slice_dims.data(), static_cast<int>(slice_dims.size())),
      params->attr().qparams);
  const uint64_t slice_bytes =
      static_cast<uint64_t>(slice_attr.shape.element_count()) *
      DataTypeSize(slice_attr.data_type);

  std::vector<Value*> slices;
  slices.reserve(indices.size());
  for (int32_t index : indices) {
    ASSIGN_OR_RETURN(LoadCommand * load,
                     LoadCommand::Append(block, slice_attr, data,
                                         index * slice_bytes));
    RETURN_IF_ERROR(block->MoveCommandBefore(gather, load));
    slices.push_back(load->outputs()[0]);
  }
  ASSIGN_OR_RETURN(ConcatCommand * concat,
                   ConcatCommand::Append(block, slices, 0));
  RETURN_IF_ERROR(
      block->ReplaceValueUsage(gather->outputs()[0], concat->outputs()[0]));
  VLOG(2) << "Resolved constant gather " << gather->DebugString()
          << " into loads+concats: " << concat->DebugString();
  return block->ReplaceCommand(gather, concat);
}

}  // namespace

absl::Status ConstantPropagationPass::Run(Block* block) {
  Command* command = block->commands().front();
  while (command != nullptr) {
    Command* following = block->commands().next(command);
    if (command->type() == Command::kGather &&
        command->inputs()[1]->is_constant()) {
      RETURN_IF_ERROR(ResolveGather(block, static_cast<GatherCommand*>(command)));
    }
    command = following;
  }
  return absl::OkStatus();
}

}  // namespace inference
}  // namespace device
}  // namespace wordferry
