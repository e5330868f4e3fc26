#include "wordferry/device/inference/optimizer/command_fusion_pass.h"

#include <memory>
#include <string>
#include <vector>

#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "util/task/status_matchers.h"
#include "wordferry/device/inference/ir/cast_command.h"
#include "wordferry/device/inference/ir/concat_command.h"
#include "wordferry/device/inference/ir/reshape_command.h"
#include "wordferry/device/inference/ir/split_command.h"
#include "wordferry/device/inference/ir/store_command.h"
#include "wordferry/device/inference/optimizer/optimizer_test_util.h"

namespace wordferry {
namespace device {
namespace inference {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

class CommandFusionTest : public testing::OptimizerTest {
 protected:
  CommandFusionTest() { absl::SetVLogLevel("command_fusion_pass", 2); }
  ~CommandFusionTest() override {
    absl::SetVLogLevel("command_fusion_pass", 0);
  }

  StoreCommand* Read(Value* value) {
    auto store = StoreCommand::Append(&block_, value, HostBuffer(256), 0, 4);
    EXPECT_TRUE(store.ok()) << store.status();
    return *store;
  }
  std::vector<std::string> Run() {
    TakeLog();
    EXPECT_OK(BlockPass::Apply<CommandFusionPass>(&block_));
    return TakeLog();
  }
};

TEST_F(CommandFusionTest, DuplicateCastsBecomeIdentities) {
  Value* x = NewValue({4});
  CastCommand* first =
      *CastCommand::Append(&block_, x, kInt32, QuantizationParams());
  CastCommand* second =
      *CastCommand::Append(&block_, x, kInt32, QuantizationParams());
  Value* second_output = second->outputs()[0];
  CastCommand* third =
      *CastCommand::Append(&block_, x, kUint8, QuantizationParams(0, 0.5));
  ReshapeCommand* reshape =
      *ReshapeCommand::Append(&block_, first->outputs()[0],
                              testing::MakeShape({4}));
  ReshapeCommand* reshape_of_x =
      *ReshapeCommand::Append(&block_, x, testing::MakeShape({2, 2}));
  (void)third;
  (void)reshape;
  (void)reshape_of_x;
  std::vector<std::string> log = Run();
  EXPECT_THAT(Kinds(),
              ElementsAre("cast", "identity", "cast", "reshape", "reshape"));
  Command* identity = second_output->definition();
  EXPECT_EQ(identity->type(), Command::kIdentity);
  EXPECT_EQ(identity->inputs()[0], first->outputs()[0]);
  EXPECT_THAT(log, ElementsAre(HasSubstr("Replacing redundant ")));
  EXPECT_THAT(log[0], HasSubstr(" with first found "));
}

TEST_F(CommandFusionTest, SplitOfASplitBecomesOneSplit) {
  Value* x = NewValue({6, 2});
  SplitCommand* outer = *SplitCommand::Append(&block_, x, {2, 4}, 0);
  SplitCommand* inner =
      *SplitCommand::Append(&block_, outer->outputs()[1], {1, 3}, 0);
  StoreCommand* read_first = Read(outer->outputs()[0]);
  StoreCommand* read_a = Read(inner->outputs()[0]);
  StoreCommand* read_b = Read(inner->outputs()[1]);
  std::vector<std::string> log = Run();
  Command* fused = block_.commands().next(outer);
  ASSERT_EQ(fused->type(), Command::kSplit);
  EXPECT_THAT(static_cast<SplitCommand*>(fused)->split_sizes(),
              ElementsAre(2, 1, 3));
  EXPECT_EQ(fused->inputs()[0], x);
  EXPECT_EQ(read_first->inputs()[0], fused->outputs()[0]);
  EXPECT_EQ(read_a->inputs()[0], fused->outputs()[1]);
  EXPECT_EQ(read_b->inputs()[0], fused->outputs()[2]);
  EXPECT_THAT(log, Contains(HasSubstr("Fused ")));
}

TEST_F(CommandFusionTest, SplitsCoveringLeadingRowsStay) {
  Value* x = NewValue({6, 2});
  SplitCommand* outer = *SplitCommand::Append(&block_, x, {2, 1}, 0);
  SplitCommand* inner =
      *SplitCommand::Append(&block_, outer->outputs()[0], {1}, 0);
  Read(inner->outputs()[0]);
  Read(outer->outputs()[1]);
  EXPECT_TRUE(Run().empty());
  EXPECT_THAT(Kinds(), ElementsAre("split", "split", "store", "store"));
}

TEST_F(CommandFusionTest, ConcatIntoAConcat) {
  Value* a = NewValue({2, 1});
  Value* b = NewValue({2, 2});
  Value* u = NewValue({2, 3});
  Value* v = NewValue({2, 1});
  ConcatCommand* inner = *ConcatCommand::Append(&block_, {a, b}, 1);
  ConcatCommand* outer = *ConcatCommand::Append(
      &block_, {u, inner->outputs()[0], v}, 1);
  StoreCommand* reader = Read(outer->outputs()[0]);
  std::vector<std::string> log = Run();
  Command* fused = block_.commands().next(outer);
  ASSERT_EQ(fused->type(), Command::kConcat);
  ASSERT_EQ(fused->inputs().size(), 4);
  EXPECT_EQ(fused->inputs()[0], u);
  EXPECT_EQ(fused->inputs()[1], a);
  EXPECT_EQ(fused->inputs()[2], b);
  EXPECT_EQ(fused->inputs()[3], v);
  EXPECT_EQ(reader->inputs()[0], fused->outputs()[0]);
  EXPECT_THAT(log, ElementsAre(HasSubstr("Fused ")));
}

TEST_F(CommandFusionTest, ConcatUsedTwiceExpandsItsFirstSlot) {
  Value* a = NewValue({1, 2});
  Value* b = NewValue({1, 2});
  ConcatCommand* inner = *ConcatCommand::Append(&block_, {a, b}, 1);
  Value* ab = inner->outputs()[0];
  ConcatCommand* outer = *ConcatCommand::Append(&block_, {ab, ab}, 1);
  Read(outer->outputs()[0]);
  Run();
  Command* fused = block_.commands().next(outer);
  ASSERT_EQ(fused->type(), Command::kConcat);
  ASSERT_EQ(fused->inputs().size(), 3);
  EXPECT_EQ(fused->inputs()[0], a);
  EXPECT_EQ(fused->inputs()[1], b);
  EXPECT_EQ(fused->inputs()[2], ab);
  EXPECT_THAT(Kinds(), ElementsAre("concat", "concat", "concat", "store"));
}

TEST_F(CommandFusionTest, ConcatsOnOtherAxesStay) {
  Value* a = NewValue({1, 2});
  Value* b = NewValue({1, 2});
  ConcatCommand* inner = *ConcatCommand::Append(&block_, {a, b}, 1);
  ConcatCommand* outer =
      *ConcatCommand::Append(&block_, {inner->outputs()[0], NewValue({1, 4})}, 0);
  Read(outer->outputs()[0]);
  EXPECT_TRUE(Run().empty());
  EXPECT_THAT(Kinds(), ElementsAre("concat", "concat", "store"));
}

}  // namespace
}  // namespace inference
}  // namespace device
}  // namespace wordferry
