#include <cstdint>
#include <string>
#include <vector>

#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "platform/tflite/kernels/kernel_test_util.h"

namespace tflite {
namespace testing {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

TEST(FillTest, ConstantDims) {
  OpModel m;
  m.Const<int64_t>(TensorType_INT64, {2}, {2, 3});
  m.Const<float>(TensorType_FLOAT32, {}, {7.5f});
  const int out = m.Output(TensorType_FLOAT32);
  m.SingleOp(BuiltinOperator_FILL);
  ASSERT_TRUE(m.Build()) << m.Reports();
  ASSERT_TRUE(m.Invoke()) << m.Reports();
  EXPECT_THAT(m.Shape(out), ElementsAre(2, 3));
  EXPECT_EQ(m.Get<float>(out), std::vector<float>(6, 7.5f));
}

TEST(FillTest, RefusesANegativeDimension) {
  OpModel m;
  m.Const<int32_t>(TensorType_INT32, {1}, {-2});
  m.Const<int32_t>(TensorType_INT32, {}, {1});
  m.Output(TensorType_INT32);
  m.SingleOp(BuiltinOperator_FILL);
  EXPECT_FALSE(m.Build());
  EXPECT_THAT(m.Reports(), HasSubstr("FILL: dimension -2 is invalid"));
}

// FILL sized from SHAPE of an input resized between runs.
TEST(FillTest, DimsFromTheShapeOfAResizedInput) {
  OpModel m;
  const int in = m.Input(TensorType_FLOAT32, {2});
  const int value = m.Input(TensorType_INT32, {});
  const int shape = m.Output(TensorType_INT32, {1}, nullptr, false);
  const int out = m.Output(TensorType_INT32);
  m.Op(BuiltinOperator_SHAPE, {in}, {shape}, BuiltinOptions_ShapeOptions,
       CreateShapeOptions(m.builder(), TensorType_INT32).Union());
  m.Op(BuiltinOperator_FILL, {shape, value}, {out});
  ASSERT_TRUE(m.Build()) << m.Reports();
  m.Set<int32_t>(value, {4});
  ASSERT_TRUE(m.Invoke()) << m.Reports();
  EXPECT_THAT(m.Shape(out), ElementsAre(2));
  EXPECT_THAT(m.Get<int32_t>(out), ElementsAre(4, 4));
  ASSERT_TRUE(m.Resize(in, {3, 1, 2})) << m.Reports();
  m.Set<int32_t>(value, {9});
  ASSERT_TRUE(m.Invoke()) << m.Reports();
  EXPECT_THAT(m.Shape(out), ElementsAre(3, 1, 2));
  EXPECT_EQ(m.Get<int32_t>(out), std::vector<int32_t>(6, 9));
}

TEST(ShapeTest, OutTypeOrTheOutputsType) {
  {
    OpModel m;
    m.Input(TensorType_FLOAT32, {4, 1, 3});
    const int out = m.Output(TensorType_INT64);
    m.SingleOp(BuiltinOperator_SHAPE, BuiltinOptions_ShapeOptions,
               CreateShapeOptions(m.builder(), TensorType_INT64).Union());
    ASSERT_TRUE(m.Build()) << m.Reports();
    ASSERT_TRUE(m.Invoke()) << m.Reports();
    EXPECT_THAT(m.Get<int64_t>(out), ElementsAre(4, 1, 3));
  }
  {
    // No options: the output tensor's type holds.
    OpModel m;
    m.Input(TensorType_UINT8, {5, 2});
    const int out = m.Output(TensorType_INT32);
    m.SingleOp(BuiltinOperator_SHAPE);
    ASSERT_TRUE(m.Build()) << m.Reports();
    ASSERT_TRUE(m.Invoke()) << m.Reports();
    EXPECT_THAT(m.Get<int32_t>(out), ElementsAre(5, 2));
  }
  {
    OpModel m;
    m.Input(TensorType_UINT8, {5, 2});
    m.Output(TensorType_INT32);
    m.SingleOp(BuiltinOperator_SHAPE, BuiltinOptions_ShapeOptions,
               CreateShapeOptions(m.builder(), TensorType_INT64).Union());
    EXPECT_FALSE(m.Build());
    EXPECT_THAT(m.Reports(), HasSubstr("SHAPE: out_type INT64 but the output is INT32"));
  }
}

TEST(RangeTest, Cases) {
  {
    OpModel m;
    m.Const<int32_t>(TensorType_INT32, {}, {0});
    m.Const<int32_t>(TensorType_INT32, {}, {10});
    m.Const<int32_t>(TensorType_INT32, {}, {3});
    const int out = m.Output(TensorType_INT32);
    m.SingleOp(BuiltinOperator_RANGE);
    ASSERT_TRUE(m.Build()) << m.Reports();
    ASSERT_TRUE(m.Invoke()) << m.Reports();
    EXPECT_THAT(m.Get<int32_t>(out), ElementsAre(0, 3, 6, 9));
  }
  {
    // Values from graph inputs: sized at Invoke.
    OpModel m;
    const int start = m.Input(TensorType_INT64, {});
    const int limit = m.Input(TensorType_INT64, {});
    const int delta = m.Input(TensorType_INT64, {});
    const int out = m.Output(TensorType_INT64);
    m.SingleOp(BuiltinOperator_RANGE);
    ASSERT_TRUE(m.Build()) << m.Reports();
    m.Set<int64_t>(start, {5});
    m.Set<int64_t>(limit, {0});
    m.Set<int64_t>(delta, {-2});
    ASSERT_TRUE(m.Invoke()) << m.Reports();
    EXPECT_THAT(m.Get<int64_t>(out), ElementsAre(5, 3, 1));
    m.Set<int64_t>(delta, {0});
    EXPECT_FALSE(m.Invoke());
    EXPECT_THAT(m.Reports(), HasSubstr("RANGE: delta is 0"));
    m.Set<int64_t>(delta, {1});
    EXPECT_FALSE(m.Invoke());
    EXPECT_THAT(m.Reports(), HasSubstr("RANGE: delta 1 moves 5 away from limit 0"));
  }
  {
    OpModel m;
    m.Const<float>(TensorType_FLOAT32, {}, {1});
    m.Const<float>(TensorType_FLOAT32, {}, {2});
    m.Const<float>(TensorType_FLOAT32, {}, {0.25f});
    const int out = m.Output(TensorType_FLOAT32);
    m.SingleOp(BuiltinOperator_RANGE);
    ASSERT_TRUE(m.Build()) << m.Reports();
    ASSERT_TRUE(m.Invoke()) << m.Reports();
    EXPECT_THAT(m.Get<float>(out), ElementsAre(1, 1.25f, 1.5f, 1.75f));
  }
  {
    OpModel m;
    m.Const<int32_t>(TensorType_INT32, {}, {0});
    m.Const<int32_t>(TensorType_INT32, {}, {10});
    m.Const<int32_t>(TensorType_INT32, {}, {0});
    m.Output(TensorType_INT32);
    m.SingleOp(BuiltinOperator_RANGE);
    EXPECT_FALSE(m.Build());
    EXPECT_THAT(m.Reports(), HasSubstr("RANGE: delta is 0"));
  }
}

}  // namespace
}  // namespace testing
}  // namespace tflite
