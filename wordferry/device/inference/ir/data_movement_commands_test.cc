#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "util/task/status_matchers.h"
#include "wordferry/device/inference/deferred_buffer.h"
#include "wordferry/device/inference/ir/bitcast_command.h"
#include "wordferry/device/inference/ir/cast_command.h"
#include "wordferry/device/inference/ir/constant_command.h"
#include "wordferry/device/inference/ir/discard_command.h"
#include "wordferry/device/inference/ir/identity_command.h"
#include "wordferry/device/inference/ir/ir_test_util.h"
#include "wordferry/device/inference/ir/load_command.h"
#include "wordferry/device/inference/ir/reshape_command.h"
#include "wordferry/device/inference/ir/store_command.h"
#include "wordferry/device/inference/tensor.h"

namespace wordferry {
namespace device {
namespace inference {
namespace {

using ::testing::Each;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::StartsWith;
using ::util::testing::StatusIs;
using testing::MakeShape;

class DataMovementTest : public testing::IrTest {
 protected:
  absl::Status EvaluateBlock() {
    PlaceAll(&queue_);
    ResourceSet resources;
    EvaluationContext context{&resources};
    return block_.Evaluate(&context);
  }

  testing::InlineHostQueue queue_{"q0"};
};

TEST_F(DataMovementTest, StoreOfConstantScalarFillsTheTarget) {
  ASSERT_OK_AND_ASSIGN(
      std::unique_ptr<Tensor> target,
      Tensor::Allocate(kFloat32, MakeShape({4, 4})));
  ASSERT_OK_AND_ASSIGN(
      ConstantCommand * constant,
      ConstantCommand::Append(&block_, TensorAttr(kFloat32, Shape()),
                              ScalarValue(kFloat32, {}, 2.5f)));
  ASSERT_OK_AND_ASSIGN(
      StoreCommand * store,
      StoreCommand::Append(&block_, constant->outputs()[0], *target));
  EXPECT_THAT(store->DebugStringShort(),
              StartsWith("(    ) store_broadcast(%c0.f32, "));
  ASSERT_OK(EvaluateBlock());
  const std::vector<float> data = ReadAll<float>(target->buffer().get());
  EXPECT_EQ(data.size(), 16);
  EXPECT_THAT(data, Each(2.5f));
}

TEST_F(DataMovementTest, StoreOfNonConstantScalarDoesNotBroadcast) {
  ASSERT_OK_AND_ASSIGN(
      std::unique_ptr<Tensor> target,
      Tensor::Allocate(kFloat32, MakeShape({4, 4})));
  Value* scalar = ValueWithData<float>(TensorAttr(kFloat32, Shape()), {1.0f});
  ASSERT_OK_AND_ASSIGN(StoreCommand * store,
                       StoreCommand::Append(&block_, scalar, *target));
  EXPECT_THAT(store->DebugStringShort(), HasSubstr("store_broadcast("));
  EXPECT_THAT(EvaluateBlock(),
              StatusIs(absl::StatusCode::kUnimplemented,
                       StartsWith("StoreCommand does not yet support "
                                  "broadcasting non-constant scalars\n")));
}

TEST_F(DataMovementTest, StoreCopiesAValue) {
  ASSERT_OK_AND_ASSIGN(std::unique_ptr<Tensor> target,
                       Tensor::Allocate(kInt32, MakeShape({2, 2})));
  Value* value =
      ValueWithData<int32_t>(TensorAttr(kInt32, MakeShape({2, 2})),
                             {1, 2, 3, 4});
  ASSERT_OK_AND_ASSIGN(StoreCommand * store,
                       StoreCommand::Append(&block_, value, *target));
  EXPECT_TRUE(store->HasSideEffects());
  ASSERT_OK(EvaluateBlock());
  EXPECT_THAT(ReadAll<int32_t>(target->buffer().get()),
              ElementsAre(1, 2, 3, 4));
  // Once the value lives in the target, the store costs nothing.
  ASSERT_OK(value->MakeBuffer(target->buffer()));
  EXPECT_FALSE(store->HasSideEffects());
}

TEST_F(DataMovementTest, StoreChecksTheTarget) {
  Value* value = ValueWithData<float>(TensorAttr(kFloat32, MakeShape({2, 3})),
                                      std::vector<float>(6));
  ASSERT_OK_AND_ASSIGN(std::unique_ptr<Tensor> wrong_shape,
                       Tensor::Allocate(kFloat32, MakeShape({3, 2})));
  EXPECT_THAT(StoreCommand::Append(&block_, value, *wrong_shape),
              StatusIs(absl::StatusCode::kInvalidArgument,
                       "Source tensor [2,3] does not match store target "
                       "[3,2]"));
  ASSERT_OK_AND_ASSIGN(std::unique_ptr<Tensor> wrong_type,
                       Tensor::Allocate(kInt32, MakeShape({2, 3})));
  EXPECT_THAT(StoreCommand::Append(&block_, value, *wrong_type),
              StatusIs(absl::StatusCode::kInvalidArgument,
                       StartsWith("Tensors differ in data type; ")));
  EXPECT_THAT(StoreCommand::Append(&block_, value, HostBuffer(24), 8, 24),
              StatusIs(absl::StatusCode::kOutOfRange));
  EXPECT_TRUE(block_.commands().empty());
}

TEST_F(DataMovementTest, LoadCopiesARange) {
  std::shared_ptr<Buffer> source = HostBuffer(16);
  const std::vector<int32_t> data = {10, 11, 12, 13};
  ASSERT_OK(source->WriteData(0, data.data(), 16));
  ASSERT_OK_AND_ASSIGN(
      LoadCommand * load,
      LoadCommand::Append(&block_, TensorAttr(kInt32, MakeShape({2})), source,
                          8));
  Value* output = load->outputs()[0];
  ASSERT_OK(output->MakeBuffer(HostBuffer(8)));
  ASSERT_OK(EvaluateBlock());
  EXPECT_THAT(ReadAll<int32_t>(output->buffer().get()), ElementsAre(12, 13));
  EXPECT_EQ(load->buffer()->byte_length(), 8);

  // Offset plus size past the end fails at creation.
  EXPECT_THAT(LoadCommand::Append(&block_, TensorAttr(kInt32, MakeShape({2})),
                                  source, 12),
              StatusIs(absl::StatusCode::kOutOfRange));
  EXPECT_EQ(block_.commands().size(), 1);
}

TEST_F(DataMovementTest, DiscardIsSkipped) {
  ASSERT_OK_AND_ASSIGN(DiscardCommand * discard,
                       DiscardCommand::Append(&block_, HostBuffer(4)));
  EXPECT_FALSE(discard->HasSideEffects());
  ASSERT_OK(EvaluateBlock());
  EXPECT_EQ(queue_.discard_count, 0);
  // Evaluated on its own it hands the buffer to the queue.
  ASSERT_OK(discard->Evaluate(&queue_));
  EXPECT_EQ(queue_.discard_count, 1);
}

TEST_F(DataMovementTest, ConstantsAreDefinedOnce) {
  const TensorAttr attr(kInt16, MakeShape({2}));
  const std::vector<int16_t> data = {5, 6};
  ASSERT_OK_AND_ASSIGN(
      ConstantCommand * first,
      ConstantCommand::Append(&block_, attr, absl::MakeConstSpan(data)));
  ASSERT_OK_AND_ASSIGN(
      ConstantCommand * second,
      ConstantCommand::Append(&block_, attr, absl::MakeConstSpan(data)));
  EXPECT_EQ(first, second);
  EXPECT_EQ(block_.commands().size(), 1);
  EXPECT_EQ(first->DebugStringShort(),
            "(    ) %c0.q16 = constant(5 6) //NO-OP//");
  ASSERT_OK(EvaluateBlock());
}

TEST_F(DataMovementTest, BadConstantsCreateNoCommand) {
  const std::vector<float> three = {1, 2, 3};
  EXPECT_THAT(ConstantCommand::Append(&block_,
                                      TensorAttr(kFloat32, MakeShape({4})),
                                      absl::MakeConstSpan(three)),
              StatusIs(absl::StatusCode::kInvalidArgument));
  EXPECT_THAT(ConstantCommand::Append(&block_,
                                      TensorAttr(kFloat32, MakeShape({4, 4})),
                                      ScalarValue(kFloat32, {}, 1.0f)),
              StatusIs(absl::StatusCode::kInvalidArgument));
  EXPECT_THAT(ConstantCommand::Append(&block_, TensorAttr(kInt32, Shape()),
                                      ScalarValue(kBool, {}, 1.0f)),
              StatusIs(absl::StatusCode::kInvalidArgument));
  const TensorAttr odd(static_cast<DataType>(2), MakeShape({4}));
  EXPECT_THAT(ConstantCommand::Append(&block_, odd, absl::MakeConstSpan(three)),
              StatusIs(absl::StatusCode::kInvalidArgument,
                       "Unsupported data type: 2"));
  EXPECT_THAT(LoadCommand::Append(&block_, odd, HostBuffer(16), 0),
              StatusIs(absl::StatusCode::kInvalidArgument,
                       "Unsupported data type: 2"));
  Value* value = ValueWithData<float>(TensorAttr(kFloat32, MakeShape({4})),
                                      std::vector<float>(4));
  EXPECT_THAT(BitcastCommand::Append(&block_, value, odd),
              StatusIs(absl::StatusCode::kInvalidArgument,
                       "Unsupported data type: 2"));
  EXPECT_THAT(CastCommand::Append(&block_, value, static_cast<DataType>(7), {}),
              StatusIs(absl::StatusCode::kInvalidArgument,
                       "Unsupported data type: 7"));
  EXPECT_TRUE(block_.commands().empty());
}

TEST_F(DataMovementTest, IdentityChecksItsValues) {
  Value* input = ValueWithData<uint8_t>(
      TensorAttr(kUint8, MakeShape({2}), QuantizationParams(0, 1.0)), {1, 2});
  EXPECT_THAT(IdentityCommand::Append(&block_, input, input),
              StatusIs(absl::StatusCode::kInvalidArgument,
                       "Cannot have a command with the same input and "
                       "output"));
  ASSERT_OK_AND_ASSIGN(
      Value * other,
      allocator_.Allocate(
          TensorAttr(kUint8, MakeShape({2}), QuantizationParams(1, 1.0))));
  EXPECT_THAT(IdentityCommand::Append(&block_, input, other),
              StatusIs(absl::StatusCode::kInvalidArgument,
                       "Input and output values for identity must match "
                       "attributes exactly: " +
                           input->DebugString() + " != " +
                           other->DebugString()));
  ASSERT_OK_AND_ASSIGN(IdentityCommand * identity,
                       IdentityCommand::Append(&block_, input));
  ASSERT_OK(identity->outputs()[0]->MakeBuffer(HostBuffer(2)));
  ASSERT_OK(EvaluateBlock());
  EXPECT_THAT(ReadAll<uint8_t>(identity->outputs()[0]->buffer().get()),
              ElementsAre(1, 2));
  // An output without a buffer is a clear error, not a crash.
  ASSERT_OK(IdentityCommand::Append(&block_, input).status());
  EXPECT_THAT(EvaluateBlock(),
              StatusIs(absl::StatusCode::kFailedPrecondition,
                       StartsWith("Value has no buffer assigned: %v3.q8")));
}

TEST_F(DataMovementTest, BitcastAndReshapeKeepTheByteSize) {
  Value* input = ValueWithData<float>(TensorAttr(kFloat32, MakeShape({4})),
                                      {1.0f, 2.0f, 3.0f, 4.0f});
  EXPECT_THAT(
      BitcastCommand::Append(&block_, input, TensorAttr(kUint8, MakeShape({15}))),
      StatusIs(absl::StatusCode::kInvalidArgument,
               "BitcastCommand sizes don't match: input=float32 [4], "
               "output=uint8 [15]"));
  EXPECT_THAT(
      BitcastCommand::Append(&block_, input,
                             TensorAttr(kFloat32, MakeShape({4}))),
      StatusIs(absl::StatusCode::kInvalidArgument,
               "BitcastCommand cannot be used as an identity; use "
               "IdentityCommand instead: float32 [4]"));
  ASSERT_OK_AND_ASSIGN(BitcastCommand * bitcast,
                       BitcastCommand::Append(
                           &block_, input, TensorAttr(kUint8, MakeShape({16}))));
  ASSERT_OK(bitcast->outputs()[0]->MakeBuffer(HostBuffer(16)));

  Value* matrix = ValueWithData<int32_t>(
      TensorAttr(kInt32, MakeShape({2, 3})), {1, 2, 3, 4, 5, 6});
  EXPECT_THAT(ReshapeCommand::Append(&block_, matrix, MakeShape({7})),
              StatusIs(absl::StatusCode::kInvalidArgument,
                       "Reshaping from [2,3] to [7] changes buffer size"));
  ASSERT_OK_AND_ASSIGN(ReshapeCommand * reshape,
                       ReshapeCommand::Append(&block_, matrix, MakeShape({6})));
  ASSERT_OK(reshape->outputs()[0]->MakeBuffer(HostBuffer(24)));
  ASSERT_OK_AND_ASSIGN(
      Value * wrong, allocator_.Allocate(TensorAttr(kInt32, MakeShape({5}))));
  EXPECT_THAT(ReshapeCommand::AppendWithOutput(&block_, matrix, wrong),
              StatusIs(absl::StatusCode::kInvalidArgument));
  ASSERT_OK_AND_ASSIGN(
      Value * floats,
      allocator_.Allocate(TensorAttr(kFloat32, MakeShape({3, 2}))));
  // Only the shapes are compared.
  ASSERT_OK(ReshapeCommand::AppendWithOutput(&block_, matrix, floats).status());
  ASSERT_OK(floats->MakeBuffer(HostBuffer(24)));

  ASSERT_OK(EvaluateBlock());
  const std::vector<uint8_t> bytes =
      ReadAll<uint8_t>(bitcast->outputs()[0]->buffer().get());
  float second = 0;
  std::memcpy(&second, bytes.data() + 4, 4);
  EXPECT_EQ(second, 2.0f);
  EXPECT_THAT(ReadAll<int32_t>(reshape->outputs()[0]->buffer().get()),
              ElementsAre(1, 2, 3, 4, 5, 6));
}

TEST_F(DataMovementTest, CastConvertsOnTheHost) {
  const QuantizationParams qparams(10, 0.5);
  Value* quantized = ValueWithData<uint8_t>(
      TensorAttr(kUint8, MakeShape({2}), qparams), {10, 14});
  ASSERT_OK_AND_ASSIGN(CastCommand * dequantize,
                       CastCommand::Append(&block_, quantized, kFloat32, {}));
  EXPECT_EQ(dequantize->buffer_usage(),
            BufferUsage::kTransfer | BufferUsage::kMapping);
  ASSERT_OK(dequantize->outputs()[0]->MakeBuffer(HostBuffer(8)));
  Value* reals =
      ValueWithData<float>(TensorAttr(kFloat32, MakeShape({2})), {2.25f, 1000.0f});
  ASSERT_OK_AND_ASSIGN(CastCommand * quantize,
                       CastCommand::Append(&block_, reals, kUint8, qparams));
  ASSERT_OK(quantize->outputs()[0]->MakeBuffer(HostBuffer(2)));
  ASSERT_OK(EvaluateBlock());
  EXPECT_THAT(ReadAll<float>(dequantize->outputs()[0]->buffer().get()),
              ElementsAre(0.0f, 2.0f));
  EXPECT_THAT(ReadAll<uint8_t>(quantize->outputs()[0]->buffer().get()),
              ElementsAre(15, 255));
  EXPECT_THAT(queue_.synchronize_reasons,
              ElementsAre("CastCommand", "CastCommand"));
}

TEST_F(DataMovementTest, CastWithinOneTypeCopiesUntilBuffersAreShared) {
  Value* input = ValueWithData<int32_t>(TensorAttr(kInt32, MakeShape({2})),
                                        {7, 8});
  ASSERT_OK_AND_ASSIGN(CastCommand * cast,
                       CastCommand::Append(&block_, input, kInt32, {}));
  Value* output = cast->outputs()[0];
  ASSERT_OK(output->MakeBuffer(HostBuffer(8)));
  EXPECT_TRUE(cast->HasSideEffects());
  ASSERT_OK(EvaluateBlock());
  EXPECT_THAT(ReadAll<int32_t>(output->buffer().get()), ElementsAre(7, 8));
  ASSERT_OK(output->MakeBuffer(input->buffer()));
  EXPECT_FALSE(cast->HasSideEffects());
  EXPECT_THAT(cast->DebugStringShort(), HasSubstr("//NO-OP//"));
}

}  // namespace
}  // namespace inference
}  // namespace device
}  // namespace wordferry
