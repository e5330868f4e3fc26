#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "util/task/status_matchers.h"
#include "wordferry/device/inference/data_type.h"
#include "wordferry/device/inference/quantization_params.h"
#include "wordferry/device/inference/scalar_value.h"
#include "wordferry/device/inference/shape.h"
#include "wordferry/device/inference/inference_testing.h"

namespace wordferry {
namespace device {
namespace inference {
namespace {

using ::testing::ElementsAre;
using ::util::testing::IsOkAndHolds;
using ::util::testing::StatusIs;

TEST(DataTypeTest, NamesAndSizes) {
  for (int value : {0, 2, 5, 7, 9, 200}) {
    EXPECT_STREQ(DataTypeString(static_cast<DataType>(value)), "invalid");
  }
  EXPECT_STREQ(DataTypeString(kFloat32), "float32");
  EXPECT_EQ(DataTypeSize(kBool), 1);
  EXPECT_EQ(DataTypeSize(kInt16), 2);
  EXPECT_EQ(DataTypeSize(kFloat32), 4);
}

TEST(DataTypeDeathTest, SizeOfNonElementTypeIsFatal) {
  EXPECT_DEATH(DataTypeSize(static_cast<DataType>(2)), "Unsupported data type");
}

TEST(ShapeTest, RankZeroIsAScalar) {
  Shape scalar;
  EXPECT_EQ(scalar.DebugString(), "[]");
  EXPECT_EQ(scalar.element_count(), 1);
  EXPECT_THAT(scalar.ResolveAxis(0), IsOkAndHolds(0));
  EXPECT_THAT(scalar.ResolveAxis(-1), IsOkAndHolds(0));
  EXPECT_THAT(scalar.ResolveAxis(1),
              StatusIs(absl::StatusCode::kInvalidArgument,
                       "Axis 1 (orig 1) out of bounds of rank 0"));
  EXPECT_EQ(Shape(static_cast<const flatbuffers::Vector<int>*>(nullptr)).rank(),
            0);
}

TEST(ShapeTest, AxesCountsAndEditing) {
  Shape shape = MakeShape({2, 3, 4});
  EXPECT_THAT(shape.ResolveAxis(-1), IsOkAndHolds(2));
  EXPECT_THAT(shape.ResolveAxis(-4),
              StatusIs(absl::StatusCode::kInvalidArgument,
                       "Axis -1 (orig -4) out of bounds of rank 3"));
  EXPECT_EQ(shape.element_count(), 24);
  EXPECT_EQ(MakeShape({2, -1, 4}).element_count(), 0);
  EXPECT_EQ(MakeShape({2, 0, 4}).element_count(), 0);
  EXPECT_EQ(MakeShape({1, -1, 512}).DebugString(), "[1,-1,512]");
  EXPECT_THAT(shape.subspan(1), ElementsAre(3, 4));
  EXPECT_THAT(shape.subspan(0, 2), ElementsAre(2, 3));

  shape.insert(shape.begin() + 1, 7);
  EXPECT_EQ(shape.DebugString(), "[2,7,3,4]");
  shape.erase(shape.begin());
  EXPECT_EQ(shape.DebugString(), "[7,3,4]");
  shape.push_back(5);
  EXPECT_EQ(shape.DebugString(), "[7,3,4,5]");
}

TEST(ShapeDeathTest, NeverWritesPastSixSlots) {
  Shape full = MakeShape({1, 1, 1, 1, 1, 1});
  EXPECT_DEATH(full.push_back(1), "Max rank of 6, shape has 7");
  EXPECT_DEATH(full.insert(full.begin(), 1), "Max rank of 6, shape has 7");
  std::vector<int> seven(7, 1);
  EXPECT_DEATH(Shape(seven.data(), 7), "Max rank of 6, shape has 7");
}

TEST(QuantizationParamsTest, EqualityAndText) {
  EXPECT_TRUE(QuantizationParams::Equal({0, 0.5}, {0, 0.5 + 1e-8}));
  EXPECT_FALSE(QuantizationParams::Equal({0, 0.5}, {0, 0.5 + 1e-6}));
  EXPECT_FALSE(QuantizationParams::Equal({1, 0.5}, {0, 0.5}));
  EXPECT_EQ(QuantizationParams().DebugString(), "(unquant)");
  EXPECT_EQ(QuantizationParams(128, 0.0078125).DebugString(),
            "zero=128, scale=0.0078125");
  EXPECT_EQ(QuantizationParams(0, 1.0 / 3).DebugString(),
            "zero=0, scale=0.333333");
}

TEST(QuantizationParamsTest, FromRange) {
  auto u8 = QuantizationParams::FromRange(kUint8, -1.0, 1.0, false);
  ASSERT_OK(u8);
  EXPECT_EQ(u8->zero_point, 128);
  EXPECT_DOUBLE_EQ(u8->scale, 2.0 / 255);
  auto i16 = QuantizationParams::FromRange(kInt16, -1.0, 1.0, false);
  ASSERT_OK(i16);
  EXPECT_EQ(i16->zero_point, -1);
  EXPECT_DOUBLE_EQ(i16->scale, 2.0 / 65535);
  auto narrow = QuantizationParams::FromRange(kUint8, 0.0, 1.0, true);
  ASSERT_OK(narrow);
  EXPECT_EQ(narrow->zero_point, 1);
  auto zero = QuantizationParams::FromRange(kUint8, 0, 0, false);
  ASSERT_OK(zero);
  EXPECT_EQ(zero->scale, 0.0);

  EXPECT_THAT(QuantizationParams::FromRange(kUint8, 0.5, 1.0, false),
              StatusIs(absl::StatusCode::kInvalidArgument,
                       "0 should always be representable but is not with "
                       "rmin=0.5, rmax=1"));
  EXPECT_THAT(QuantizationParams::FromRange(kFloat32, -1, 1, false),
              StatusIs(absl::StatusCode::kInvalidArgument,
                       "Unsupported data type for quantization: float32"));
}

TEST(QuantizationParamsTest, Range) {
  double min = 7, max = 7;
  EXPECT_TRUE(GetQuantizationRange(kUint8, {128, 0.5}, &min, &max));
  EXPECT_EQ(min, -64);
  EXPECT_EQ(max, 63.5);
  EXPECT_FALSE(GetQuantizationRange(kFloat32, {0, 1}, &min, &max));
  EXPECT_EQ(min, -64);
}

int32_t Int32Of(const ScalarValue& value) {
  int32_t result = 0;
  std::memcpy(&result, value.value, 4);
  return result;
}

TEST(ScalarValueTest, QuantisesRoundsAndSaturates) {
  const QuantizationParams q(128, 0.5);
  EXPECT_EQ(ScalarValue(kUint8, q, 1.0f).value[0], 130);
  EXPECT_EQ(ScalarValue(kUint8, q, 1000.0f).value[0], 255);
  EXPECT_EQ(ScalarValue(kUint8, q, std::nanf("")).value[0], 0);
  int16_t i16;
  std::memcpy(&i16, ScalarValue(kInt16, {}, 2.5f).value, 2);
  EXPECT_EQ(i16, 3);
  std::memcpy(&i16, ScalarValue(kInt16, {}, -2.5f).value, 2);
  EXPECT_EQ(i16, -3);
  EXPECT_EQ(Int32Of(ScalarValue(kInt32, {}, 1e20f)),
            std::numeric_limits<int32_t>::max());
  ScalarValue boolean(kBool, {}, 0.25f);
  EXPECT_EQ(boolean.value[0], 1);
  EXPECT_EQ(boolean.DebugString(), "true");
  EXPECT_EQ(boolean.value[1], 0);
}

TEST(ScalarValueTest, ComparisonZeroAndText) {
  ScalarValue negative_zero(kFloat32, {}, -0.0f);
  ScalarValue positive_zero(kFloat32, {}, 0.0f);
  EXPECT_TRUE(negative_zero.is_binary_zero());
  EXPECT_FALSE(ScalarValue::Equal(negative_zero, positive_zero));
  EXPECT_TRUE(ScalarValue::Equal(positive_zero, ScalarValue(kFloat32, {}, 0)));
  EXPECT_FALSE(ScalarValue::Equal(ScalarValue(kInt32, {}, 0), positive_zero));

  EXPECT_EQ(ScalarValue(kUint8, {}, 200).DebugString(), "u8_200");
  EXPECT_EQ(ScalarValue(kInt16, {}, -5).DebugString(), "i16_-5");
  EXPECT_EQ(ScalarValue(kInt32, {}, 7).DebugString(), "i32_7");
  EXPECT_EQ(ScalarValue(kFloat32, {}, 1.5).DebugString(), "f32_1.500000");
  EXPECT_EQ(ScalarValue(kInt16, {}, 1).GetSpan().size(), 2);
  EXPECT_EQ(ScalarValue(kUint8, {}, 1).GetSpan().size(), 1);
}

TEST(ScalarValueDeathTest, InvalidTypeIsFatal) {
  EXPECT_DEATH(ScalarValue(kInvalid, {}, 1.0f),
               "Invalid type given to QuantizeTo\\(\\)");
}

TEST(ArrayValueTest, BytesOfEachAlternative) {
  const int16_t shorts[3] = {1, 2, 3};
  const float floats[2] = {1, 2};
  const uint8_t* data = nullptr;
  size_t length = 0;
  GetArrayValue(ArrayValue(absl::MakeConstSpan(shorts)), &data, &length);
  EXPECT_EQ(data, reinterpret_cast<const uint8_t*>(shorts));
  EXPECT_EQ(length, 6);
  GetArrayValue(ArrayValue(absl::MakeConstSpan(floats)), &data, &length);
  EXPECT_EQ(length, 8);
}

}  // namespace
}  // namespace inference
}  // namespace device
}  // namespace wordferry
