#include <cstdint>
#include <memory>
#include <numeric>
#include <string>
#include <vector>

#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "strings/ostringstream.h"
#include "util/task/status_matchers.h"
#include "wordferry/device/inference/ir/concat_command.h"
#include "wordferry/device/inference/ir/constant_command.h"
#include "wordferry/device/inference/ir/gather_command.h"
#include "wordferry/device/inference/ir/ir_test_util.h"
#include "wordferry/device/inference/ir/scatter_update_command.h"
#include "wordferry/device/inference/ir/split_command.h"
#include "wordferry/device/inference/ir/stack_command.h"
#include "wordferry/device/inference/ir/unstack_command.h"
#include "wordferry/device/inference/test_driver.h"

namespace wordferry {
namespace device {
namespace inference {
namespace {

using ::testing::Each;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::HasSubstr;
using ::testing::StartsWith;
using ::util::testing::StatusIs;
using testing::MakeShape;

class RestructuringTest : public testing::IrTest {
 protected:
  // A buffer the driver's queues copy from and to.
  std::shared_ptr<Buffer> DeviceBuffer(size_t length) {
    auto buffer = driver_.allocator()->Allocate(
        MemoryType::kDeviceVisible,
        BufferUsage::kTransfer | BufferUsage::kMapping, length);
    EXPECT_TRUE(buffer.ok()) << buffer.status();
    return *buffer;
  }

  Value* FloatValue(std::vector<int> dims, const std::vector<float>& data) {
    auto value = allocator_.Allocate(TensorAttr(kFloat32, MakeShape(dims)));
    EXPECT_TRUE(value.ok()) << value.status();
    std::shared_ptr<Buffer> buffer = DeviceBuffer(data.size() * sizeof(float));
    EXPECT_OK(buffer->WriteData(0, data.data(), data.size() * sizeof(float)));
    EXPECT_OK((*value)->MakeBuffer(buffer));
    return *value;
  }

  // A float32 value holding 0, 1, 2, ... in row-major order.
  Value* Iota(std::vector<int> dims) {
    std::vector<float> data(MakeShape(dims).element_count());
    std::iota(data.begin(), data.end(), 0.0f);
    return FloatValue(dims, data);
  }

  Value* ConstantIndices(std::vector<int> dims, std::vector<int32_t> data) {
    auto command = ConstantCommand::Append(
        &block_, TensorAttr(kInt32, MakeShape(dims)),
        ArrayValue(absl::MakeConstSpan(data)));
    EXPECT_TRUE(command.ok()) << command.status();
    return (*command)->outputs()[0];
  }

  // Binds every output of the command to a host buffer filled with `fill`.
  void BindOutputs(Command* command, float fill = -1.0f) {
    for (int i = 0; i < command->outputs().size(); ++i) {
      Value* output = command->outputs()[i];
      const size_t count = output->attr().shape.element_count();
      std::vector<float> data(count, fill);
      std::shared_ptr<Buffer> buffer = DeviceBuffer(count * sizeof(float));
      ASSERT_OK(buffer->WriteData(0, data.data(), count * sizeof(float)));
      ASSERT_OK(output->MakeBuffer(buffer));
    }
  }

  std::vector<float> Output(Command* command, int index = 0) {
    return ReadAll<float>(command->outputs()[index]->buffer().get());
  }

  // Validates every copy as a device queue does.
  testing::TestDriver driver_;
  DeviceQueue* const queue_ = driver_.transfer_queue();
};

TEST_F(RestructuringTest, GatherSelectsSlicesAlongTheAxis) {
  Value* data = Iota({4, 3});
  ASSERT_OK_AND_ASSIGN(
      GatherCommand * rows,
      GatherCommand::Append(&block_, data, ConstantIndices({2}, {3, 0}), 0));
  EXPECT_EQ(rows->outputs()[0]->attr().shape.DebugString(), "[2,3]");
  BindOutputs(rows);
  ASSERT_OK(rows->Evaluate(queue_));
  EXPECT_THAT(Output(rows), ElementsAre(9, 10, 11, 0, 1, 2));

  ASSERT_OK_AND_ASSIGN(
      GatherCommand * column,
      GatherCommand::Append(&block_, data, ConstantIndices({1}, {2}), 1));
  EXPECT_EQ(column->outputs()[0]->attr().shape.DebugString(), "[4,1]");
  BindOutputs(column);
  ASSERT_OK(column->Evaluate(queue_));
  EXPECT_THAT(Output(column), ElementsAre(2, 5, 8, 11));
}

TEST_F(RestructuringTest, GatherShapesAndAxes) {
  Value* data = Iota({5, 7});
  Value* indices = ConstantIndices({2, 2}, {0, 1, 2, 3});
  ASSERT_OK_AND_ASSIGN(GatherCommand * axis0,
                       GatherCommand::Append(&block_, data, indices, 0));
  EXPECT_EQ(axis0->outputs()[0]->attr().shape.DebugString(), "[2,2,7]");
  ASSERT_OK_AND_ASSIGN(GatherCommand * axis1,
                       GatherCommand::Append(&block_, data, indices, 1));
  EXPECT_EQ(axis1->outputs()[0]->attr().shape.DebugString(), "[5,2,2]");

  Value* rank3 = Iota({2, 3, 4});
  Value* one = ConstantIndices({1}, {0});
  ASSERT_OK_AND_ASSIGN(GatherCommand * last,
                       GatherCommand::Append(&block_, rank3, one, -1));
  EXPECT_EQ(last->axis(), 2);
  EXPECT_THAT(last->DebugStringShort(), HasSubstr(", 2)"));
  EXPECT_THAT(GatherCommand::Append(&block_, rank3, one, 3),
              StatusIs(absl::StatusCode::kInvalidArgument,
                       "Axis 3 invalid; must be between 0 and 3"));
  EXPECT_THAT(GatherCommand::Append(&block_, rank3, one, -4),
              StatusIs(absl::StatusCode::kInvalidArgument,
                       "Axis -1 invalid; must be between 0 and 3"));
}

TEST_F(RestructuringTest, GatherRefusesBadIndices) {
  Value* data = Iota({4, 3});
  EXPECT_THAT(GatherCommand::Append(&block_, data, ConstantIndices({0}, {}), 0),
              StatusIs(absl::StatusCode::kInvalidArgument,
                       "Input indices are invalid"));
  const std::vector<uint8_t> bytes = {1};
  ASSERT_OK_AND_ASSIGN(
      ConstantCommand * uint8_indices,
      ConstantCommand::Append(&block_, TensorAttr(kUint8, MakeShape({1})),
                              ArrayValue(absl::MakeConstSpan(bytes))));
  EXPECT_THAT(
      GatherCommand::Append(&block_, data, uint8_indices->outputs()[0], 0),
      StatusIs(absl::StatusCode::kInvalidArgument,
               StartsWith("Indices must be int32: %c")));
  Value* rank6 = Iota({1, 1, 1, 1, 1, 2});
  EXPECT_THAT(GatherCommand::Append(&block_, rank6,
                                    ConstantIndices({2, 2}, {0, 0, 0, 0}), 0),
              StatusIs(absl::StatusCode::kInvalidArgument,
                       "Max rank of 6 exceeded"));
}

TEST_F(RestructuringTest, GatherChecksIndicesBeforeCopying) {
  Value* data = Iota({4, 3});
  struct Case {
    int32_t index;
    int axis;
    std::string message;
  };
  for (const Case& c : {Case{3, 1, "Index 3 out of range [0, 3)"},
                        Case{-1, 0, "Index -1 out of range [0, 4)"}}) {
    ASSERT_OK_AND_ASSIGN(
        GatherCommand * gather,
        GatherCommand::Append(&block_, data,
                              ConstantIndices({2}, {0, c.index}), c.axis));
    BindOutputs(gather, 7.0f);
    EXPECT_THAT(gather->Evaluate(queue_),
                StatusIs(absl::StatusCode::kInvalidArgument, c.message));
    EXPECT_THAT(Output(gather), Each(7.0f)) << "nothing is copied";
  }
}

TEST_F(RestructuringTest, GatherWithComputedIndicesIsNotEvaluated) {
  Value* indices =
      ValueWithData<int32_t>(TensorAttr(kInt32, MakeShape({1})), {0});
  ASSERT_OK_AND_ASSIGN(GatherCommand * gather,
                       GatherCommand::Append(&block_, Iota({4, 3}), indices, 0));
  BindOutputs(gather);
  EXPECT_THAT(gather->Evaluate(queue_),
              StatusIs(absl::StatusCode::kUnimplemented,
                       "Dynamic gather not yet implemented"));
}

TEST_F(RestructuringTest, ScatterUpdateKeepsTheOtherRowsOfTheData) {
  Value* data = Iota({10, 8});
  Value* updates = FloatValue({2, 8}, std::vector<float>(16, 100.0f));
  ASSERT_OK_AND_ASSIGN(
      ScatterUpdateCommand * scatter,
      ScatterUpdateCommand::Append(&block_, data, ConstantIndices({2}, {7, 1}),
                                   updates));
  // The output buffer held other bytes before, as a reused buffer would.
  BindOutputs(scatter, -5.0f);
  ASSERT_OK(scatter->Evaluate(queue_));
  const std::vector<float> out = Output(scatter);
  const std::vector<float> in = ReadAll<float>(data->buffer().get());
  for (int row = 0; row < 10; ++row) {
    for (int col = 0; col < 8; ++col) {
      const float expected =
          (row == 7 || row == 1) ? 100.0f : in[row * 8 + col];
      EXPECT_EQ(out[row * 8 + col], expected) << row << "," << col;
    }
  }
}

TEST_F(RestructuringTest, ScatterUpdateInPlaceWritesOnlyTheRows) {
  Value* data = Iota({3, 2});
  Value* updates = FloatValue({1, 2}, {50.0f, 51.0f});
  ASSERT_OK_AND_ASSIGN(
      ScatterUpdateCommand * scatter,
      ScatterUpdateCommand::Append(&block_, data, ConstantIndices({1}, {2}),
                                   updates));
  ASSERT_OK(scatter->outputs()[0]->MakeBuffer(data->buffer()));
  ASSERT_OK(scatter->Evaluate(queue_));
  EXPECT_THAT(Output(scatter), ElementsAre(0, 1, 2, 3, 50, 51));
}

TEST_F(RestructuringTest, ScatterUpdateRefusesBadArguments) {
  Value* data = Iota({10, 8});
  Value* updates = Iota({2, 8});
  EXPECT_THAT(ScatterUpdateCommand::Append(
                  &block_, data, ConstantIndices({2, 1}, {7, 1}), updates),
              StatusIs(absl::StatusCode::kUnimplemented,
                       "ScatterUpdate currently only supports 1-D indices"));
  for (std::vector<int> dims : {std::vector<int>{3, 8}, {2, 7}, {16}}) {
    EXPECT_THAT(ScatterUpdateCommand::Append(
                    &block_, data, ConstantIndices({2}, {7, 1}), Iota(dims)),
                StatusIs(absl::StatusCode::kInvalidArgument,
                         StartsWith("Input inner shape and update element "
                                    "shape mismatch; input: %v")));
  }
  ASSERT_OK_AND_ASSIGN(
      ScatterUpdateCommand * scatter,
      ScatterUpdateCommand::Append(&block_, data, ConstantIndices({2}, {7, 10}),
                                   updates));
  BindOutputs(scatter, 3.0f);
  EXPECT_THAT(scatter->Evaluate(queue_),
              StatusIs(absl::StatusCode::kInvalidArgument,
                       "Index 10 out of range [0, 10)"));
  EXPECT_THAT(Output(scatter), Each(3.0f));
}

TEST_F(RestructuringTest, ConcatJoinsAlongTheAxis) {
  ASSERT_OK_AND_ASSIGN(
      ConcatCommand * concat,
      ConcatCommand::Append(&block_, {Iota({2, 3}), Iota({2, 5})}, 1));
  EXPECT_EQ(concat->outputs()[0]->attr().shape.DebugString(), "[2,8]");
  BindOutputs(concat);
  ASSERT_OK(concat->Evaluate(queue_));
  EXPECT_THAT(Output(concat),
              ElementsAre(0, 1, 2, 0, 1, 2, 3, 4, 3, 4, 5, 5, 6, 7, 8, 9));

  ASSERT_OK_AND_ASSIGN(
      ConcatCommand * rows,
      ConcatCommand::Append(&block_, {Iota({1, 2}), Iota({2, 2})}, -2));
  EXPECT_EQ(rows->axis(), 0);
  BindOutputs(rows);
  ASSERT_OK(rows->Evaluate(queue_));
  EXPECT_THAT(Output(rows), ElementsAre(0, 1, 0, 1, 2, 3));
}

TEST_F(RestructuringTest, ConcatRefusesBadParts) {
  EXPECT_THAT(ConcatCommand::Append(&block_, {Iota({2, 3}), Iota({4, 3})}, 1),
              StatusIs(absl::StatusCode::kInvalidArgument,
                       "Concat axis=1 input[1] [4,3] differs along dimension "
                       "0 from input[0] [2,3]"));
  EXPECT_THAT(ConcatCommand::Append(&block_, {Iota({2, 3}), Iota({6})}, 0),
              StatusIs(absl::StatusCode::kInvalidArgument,
                       "Concat input[0] has shape [2,3] but input[1] does not "
                       "match in rank: [6]"));
  EXPECT_THAT(ConcatCommand::Append(&block_, {Iota({})}, 0),
              StatusIs(absl::StatusCode::kInvalidArgument,
                       "Cannot concatenate scalars (use Stack instead)"));
  EXPECT_THAT(ConcatCommand::Append(&block_, {}, 0),
              StatusIs(absl::StatusCode::kInvalidArgument,
                       "At least one input is required"));
  Value* half = ValueWithData<uint8_t>(
      TensorAttr(kUint8, MakeShape({2}), QuantizationParams(0, 0.5)), {1, 2});
  Value* quarter = ValueWithData<uint8_t>(
      TensorAttr(kUint8, MakeShape({2}), QuantizationParams(0, 0.25)), {1, 2});
  EXPECT_THAT(ConcatCommand::Append(&block_, {half, quarter}, 0),
              StatusIs(absl::StatusCode::kInvalidArgument,
                       HasSubstr("; Quantization param mismatch in call to "
                                 "ConcatCommand")));
  EXPECT_TRUE(block_.commands().empty());
}

TEST_F(RestructuringTest, SplitCutsLeadingRows) {
  Value* input = Iota({10, 4});
  ASSERT_OK_AND_ASSIGN(SplitCommand * split,
                       SplitCommand::Append(&block_, input, {2, 3}, 0));
  ASSERT_EQ(split->outputs().size(), 2);
  EXPECT_EQ(split->outputs()[0]->attr().shape.DebugString(), "[2,4]");
  EXPECT_EQ(split->outputs()[1]->attr().shape.DebugString(), "[3,4]");
  BindOutputs(split);
  ASSERT_OK(split->Evaluate(queue_));
  std::vector<float> rows(20);
  std::iota(rows.begin(), rows.end(), 0.0f);
  EXPECT_THAT(Output(split, 0),
              ElementsAreArray(rows.begin(), rows.begin() + 8));
  EXPECT_THAT(Output(split, 1), ElementsAreArray(rows.begin() + 8, rows.end()));

  std::string json;
  VANTRx_strings::OStringStream out(&json);
  split->SerializeDebugJson(&out);
  out.flush();
  EXPECT_THAT(json, HasSubstr("\"splitSize\": [2,3], \"axis\": 0, "));
  EXPECT_THAT(split->DebugStringShort(), HasSubstr(", [2,3], 0)"));
}

TEST_F(RestructuringTest, SplitRefusesBadSizes) {
  Value* input = Iota({10, 4});
  EXPECT_THAT(SplitCommand::Append(&block_, input, {3, 4}, 0),
              StatusIs(absl::StatusCode::kInvalidArgument,
                       "Split of [3,4] does not evenly divide axis 0 of "
                       "[10,4]"));
  EXPECT_THAT(SplitCommand::Append(&block_, input, {-2}, 0),
              StatusIs(absl::StatusCode::kInvalidArgument,
                       "Split of [-2] does not evenly divide axis 0 of "
                       "[10,4]"));
  EXPECT_THAT(SplitCommand::Append(&block_, input, {0}, 0),
              StatusIs(absl::StatusCode::kInvalidArgument,
                       "Split size sums to zero"));
  EXPECT_THAT(SplitCommand::Append(&block_, input, {}, 0),
              StatusIs(absl::StatusCode::kInvalidArgument,
                       "Split size sums to zero"));
  EXPECT_THAT(SplitCommand::Append(&block_, input, {2, 2}, 1),
              StatusIs(absl::StatusCode::kUnimplemented,
                       "Split currently only supports axis 0"));
  EXPECT_THAT(SplitCommand::Append(&block_, Iota({}), {1}, 0),
              StatusIs(absl::StatusCode::kInvalidArgument,
                       "Cannot split a scalar"));
  EXPECT_TRUE(block_.commands().empty());
}

TEST_F(RestructuringTest, StackAndUnstackAreRecordedButNotEvaluated) {
  ASSERT_OK_AND_ASSIGN(
      StackCommand * stack,
      StackCommand::Append(&block_, {Iota({2, 3}), Iota({2, 3}), Iota({2, 3})},
                           0));
  EXPECT_EQ(stack->outputs()[0]->attr().shape.DebugString(), "[3,2,3]");
  EXPECT_TRUE(stack->HasSideEffects());
  EXPECT_THAT(stack->Evaluate(queue_),
              StatusIs(absl::StatusCode::kUnimplemented,
                       "Not yet implemented"));
  EXPECT_THAT(StackCommand::Append(&block_, {Iota({2, 3}), Iota({3, 2})}, 0),
              StatusIs(absl::StatusCode::kInvalidArgument,
                       "Stack inputs do not have the same shape ([3,2] != "
                       "[2,3])"));
  EXPECT_THAT(StackCommand::Append(&block_, {Iota({2, 3})}, 1),
              StatusIs(absl::StatusCode::kUnimplemented,
                       "Stack currently only supports axis 0"));
  EXPECT_THAT(StackCommand::Append(&block_, {}, 0),
              StatusIs(absl::StatusCode::kInvalidArgument,
                       "At least one input is required"));
  EXPECT_THAT(StackCommand::Append(&block_, {Iota({1, 1, 1, 1, 1, 2})}, 0),
              StatusIs(absl::StatusCode::kInvalidArgument,
                       "Max rank of 6 exceeded"));

  ASSERT_OK_AND_ASSIGN(UnstackCommand * unstack,
                       UnstackCommand::Append(&block_, Iota({4, 5}), 0));
  ASSERT_EQ(unstack->outputs().size(), 4);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(unstack->outputs()[i]->attr().shape.DebugString(), "[5]");
  }
  EXPECT_THAT(unstack->Evaluate(queue_),
              StatusIs(absl::StatusCode::kUnimplemented,
                       "Not yet implemented"));
  EXPECT_THAT(UnstackCommand::Append(&block_, Iota({}), 0),
              StatusIs(absl::StatusCode::kInvalidArgument,
                       "Cannot split a scalar"));
  EXPECT_THAT(UnstackCommand::Append(&block_, Iota({4, 5}), 1),
              StatusIs(absl::StatusCode::kUnimplemented,
                       "Unstack currently only supports axis 0"));
}

}  // namespace
}  // namespace inference
}  // namespace device
}  // namespace wordferry
