#include "wordferry/device/inference/ir/value.h"

#include <cstdint>
#include <string>
#include <vector>

#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "strings/ostringstream.h"
#include "util/task/status_matchers.h"
#include "wordferry/device/inference/ir/cast_command.h"
#include "wordferry/device/inference/ir/constant_command.h"
#include "wordferry/device/inference/ir/identity_command.h"
#include "wordferry/device/inference/ir/ir_test_util.h"
#include "wordferry/device/inference/ir/value_allocator.h"

namespace wordferry {
namespace device {
namespace inference {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::StartsWith;
using ::util::testing::StatusIs;
using testing::MakeShape;

class ValueTest : public testing::IrTest {};

TEST_F(ValueTest, ScalarConstantsAreSharedPerAttributes) {
  const ScalarValue half(kFloat32, {}, 0.5f);
  const TensorAttr scalar_attr(kFloat32, Shape());
  ASSERT_OK_AND_ASSIGN(Value * a, allocator_.AllocateConstant(scalar_attr, half));
  ASSERT_OK_AND_ASSIGN(Value * b, allocator_.AllocateConstant(scalar_attr, half));
  EXPECT_EQ(a, b);
  EXPECT_TRUE(a->is_constant());
  EXPECT_EQ(a->ordinal(), 0);

  const TensorAttr one_attr(kFloat32, MakeShape({1}));
  ASSERT_OK_AND_ASSIGN(Value * c, allocator_.AllocateConstant(one_attr, half));
  EXPECT_NE(c, a);
  EXPECT_EQ(ValueAllocator::MakeScalarValueKey(scalar_attr, half),
            ValueAllocator::MakeScalarValueKey(one_attr, half));
  // Data type, value bits and the quantised flag make up the key.
  EXPECT_EQ(ValueAllocator::MakeScalarValueKey(scalar_attr, half),
            (uint64_t{0x3F000000} << 32) | (uint64_t{kFloat32} << 24));
  const TensorAttr quantized(kUint8, Shape(), QuantizationParams(0, 0.5));
  EXPECT_EQ(ValueAllocator::MakeScalarValueKey(quantized,
                                               ScalarValue(kUint8, {}, 3)) &
                1,
            1);

  ASSERT_OK_AND_ASSIGN(float read, a->AsScalar<float>());
  EXPECT_EQ(read, 0.5f);
  ASSERT_OK_AND_ASSIGN(ScalarValue scalar, c->AsScalarValue());
  EXPECT_TRUE(ScalarValue::Equal(scalar, half));
}

TEST_F(ValueTest, ArrayConstantsCompareBytes) {
  const TensorAttr attr(kFloat32, MakeShape({2}));
  const std::vector<float> x = {1.0f, 2.0f}, y = {1.0f, 3.0f};
  ASSERT_OK_AND_ASSIGN(Value * a, allocator_.AllocateConstant(
                                      attr, absl::MakeConstSpan(x)));
  ASSERT_OK_AND_ASSIGN(Value * b, allocator_.AllocateConstant(
                                      attr, absl::MakeConstSpan(x)));
  ASSERT_OK_AND_ASSIGN(Value * c, allocator_.AllocateConstant(
                                      attr, absl::MakeConstSpan(y)));
  EXPECT_EQ(a, b);
  EXPECT_NE(a, c);
  EXPECT_EQ(testing::IrTest::ReadAll<float>(c->buffer().get()), y);
  EXPECT_NE(ValueAllocator::MakeArrayValueKey(attr, absl::MakeConstSpan(x)),
            ValueAllocator::MakeArrayValueKey(attr, absl::MakeConstSpan(y)));
  // Constant buffers carry every usage a reader may need.
  EXPECT_EQ(a->buffer()->usage(),
            BufferUsage::kConstant | BufferUsage::kTransfer |
                BufferUsage::kMapping | BufferUsage::kDispatch);
}

TEST_F(ValueTest, ConstantDataMustFillItsValue) {
  const std::vector<float> three = {1, 2, 3};
  EXPECT_THAT(allocator_.AllocateConstant(TensorAttr(kFloat32, MakeShape({4})),
                                          absl::MakeConstSpan(three)),
              StatusIs(absl::StatusCode::kInvalidArgument,
                       "Constant data has 12 bytes but float32 [4] needs 16"));
  EXPECT_THAT(
      allocator_.AllocateConstant(TensorAttr(kFloat32, MakeShape({4, 4})),
                                  ScalarValue(kFloat32, {}, 1.0f)),
      StatusIs(absl::StatusCode::kInvalidArgument,
               "Scalar constant does not fit float32 [4,4]"));
  EXPECT_THAT(allocator_.AllocateConstant(TensorAttr(kInt32, Shape()),
                                          ScalarValue(kBool, {}, 1.0f)),
              StatusIs(absl::StatusCode::kInvalidArgument,
                       "Scalar constant does not fit int32 []"));
  EXPECT_THAT(allocator_.Allocate(TensorAttr(static_cast<DataType>(2),
                                             MakeShape({2}))),
              StatusIs(absl::StatusCode::kInvalidArgument,
                       "Unsupported data type: 2"));
  // Nothing was made: the next value is the first.
  ASSERT_OK_AND_ASSIGN(Value * first,
                       allocator_.Allocate(TensorAttr(kInt32, Shape())));
  EXPECT_EQ(first->ordinal(), 0);
}

TEST_F(ValueTest, UnshapedValueTakesNoOrdinal) {
  EXPECT_THAT(
      allocator_.Allocate(TensorAttr(kFloat32, MakeShape({2, -1}))),
      StatusIs(absl::StatusCode::kInvalidArgument,
               "Value is unshaped: float32 [2,-1]"));
  ASSERT_OK_AND_ASSIGN(Value * value,
                       allocator_.Allocate(TensorAttr(kFloat32, Shape())));
  EXPECT_EQ(value->ordinal(), 0);
}

TEST_F(ValueTest, ScalarReads) {
  ASSERT_OK_AND_ASSIGN(
      Value * half, allocator_.AllocateConstant(TensorAttr(kFloat32, Shape()),
                                                ScalarValue(kFloat32, {}, .5f)));
  int32_t out = 0;
  EXPECT_THAT(half->ReadScalar(kInt32, &out),
              StatusIs(absl::StatusCode::kUnimplemented,
                       "Implicit conversion from float32 to int32 not yet "
                       "implemented"));

  ASSERT_OK_AND_ASSIGN(Value * plain,
                       allocator_.Allocate(TensorAttr(kBool, Shape())));
  EXPECT_THAT(plain->AsScalarValue(),
              StatusIs(absl::StatusCode::kFailedPrecondition,
                       "Value is not constant or does not yet have a buffer "
                       "assigned: %v1.b {bool []}"));
  const std::vector<int32_t> pair = {1, 2};
  ASSERT_OK_AND_ASSIGN(
      Value * vector,
      allocator_.AllocateConstant(TensorAttr(kInt32, MakeShape({2})),
                                  absl::MakeConstSpan(pair)));
  EXPECT_THAT(vector->ReadScalar(kInt32, &out),
              StatusIs(absl::StatusCode::kFailedPrecondition,
                       "Value is non-scalar: %c2.i32"));

  ASSERT_OK_AND_ASSIGN(
      Value * yes, allocator_.AllocateConstant(TensorAttr(kBool, Shape()),
                                               ScalarValue(kBool, {}, 1.0f)));
  ASSERT_OK_AND_ASSIGN(
      Value * no, allocator_.AllocateConstant(TensorAttr(kBool, Shape()),
                                              ScalarValue(kBool, {}, 0.0f)));
  EXPECT_TRUE(yes->is_constant_true());
  EXPECT_FALSE(no->is_constant_true());
  EXPECT_FALSE(plain->is_constant_true());
  EXPECT_FALSE(half->is_constant_true());
}

TEST_F(ValueTest, DebugTextsAndJson) {
  for (int i = 0; i < 7; ++i) {
    ASSERT_OK(allocator_.Allocate(TensorAttr(kInt16, Shape())).status());
  }
  ASSERT_OK_AND_ASSIGN(
      Value * q8, allocator_.AllocateConstant(TensorAttr(kUint8, Shape()),
                                              ScalarValue(kUint8, {}, 3.0f)));
  EXPECT_EQ(q8->DebugStringShort(), "%c7.q8");
  EXPECT_THAT(q8->DebugString(), StartsWith("%c7.q8 {uint8 []} "));
  EXPECT_THAT(q8->DebugString(), HasSubstr(" = 3"));

  // A non-constant buffer does not make a constant.
  ASSERT_OK_AND_ASSIGN(Value * bound,
                       allocator_.Allocate(TensorAttr(kFloat32, Shape())));
  ASSERT_OK(bound->MakeBuffer(HostBuffer(4)));
  EXPECT_EQ(bound->DebugStringShort(), "%v8.f32");
  EXPECT_THAT(bound->DebugString(), Not(HasSubstr(" = ")));

  std::string json;
  VANTRx_strings::OStringStream out(&json);
  ASSERT_OK_AND_ASSIGN(Value * unbound,
                       allocator_.Allocate(TensorAttr(kInt32, Shape())));
  unbound->SerializeDebugJson(&out);
  out.flush();
  EXPECT_THAT(json, StartsWith("{\"ordinal\": 9, \"attr\": {"));
  EXPECT_THAT(json, Not(HasSubstr("buffer")));
  json.clear();
  bound->SerializeDebugJson(&out);
  out.flush();
  EXPECT_THAT(json, HasSubstr("}, \"buffer\": {"));
}

TEST_F(ValueTest, UsesOrderAndBufferUsage) {
  ASSERT_OK_AND_ASSIGN(Value * value,
                       allocator_.Allocate(TensorAttr(kFloat32, Shape())));
  EXPECT_EQ(value->ComputeBufferUsage(), static_cast<BufferUsage>(0));
  ASSERT_OK_AND_ASSIGN(IdentityCommand * copy,
                       IdentityCommand::Append(&block_, value));
  EXPECT_TRUE(value->IsLastUse(copy));
  ASSERT_OK_AND_ASSIGN(CastCommand * cast,
                       CastCommand::Append(&block_, value, kInt32, {}));
  EXPECT_FALSE(value->IsLastUse(copy));
  EXPECT_TRUE(value->IsLastUse(cast));
  EXPECT_EQ(value->uses().size(), 2);
  EXPECT_EQ(value->ComputeBufferUsage(),
            BufferUsage::kTransfer | BufferUsage::kMapping);
  // The defining command takes no part.
  EXPECT_EQ(copy->outputs()[0]->ComputeBufferUsage(),
            static_cast<BufferUsage>(0));
  ASSERT_OK_AND_ASSIGN(Value * unused,
                       allocator_.Allocate(TensorAttr(kFloat32, Shape())));
  EXPECT_TRUE(unused->IsLastUse(copy));
}

TEST_F(ValueTest, ReclaimKeepsValuesInUse) {
  ASSERT_OK_AND_ASSIGN(Value * value,
                       allocator_.Allocate(TensorAttr(kFloat32, Shape())));
  ASSERT_OK(allocator_.Allocate(TensorAttr(kFloat32, Shape())).status());
  ASSERT_OK_AND_ASSIGN(IdentityCommand * copy,
                       IdentityCommand::Append(&block_, value));
  allocator_.Reclaim();
  // Both ends of the identity survive and stay wired.
  EXPECT_EQ(value->uses().front()->command, copy);
  EXPECT_EQ(copy->outputs()[0]->definition(), copy);
  // The constant maps are emptied: the same scalar makes a new value.
  const TensorAttr attr(kInt32, Shape());
  ASSERT_OK_AND_ASSIGN(Value * c1, allocator_.AllocateConstant(
                                       attr, ScalarValue(kInt32, {}, 4)));
  ASSERT_OK_AND_ASSIGN(ConstantCommand * keep, ConstantCommand::Append(&block_, c1));
  (void)keep;
  allocator_.Reclaim();
  ASSERT_OK_AND_ASSIGN(Value * c2, allocator_.AllocateConstant(
                                       attr, ScalarValue(kInt32, {}, 4)));
  EXPECT_NE(c1, c2);
}

}  // namespace
}  // namespace inference
}  // namespace device
}  // namespace wordferry
