#include "wordferry/device/inference/command_buffer.h"

#include <functional>
#include <iostream>
#include <string>
#include <utility>

#include "absl/flags/flag.h"
#include "absl/log/log.h"
#include "util/task/status_builder.h"
#include "util/task/status_macros.h"
#include "wordferry/device/inference/deferred_buffer.h"
#include "wordferry/device/inference/device_manager.h"
#include "wordferry/device/inference/device_placement.h"
#include "wordferry/device/inference/device_queue.h"
#include "wordferry/device/inference/fence.h"
#include "wordferry/device/inference/ir/block.h"
#include "wordferry/device/inference/optimizer/command_fusion_pass.h"
#include "wordferry/device/inference/optimizer/constant_allocation_pass.h"
#include "wordferry/device/inference/optimizer/constant_propagation_pass.h"
#include "wordferry/device/inference/optimizer/cross_queue_transfer_insertion_pass.h"
#include "wordferry/device/inference/optimizer/dead_command_elimination_pass.h"
#include "wordferry/device/inference/optimizer/device_placement_pass.h"
#include "wordferry/device/inference/optimizer/dispatch_coalescing_pass.h"
#include "wordferry/device/inference/optimizer/identity_simplification_pass.h"
#include "wordferry/device/inference/optimizer/redundant_access_elimination_pass.h"
#include "wordferry/device/inference/optimizer/transient_allocation_pass.h"

ABSL_FLAG(int32_t, command_buffer_opt, 3,
          "Optimisation level of command buffers: a pass runs when its "
          "minimum level is at most this value.");
ABSL_FLAG(bool, command_buffer_validation, false,
          "Validate command buffer blocks before and after every pass.");
ABSL_FLAG(int32_t, command_buffer_tracing, 0,
          "Tracing level of command buffers.");

namespace wordferry {
namespace device {
namespace inference {
namespace {

struct PipelineEntry {
  int32_t min_level;
  const char* name;
  std::function<absl::Status(Block*)> run;
};

void WriteToStderr(const std::string& text) { std::cerr << text; }

}  // namespace

CommandBuffer::CommandBuffer(DevicePlacementResolver* resolver)
    : resolver_(resolver) {}

CommandBuffer::~CommandBuffer() { Reset().IgnoreError(); }

absl::Status CommandBuffer::Reset() {
  while (!pending_encoders_.empty()) pending_encoders_.pop_front();
  return absl::OkStatus();
}

absl::Status CommandBuffer::Merge(std::unique_ptr<CommandEncoder> encoder) {
  (void)absl::GetFlag(FLAGS_command_buffer_tracing);
  pending_encoders_.push_back(std::move(encoder));
  return absl::OkStatus();
}

absl::StatusOr<Block*> CommandBuffer::CombinePendingBlocks() const {
  (void)absl::GetFlag(FLAGS_command_buffer_tracing);
  if (pending_encoders_.empty()) return nullptr;
  Block* block = pending_encoders_.front()->block();
  for (CommandEncoder* encoder = pending_encoders_.next(
           pending_encoders_.front());
       encoder != nullptr; encoder = pending_encoders_.next(encoder)) {
    RETURN_IF_ERROR(block->MergeFrom(encoder->block()));
  }
  return block;
}

absl::Status CommandBuffer::OptimizeBlock(Block* block) const {
  (void)absl::GetFlag(FLAGS_command_buffer_tracing);
  VLOG(2) << "CommandBuffer unoptimized input:\n"
          << block->DebugStringShort() << "\n\n";
  const bool validate = absl::GetFlag(FLAGS_command_buffer_validation);
  if (validate) {
    RETURN_IF_ERROR(block->Validate())
        << "Validation failed on unoptimized input buffer";
  }
  const int32_t level = absl::GetFlag(FLAGS_command_buffer_opt);
  const uint32_t allocation_options =
      level >= 3 ? TransientAllocationPass::kAliasBuffers |
                       TransientAllocationPass::kUseArena
                 : 0;
  const DevicePlacementResolver* resolver = resolver_;
  const PipelineEntry pipeline[] = {
      {1, "ConstantPropagationPass",
       BlockPass::Apply<ConstantPropagationPass>},
      {2, "RedundantAccessEliminationPass",
       BlockPass::Apply<RedundantAccessEliminationPass>},
      {2, "IdentitySimplificationPass",
       BlockPass::Apply<IdentitySimplificationPass>},
      {2, "DispatchCoalescingPass", BlockPass::Apply<DispatchCoalescingPass>},
      {2, "CommandFusionPass", BlockPass::Apply<CommandFusionPass>},
      {2, "IdentitySimplificationPass",
       BlockPass::Apply<IdentitySimplificationPass>},
      {1, "DeadCommandEliminationPass",
       BlockPass::Apply<DeadCommandEliminationPass>},
      {0, "DevicePlacementPass",
       [resolver](Block* target) {
         DevicePlacementPass pass(resolver);
         return pass.Run(target);
       }},
      {0, "ConstantAllocationPass", BlockPass::Apply<ConstantAllocationPass>},
      {0, "TransientAllocationPass",
       [allocation_options](Block* target) {
         TransientAllocationPass pass(allocation_options);
         return pass.Run(target);
       }},
      {0, "CrossQueueTransferInsertionPass",
       BlockPass::Apply<CrossQueueTransferInsertionPass>},
      {2, "BufferCopyElisionPass", BlockPass::Apply<BufferCopyElisionPass>},
      {2, "IdentitySimplificationPass",
       BlockPass::Apply<IdentitySimplificationPass>},
      {2, "DeadCommandEliminationPass",
       BlockPass::Apply<DeadCommandEliminationPass>},
  };
  for (const PipelineEntry& entry : pipeline) {
    if (block->commands().empty()) return absl::OkStatus();
    if (entry.min_level > level) {
      VLOG(2) << "Skipping pass " << entry.name
              << " as it requires at least --command_buffer_opt="
              << entry.min_level;
      continue;
    }
    VLOG(2) << "Applying pass " << entry.name << " to commands...";
    RETURN_IF_ERROR(entry.run(block))
        << "Optimization pass " << entry.name << " failed";
    if (VLOG_IS_ON(3)) {
      WriteToStderr(std::string("Completed pass ") + entry.name + ":\n" +
                    block->DebugString() + "\n\n");
    } else if (VLOG_IS_ON(2)) {
      WriteToStderr(std::string("Completed pass ") + entry.name + ":\n" +
                    block->DebugStringShort() + "\n\n");
    }
    if (validate) {
      RETURN_IF_ERROR(block->Validate())
          << "Validation failed after applying pass " << entry.name;
    }
  }
  return absl::OkStatus();
}

absl::Status CommandBuffer::EvaluateBlock(Block* block, Fence* fence) {
  RETURN_IF_ERROR(OptimizeBlock(block));
  if (VLOG_IS_ON(2)) {
    WriteToStderr("Evaluating command buffer:\n" + block->DebugString() +
                  "\n\n");
  } else if (VLOG_IS_ON(1)) {
    WriteToStderr("Evaluating command buffer:\n" + block->DebugStringShort() +
                  "\n\n");
  }
  if (block->commands().empty()) {
    ASSIGN_OR_RETURN(DeviceQueue * queue, resolver_->Resolve(DevicePlacement()));
    RETURN_IF_ERROR(queue->NotifyFence(fence));
    return Reset();
  }
  auto resources = std::make_unique<ResourceSet>();
  EvaluationContext context{resources.get()};
  RETURN_IF_ERROR(block->Evaluate(&context));
  DeviceQueue* queue = block->commands().back()->queue();
  RETURN_IF_ERROR(fence->AttachResourceSet(std::move(resources)));
  if (queue == nullptr) {
    return util::FailedPreconditionErrorBuilder()
           << "Command buffer's last command has no queue: "
           << block->commands().back()->DebugStringShort();
  }
  RETURN_IF_ERROR(queue->NotifyFence(fence));
  return Reset();
}

absl::Status CommandBuffer::Evaluate(Fence* fence) {
  ASSIGN_OR_RETURN(Block * block, CombinePendingBlocks());
  if (block == nullptr) return absl::OkStatus();
  return EvaluateBlock(block, fence);
}

}  // namespace inference
}  // namespace device
}  // namespace wordferry
