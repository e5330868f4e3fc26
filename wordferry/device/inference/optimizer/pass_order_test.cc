// The passes in the command buffer's order, then evaluation.
#include <memory>
#include <string>
#include <vector>

#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "util/task/status_matchers.h"
#include "wordferry/device/inference/deferred_buffer.h"
#include "wordferry/device/inference/ir/constant_command.h"
#include "wordferry/device/inference/ir/gather_command.h"
#include "wordferry/device/inference/ir/reshape_command.h"
#include "wordferry/device/inference/ir/store_command.h"
#include "wordferry/device/inference/optimizer/constant_allocation_pass.h"
#include "wordferry/device/inference/optimizer/constant_propagation_pass.h"
#include "wordferry/device/inference/optimizer/cross_queue_transfer_insertion_pass.h"
#include "wordferry/device/inference/optimizer/dead_command_elimination_pass.h"
#include "wordferry/device/inference/optimizer/device_placement_pass.h"
#include "wordferry/device/inference/optimizer/optimizer_test_util.h"
#include "wordferry/device/inference/optimizer/transient_allocation_pass.h"

namespace wordferry {
namespace device {
namespace inference {
namespace {

using ::testing::ElementsAre;

class PassOrderTest : public testing::OptimizerTest,
                      public ::testing::WithParamInterface<uint32_t> {};

TEST_P(PassOrderTest, GatherOnTheDeviceEvaluates) {
  std::vector<float> data(15);
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<float>(i);
  Value* params =
      (*ConstantCommand::Append(&block_,
                                TensorAttr(kFloat32, testing::MakeShape({5, 3})),
                                ArrayValue(absl::MakeConstSpan(data))))
          ->outputs()[0];
  const std::vector<int32_t> rows = {4, 0};
  Value* indices =
      (*ConstantCommand::Append(&block_,
                                TensorAttr(kInt32, testing::MakeShape({2})),
                                ArrayValue(absl::MakeConstSpan(rows))))
          ->outputs()[0];
  Value* gathered =
      (*GatherCommand::Append(&block_, params, indices, 0))->outputs()[0];
  Value* flat = (*ReshapeCommand::Append(&block_, gathered,
                                         testing::MakeShape({6})))
                    ->outputs()[0];
  DispatchCommand* dispatch = Dispatch(&device_, flat, device_dispatch());
  std::shared_ptr<Buffer> result = IrTest::HostBuffer(24);
  ASSERT_OK(
      StoreCommand::Append(&block_, dispatch->outputs()[0], result, 0, 24)
          .status());

  ASSERT_OK(BlockPass::Apply<ConstantPropagationPass>(&block_));
  ASSERT_OK(BlockPass::Apply<DeadCommandEliminationPass>(&block_));
  DevicePlacementPass placement(&resolver_);
  ASSERT_OK(placement.Run(&block_));
  ASSERT_OK(BlockPass::Apply<ConstantAllocationPass>(&block_));
  TransientAllocationPass allocation(GetParam());
  ASSERT_OK(allocation.Run(&block_));
  ASSERT_OK(BlockPass::Apply<CrossQueueTransferInsertionPass>(&block_));

  std::vector<std::string> kinds;
  for (Command* command : block_.commands()) {
    kinds.push_back(std::string(Command::TypeToString(command->type())) +
                    "@" + command->queue()->name());
  }
  EXPECT_THAT(kinds,
              ElementsAre("load@device:t", "load@device:t", "concat@device:t",
                          "reshape@device:t", "signal_events@device:t",
                          "wait_events@device:0", "dispatch@device:0",
                          "signal_events@device:0", "wait_events@device:t",
                          "store@device:t"));
  ResourceSet resources;
  EvaluationContext context{&resources};
  ASSERT_OK(block_.Evaluate(&context));
  EXPECT_THAT(ReadAll<float>(result.get()), ElementsAre(12, 13, 14, 0, 1, 2));
}

INSTANTIATE_TEST_SUITE_P(Options, PassOrderTest,
                         ::testing::Values(0u, 3u));

}  // namespace
}  // namespace inference
}  // namespace device
}  // namespace wordferry
