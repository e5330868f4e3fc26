#include <cmath>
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

TEST(CastTest, TruncatesSaturatesAndMakesBools) {
  {
    OpModel m;
    const int in = m.Input(TensorType_FLOAT32, {5});
    const int out = m.Output(TensorType_INT32);
    m.SingleOp(BuiltinOperator_CAST);
    ASSERT_TRUE(m.Build()) << m.Reports();
    m.Set<float>(in, {-2.7f, 2.7f, 0.0f, 1e20f, -1e20f});
    ASSERT_TRUE(m.Invoke()) << m.Reports();
    EXPECT_THAT(m.Get<int32_t>(out),
                ElementsAre(-2, 2, 0, INT32_MAX, INT32_MIN));
  }
  {
    OpModel m;
    const int in = m.Input(TensorType_FLOAT32, {3});
    const int out = m.Output(TensorType_BOOL);
    m.SingleOp(BuiltinOperator_CAST);
    ASSERT_TRUE(m.Build()) << m.Reports();
    m.Set<float>(in, {0.5f, 0.0f, -3.0f});
    ASSERT_TRUE(m.Invoke()) << m.Reports();
    EXPECT_THAT(m.Get<bool>(out), ElementsAre(true, false, true));
  }
  {
    OpModel m;
    const int in = m.Input(TensorType_BOOL, {2});
    const int out = m.Output(TensorType_FLOAT32);
    m.SingleOp(BuiltinOperator_CAST);
    ASSERT_TRUE(m.Build()) << m.Reports();
    m.Set<bool>(in, {true, false});
    ASSERT_TRUE(m.Invoke()) << m.Reports();
    EXPECT_THAT(m.Get<float>(out), ElementsAre(1.0f, 0.0f));
  }
  {
    OpModel m;
    const int in = m.Input(TensorType_INT64, {2});
    const int out = m.Output(TensorType_UINT8);
    m.SingleOp(BuiltinOperator_CAST);
    ASSERT_TRUE(m.Build()) << m.Reports();
    m.Set<int64_t>(in, {300, 7});
    ASSERT_TRUE(m.Invoke()) << m.Reports();
    EXPECT_THAT(m.Get<uint8_t>(out), ElementsAre(44, 7));  // wraps like C++
  }
}

TEST(ComparisonTest, BroadcastsAndComparesRealValues) {
  {
    OpModel m;
    const int a = m.Input(TensorType_INT32, {2, 2});
    const int b = m.Input(TensorType_INT32, {2});
    const int less = m.Output(TensorType_BOOL);
    const int equal = m.Output(TensorType_BOOL);
    m.Op(BuiltinOperator_LESS, {a, b}, {less});
    m.Op(BuiltinOperator_EQUAL, {a, b}, {equal});
    ASSERT_TRUE(m.Build()) << m.Reports();
    m.Set<int32_t>(a, {1, 5, 3, 2});
    m.Set<int32_t>(b, {3, 2});
    ASSERT_TRUE(m.Invoke()) << m.Reports();
    EXPECT_THAT(m.Shape(less), ElementsAre(2, 2));
    EXPECT_THAT(m.Get<bool>(less), ElementsAre(true, false, false, false));
    EXPECT_THAT(m.Get<bool>(equal), ElementsAre(false, false, true, true));
  }
  {
    OpModel m;
    const int a = m.Input(TensorType_BOOL, {3});
    const int b = m.Input(TensorType_BOOL, {});
    const int out = m.Output(TensorType_BOOL);
    m.SingleOp(BuiltinOperator_EQUAL);
    ASSERT_TRUE(m.Build()) << m.Reports();
    m.Set<bool>(a, {true, false, true});
    m.Set<bool>(b, {true});
    ASSERT_TRUE(m.Invoke()) << m.Reports();
    EXPECT_THAT(m.Get<bool>(out), ElementsAre(true, false, true));
  }
  {
    // 130 at (0.5, 128) is 1.0, 2 at (1, 0) is 2.0.
    OpModel m;
    OpModel::Quantization half{{0.5f}, {128}, 0};
    OpModel::Quantization unit{{1.0f}, {0}, 0};
    const int a = m.Input(TensorType_UINT8, {2}, &half);
    const int b = m.Input(TensorType_UINT8, {2}, &unit);
    const int out = m.Output(TensorType_BOOL);
    m.SingleOp(BuiltinOperator_LESS);
    ASSERT_TRUE(m.Build()) << m.Reports();
    m.Set<uint8_t>(a, {130, 132});
    m.Set<uint8_t>(b, {2, 2});
    ASSERT_TRUE(m.Invoke()) << m.Reports();
    EXPECT_THAT(m.Get<bool>(out), ElementsAre(true, false));
  }
}

TEST(SelectV2Test, BroadcastsAllThreeInputs) {
  OpModel m;
  const int cond = m.Input(TensorType_BOOL, {2, 1});
  const int x = m.Input(TensorType_FLOAT32, {1, 3});
  const int y = m.Input(TensorType_FLOAT32, {});
  const int out = m.Output(TensorType_FLOAT32);
  m.SingleOp(BuiltinOperator_SELECT_V2);
  ASSERT_TRUE(m.Build()) << m.Reports();
  m.Set<bool>(cond, {true, false});
  m.Set<float>(x, {1, 2, 3});
  m.Set<float>(y, {-1});
  ASSERT_TRUE(m.Invoke()) << m.Reports();
  EXPECT_THAT(m.Shape(out), ElementsAre(2, 3));
  EXPECT_THAT(m.Get<float>(out), ElementsAre(1, 2, 3, -1, -1, -1));
}

TEST(ArgMaxTest, TiesGiveTheLowestIndex) {
  OpModel m;
  const int in = m.Input(TensorType_FLOAT32, {2, 4});
  m.Const<int32_t>(TensorType_INT32, {1}, {-1});
  const int out = m.Output(TensorType_INT64);
  m.SingleOp(BuiltinOperator_ARG_MAX, BuiltinOptions_ArgMaxOptions,
             CreateArgMaxOptions(m.builder(), TensorType_INT64).Union());
  ASSERT_TRUE(m.Build()) << m.Reports();
  m.Set<float>(in, {1, 3, 3, 2, 9, 0, 9, 9});
  ASSERT_TRUE(m.Invoke()) << m.Reports();
  EXPECT_THAT(m.Shape(out), ElementsAre(2));
  EXPECT_THAT(m.Get<int64_t>(out), ElementsAre(1, 0));

  OpModel first_axis;
  const int in2 = first_axis.Input(TensorType_INT32, {3, 2});
  first_axis.Const<int64_t>(TensorType_INT64, {1}, {0});
  const int out2 = first_axis.Output(TensorType_INT32);
  first_axis.SingleOp(BuiltinOperator_ARG_MAX);
  ASSERT_TRUE(first_axis.Build()) << first_axis.Reports();
  first_axis.Set<int32_t>(in2, {1, 3, 3, 2, 3, 0});
  ASSERT_TRUE(first_axis.Invoke()) << first_axis.Reports();
  EXPECT_THAT(first_axis.Get<int32_t>(out2), ElementsAre(1, 0));
}

TEST(TopKV2Test, DescendingWithLowerIndexFirst) {
  OpModel m;
  const int in = m.Input(TensorType_FLOAT32, {2, 4});
  m.Const<int32_t>(TensorType_INT32, {}, {2});
  const int values = m.Output(TensorType_FLOAT32);
  const int indices = m.Output(TensorType_INT32);
  m.SingleOp(BuiltinOperator_TOPK_V2);
  ASSERT_TRUE(m.Build()) << m.Reports();
  m.Set<float>(in, {1, 3, 3, 2, 5, 6, 7, 8});
  ASSERT_TRUE(m.Invoke()) << m.Reports();
  EXPECT_THAT(m.Shape(values), ElementsAre(2, 2));
  EXPECT_THAT(m.Get<float>(values), ElementsAre(3, 3, 8, 7));
  EXPECT_THAT(m.Get<int32_t>(indices), ElementsAre(1, 2, 3, 2));
}

TEST(TopKV2Test, NaNRanksLowest) {
  OpModel m;
  const int in = m.Input(TensorType_FLOAT32, {4});
  m.Const<int32_t>(TensorType_INT32, {}, {3});
  const int values = m.Output(TensorType_FLOAT32);
  const int indices = m.Output(TensorType_INT32);
  m.SingleOp(BuiltinOperator_TOPK_V2);
  ASSERT_TRUE(m.Build()) << m.Reports();
  m.Set<float>(in, {NAN, 1, NAN, 2});
  ASSERT_TRUE(m.Invoke()) << m.Reports();
  EXPECT_THAT(m.Get<int32_t>(indices), ElementsAre(3, 1, 0));
  EXPECT_EQ(m.Get<float>(values)[0], 2.0f);
}

TEST(TopKV2Test, KFromAGraphInputIsCheckedAtInvoke) {
  OpModel m;
  const int in = m.Input(TensorType_INT32, {8});
  const int k = m.Input(TensorType_INT32, {});
  const int values = m.Output(TensorType_INT32);
  m.Output(TensorType_INT32);
  m.SingleOp(BuiltinOperator_TOPK_V2);
  ASSERT_TRUE(m.Build()) << m.Reports();
  m.Set<int32_t>(in, {4, 1, 8, 2, 7, 3, 6, 5});
  m.Set<int32_t>(k, {3});
  ASSERT_TRUE(m.Invoke()) << m.Reports();
  EXPECT_THAT(m.Get<int32_t>(values), ElementsAre(8, 7, 6));
  m.Set<int32_t>(k, {9});
  EXPECT_FALSE(m.Invoke());
  EXPECT_THAT(m.Reports(), HasSubstr("TOPK_V2: k 9 is outside [0, 8]"));
}

}  // namespace
}  // namespace testing
}  // namespace tflite
