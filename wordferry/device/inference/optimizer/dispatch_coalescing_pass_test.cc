#include "wordferry/device/inference/optimizer/dispatch_coalescing_pass.h"

#include <memory>
#include <string>
#include <vector>

#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "util/task/status_matchers.h"
#include "wordferry/device/inference/ir/identity_command.h"
#include "wordferry/device/inference/ir/store_command.h"
#include "wordferry/device/inference/optimizer/optimizer_test_util.h"
#include "wordferry/device/inference/optimizer/step_pipeline_test_util.h"

namespace wordferry {
namespace device {
namespace inference {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

class DispatchCoalescingTest : public testing::OptimizerTest {
 protected:
  DispatchCoalescingTest() {
    absl::SetVLogLevel("dispatch_coalescing_pass", 2);
  }
  ~DispatchCoalescingTest() override {
    absl::SetVLogLevel("dispatch_coalescing_pass", 0);
  }

  void Load(testing::StepPipelineOptions options) {
    absl::StatusOr<std::shared_ptr<DeviceExecutableSet>> set =
        testing::LoadStepPipeline(&host_, options);
    ASSERT_OK(set.status());
    set_ = *set;
    w_ = NewValue({2});
    h_ = NewValue({2});
  }

  // One step reading the previous state; its outputs are (y, h_out).
  DispatchCommand* Step(Value* state, Value* x = nullptr,
                        const std::string& placement = "host") {
    if (x == nullptr) x = NewValue({1, 2});
    auto dispatch =
        DispatchCommand::Append(&block_, set_, nullptr, {w_, x, state},
                                DevicePlacement::FromString(placement));
    EXPECT_TRUE(dispatch.ok()) << dispatch.status();
    return *dispatch;
  }
  // A chain of `n` steps, each y stored away.
  std::vector<DispatchCommand*> Chain(int n) {
    std::vector<DispatchCommand*> steps;
    Value* state = h_;
    for (int i = 0; i < n; ++i) {
      steps.push_back(Step(state));
      state = steps.back()->outputs()[1];
    }
    for (DispatchCommand* step : steps) Read(step->outputs()[0]);
    return steps;
  }
  StoreCommand* Read(Value* value) {
    auto store = StoreCommand::Append(&block_, value, HostBuffer(64), 0, 8);
    EXPECT_TRUE(store.ok()) << store.status();
    return *store;
  }
  absl::Status Run() {
    TakeLog();
    return BlockPass::Apply<DispatchCoalescingPass>(&block_);
  }

  std::shared_ptr<DeviceExecutableSet> set_;
  Value* w_ = nullptr;
  Value* h_ = nullptr;
};

TEST_F(DispatchCoalescingTest, TwoChainedStepsBecomeOneStrideTwoDispatch) {
  Load({});
  std::vector<DispatchCommand*> steps = Chain(2);
  Value* y0 = steps[0]->outputs()[0];
  Value* y1 = steps[1]->outputs()[0];
  Value* final_state = steps[1]->outputs()[1];
  Value* x0 = steps[0]->inputs()[1];
  Value* x1 = steps[1]->inputs()[1];
  Read(final_state);
  ASSERT_OK(Run());
  EXPECT_THAT(Kinds(),
              ElementsAre("concat", "dispatch", "split", "store", "store",
                          "store"));
  Command* concat = block_.commands().front();
  EXPECT_EQ(concat->inputs()[0], x0);
  EXPECT_EQ(concat->inputs()[1], x1);
  auto* merged = static_cast<DispatchCommand*>(block_.commands().next(concat));
  EXPECT_FALSE(merged->predicated());
  EXPECT_EQ(merged->variant_index(), 1);
  EXPECT_EQ(merged->inputs()[0], w_);
  EXPECT_EQ(merged->inputs()[1], concat->outputs()[0]);
  EXPECT_EQ(merged->inputs()[2], h_);
  EXPECT_EQ(final_state->definition(), merged);
  Command* split = block_.commands().next(merged);
  EXPECT_EQ(y0->definition(), split);
  EXPECT_EQ(y1->definition(), split);
  EXPECT_EQ(split->outputs()[0], y0);
  EXPECT_THAT(TakeLog(), Contains(HasSubstr("Merging 2 dispatches:  \n")));
}

TEST_F(DispatchCoalescingTest, DataDependencyPreventsTheMerge) {
  Load({});
  DispatchCommand* first = Step(h_);
  // The second step's strided input is the first one's strided output.
  DispatchCommand* second = Step(first->outputs()[1], first->outputs()[0]);
  Read(second->outputs()[0]);
  ASSERT_OK(Run());
  EXPECT_THAT(Kinds(), ElementsAre("dispatch", "dispatch", "store"));
  EXPECT_THAT(TakeLog(), Contains(HasSubstr(
                             "Unable to coalesce dispatches as a data "
                             "dependency exists: \nLHS: ")));
}

TEST_F(DispatchCoalescingTest, StateWithASecondReaderDoesNotFlow) {
  Load({});
  std::vector<DispatchCommand*> steps = Chain(2);
  Read(steps[0]->outputs()[1]);
  ASSERT_OK(Run());
  EXPECT_THAT(Kinds(), ElementsAre("dispatch", "dispatch", "store", "store",
                                   "store"));
  EXPECT_THAT(TakeLog(), Contains(HasSubstr("State edge does not flow: ")));
}

TEST_F(DispatchCoalescingTest, StateThroughAnIdentityFlows) {
  Load({});
  DispatchCommand* first = Step(h_);
  Value* state = (*IdentityCommand::Append(&block_, first->outputs()[1]))
                     ->outputs()[0];
  DispatchCommand* second = Step(state);
  Read(first->outputs()[0]);
  Read(second->outputs()[0]);
  ASSERT_OK(Run());
  EXPECT_THAT(Kinds(), Contains("split"));
  EXPECT_THAT(TakeLog(), Contains(HasSubstr("State edge flows through: h -> "
                                            "h_out ")));
}

TEST_F(DispatchCoalescingTest, RunOfFiveOverOneTwoFourMergesFour) {
  Load({"step", {1, 2, 4}});
  std::vector<DispatchCommand*> steps = Chain(5);
  DispatchCommand* fifth = steps[4];
  ASSERT_OK(Run());
  int dispatches = 0;
  for (Command* command : block_.commands()) {
    if (command->type() != Command::kDispatch) continue;
    ++dispatches;
    if (command != fifth) {
      EXPECT_EQ(static_cast<DispatchCommand*>(command)->variant_index(), 2);
    }
  }
  EXPECT_EQ(dispatches, 2);
  EXPECT_EQ(fifth->block(), &block_);
  EXPECT_EQ(fifth->inputs()[2]->definition()->type(), Command::kDispatch);
}

TEST_F(DispatchCoalescingTest, OtherQueueNeverJoinsTheRun) {
  testing::TestDriverOptions options;
  options.name = "host";
  options.dispatch_queue_count = 2;
  testing::TestDriver two_queues(options);
  set_ = *testing::LoadStepPipeline(&two_queues, {});
  w_ = NewValue({2});
  DispatchCommand* a = Step(NewValue({2}), nullptr, "host:0");
  DispatchCommand* b = Step(NewValue({2}), nullptr, "host:1");
  DispatchCommand* c = Step(a->outputs()[1], nullptr, "host:0");
  for (DispatchCommand* step : {a, b, c}) Read(step->outputs()[0]);
  ASSERT_OK(Run());
  int dispatches = 0;
  for (Command* command : block_.commands()) {
    dispatches += command->type() == Command::kDispatch;
  }
  EXPECT_EQ(dispatches, 2);
  EXPECT_EQ(b->block(), &block_);
}

TEST_F(DispatchCoalescingTest, MissingStrideOneFails) {
  Load({"step4", {4}});
  Chain(2);
  EXPECT_THAT(Run(), util::testing::StatusIs(
                         absl::StatusCode::kFailedPrecondition,
                         "Executable step4 does not support minimum "
                         "dispatch stride of 1"));
}

TEST_F(DispatchCoalescingTest, StrideVariantDisagreeingWithStepOneIsRefused) {
  // The stride-2 variant returns 4 rows of y where one step returns 1.
  Load({"odd", {1, 2}, {1, 4}});
  Chain(2);
  absl::Status status = Run();
  EXPECT_EQ(status.code(), absl::StatusCode::kInvalidArgument);
  EXPECT_THAT(status.message(), HasSubstr(" != "));
}

}  // namespace
}  // namespace inference
}  // namespace device
}  // namespace wordferry
