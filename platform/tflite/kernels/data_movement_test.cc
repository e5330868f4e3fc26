#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "platform/tflite/kernels/kernel_test_util.h"

namespace tflite {
namespace testing {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::HasSubstr;

// ---------------------------------------------------------------- GATHER

struct GatherCase {
  std::string name;
  std::vector<int> params_shape;
  std::vector<int> indices_shape;
  std::vector<int32_t> indices;
  int axis;
  int batch_dims;
  std::vector<int> want_shape;
  std::vector<float> want;
};

TEST(GatherTest, Cases) {
  const std::vector<GatherCase> cases = {
      {"axis 0", {3, 2}, {2}, {2, 0}, 0, 0, {2, 2}, {5, 6, 1, 2}},
      {"axis 1", {2, 3}, {2}, {2, 0}, 1, 0, {2, 2}, {3, 1, 6, 4}},
      {"negative axis", {2, 3}, {1}, {1}, -1, 0, {2, 1}, {2, 5}},
      {"scalar index", {3, 2}, {}, {1}, 0, 0, {2}, {3, 4}},
      {"2-D indices", {3}, {2, 2}, {0, 2, 1, 1}, 0, 0, {2, 2}, {1, 3, 2, 2}},
      {"batch_dims 1", {2, 3}, {2, 2}, {0, 2, 1, 1}, 1, 1, {2, 2}, {1, 3, 5, 5}},
  };
  for (const GatherCase& c : cases) {
    SCOPED_TRACE(c.name);
    OpModel m;
    const int params = m.Input(TensorType_FLOAT32, c.params_shape);
    m.Const(TensorType_INT32, c.indices_shape, c.indices);
    const int out = m.Output(TensorType_FLOAT32);
    m.SingleOp(BuiltinOperator_GATHER, BuiltinOptions_GatherOptions,
               CreateGatherOptions(m.builder(), c.axis, c.batch_dims).Union());
    ASSERT_TRUE(m.Build()) << m.Reports();
    std::vector<float> values(NumElementsOf(c.params_shape));
    for (size_t i = 0; i < values.size(); ++i) values[i] = i + 1;
    m.Set(params, values);
    ASSERT_TRUE(m.Invoke()) << m.Reports();
    EXPECT_EQ(m.Shape(out), c.want_shape);
    EXPECT_EQ(m.Get<float>(out), c.want);
  }
}

TEST(GatherTest, Int64IndicesFromAGraphInput) {
  OpModel m;
  const int params = m.Input(TensorType_INT32, {4});
  const int indices = m.Input(TensorType_INT64, {3});
  const int out = m.Output(TensorType_INT32);
  m.SingleOp(BuiltinOperator_GATHER);
  ASSERT_TRUE(m.Build()) << m.Reports();
  m.Set<int32_t>(params, {10, 11, 12, 13});
  m.Set<int64_t>(indices, {3, 3, 0});
  ASSERT_TRUE(m.Invoke()) << m.Reports();
  EXPECT_THAT(m.Get<int32_t>(out), ElementsAre(13, 13, 10));
}

TEST(GatherTest, IndexOutsideTheAxisFailsWithoutWriting) {
  for (int32_t bad : {8, -1}) {
    SCOPED_TRACE(bad);
    OpModel m;
    const int params = m.Input(TensorType_FLOAT32, {8});
    const int indices = m.Input(TensorType_INT32, {2});
    const int out = m.Output(TensorType_FLOAT32);
    m.SingleOp(BuiltinOperator_GATHER);
    ASSERT_TRUE(m.Build()) << m.Reports();
    m.Set<float>(params, {0, 1, 2, 3, 4, 5, 6, 7});
    m.Set<int32_t>(indices, {1, bad});
    m.Set<float>(out, {-5, -5});
    EXPECT_FALSE(m.Invoke());
    EXPECT_THAT(m.Reports(), HasSubstr("GATHER: index " + std::to_string(bad) +
                                       " is outside [0, 8)"));
    EXPECT_THAT(m.Get<float>(out), ElementsAre(-5, -5));
  }
}

// Every data mover copies elements of any size unchanged.
TEST(DataMovementTest, CopiesElementsOfEverySizeUnchanged) {
  struct TypeCase {
    TensorType type;
    size_t size;
  };
  for (const TypeCase& t : std::vector<TypeCase>{{TensorType_UINT8, 1},
                                                 {TensorType_INT16, 2},
                                                 {TensorType_FLOAT16, 2},
                                                 {TensorType_INT64, 8}}) {
    SCOPED_TRACE(EnumNameTensorType(t.type));
    std::string bytes(6 * t.size, '\0');
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(0xA0 + i);
    auto element = [&](int i) { return bytes.substr(i * t.size, t.size); };

    // [2, 3] transposed to [3, 2] and gathered by {2, 0} along axis 1.
    OpModel m;
    const int in = m.Input(t.type, {2, 3});
    m.Const<int32_t>(TensorType_INT32, {2}, {1, 0});
    const int transposed = m.Output(t.type);
    const int indices = m.Const<int32_t>(TensorType_INT32, {2}, {2, 0});
    const int gathered = m.Output(t.type);
    const int concatenated = m.Output(t.type);
    m.Op(BuiltinOperator_TRANSPOSE, {in, 1}, {transposed});
    m.Op(BuiltinOperator_GATHER, {in, indices}, {gathered},
         BuiltinOptions_GatherOptions, CreateGatherOptions(m.builder(), 1).Union());
    m.Op(BuiltinOperator_CONCATENATION, {in, gathered}, {concatenated},
         BuiltinOptions_ConcatenationOptions,
         CreateConcatenationOptions(m.builder(), 1).Union());
    ASSERT_TRUE(m.Build()) << m.Reports();
    std::memcpy(m.interpreter()->tensor(in)->data.raw, bytes.data(), bytes.size());
    ASSERT_TRUE(m.Invoke()) << m.Reports();
    auto raw = [&](int tensor) {
      const TfLiteTensor* x = m.interpreter()->tensor(tensor);
      return std::string(x->data.raw_const, x->bytes);
    };
    EXPECT_EQ(raw(transposed), element(0) + element(3) + element(1) +
                                   element(4) + element(2) + element(5));
    EXPECT_EQ(raw(gathered), element(2) + element(0) + element(5) + element(3));
    EXPECT_EQ(raw(concatenated), element(0) + element(1) + element(2) +
                                     element(2) + element(0) + element(3) +
                                     element(4) + element(5) + element(5) +
                                     element(3));
  }
}

// ---------------------------------------------------------------- RESHAPE

TEST(ReshapeTest, NewShapeOption) {
  struct Case {
    std::vector<int> input_shape;
    std::vector<int> new_shape;
    std::vector<int> want;
  };
  for (const Case& c : std::vector<Case>{{{2, 3}, {3, -1}, {3, 2}},
                                         {{2, 3}, {-1}, {6}},
                                         {{1, 1}, {0}, {}},
                                         {{6}, {1, 2, 3}, {1, 2, 3}}}) {
    OpModel m;
    const int in = m.Input(TensorType_FLOAT32, c.input_shape);
    const int out = m.Output(TensorType_FLOAT32);
    m.SingleOp(BuiltinOperator_RESHAPE, BuiltinOptions_ReshapeOptions,
               CreateReshapeOptions(m.builder(),
                                    m.builder().CreateVector(c.new_shape))
                   .Union());
    ASSERT_TRUE(m.Build()) << m.Reports();
    std::vector<float> values(NumElementsOf(c.input_shape));
    for (size_t i = 0; i < values.size(); ++i) values[i] = i * 1.5f;
    m.Set(in, values);
    ASSERT_TRUE(m.Invoke()) << m.Reports();
    EXPECT_EQ(m.Shape(out), c.want);
    EXPECT_EQ(m.Get<float>(out), values);
  }
}

TEST(ReshapeTest, RefusesBadShapes) {
  struct Case {
    std::vector<int> new_shape;
    std::string report;
  };
  for (const Case& c : std::vector<Case>{
           {{-1, -1}, "RESHAPE: more than one -1 in the shape"},
           {{4, 2}, "RESHAPE: the shape holds 8 elements, the input 6"},
           {{4, -1}, "RESHAPE: cannot infer the -1 dimension of 6 elements"},
           {{-3, 2}, "RESHAPE: dimension -3 is invalid"}}) {
    OpModel m;
    m.Input(TensorType_FLOAT32, {2, 3});
    m.Output(TensorType_FLOAT32);
    m.SingleOp(BuiltinOperator_RESHAPE, BuiltinOptions_ReshapeOptions,
               CreateReshapeOptions(m.builder(),
                                    m.builder().CreateVector(c.new_shape))
                   .Union());
    EXPECT_FALSE(m.Build());
    EXPECT_THAT(m.Reports(), HasSubstr(c.report));
  }
}

TEST(ReshapeTest, ShapeFromAGraphInputIsReadAtEachInvoke) {
  OpModel m;
  const int in = m.Input(TensorType_INT32, {6});
  const int shape = m.Input(TensorType_INT32, {2});
  const int out = m.Output(TensorType_INT32);
  m.SingleOp(BuiltinOperator_RESHAPE);
  ASSERT_TRUE(m.Build()) << m.Reports();
  m.Set<int32_t>(in, {1, 2, 3, 4, 5, 6});
  m.Set<int32_t>(shape, {3, -1});
  ASSERT_TRUE(m.Invoke()) << m.Reports();
  EXPECT_THAT(m.Shape(out), ElementsAre(3, 2));
  EXPECT_THAT(m.Get<int32_t>(out), ElementsAre(1, 2, 3, 4, 5, 6));
  m.Set<int32_t>(shape, {1, 6});
  ASSERT_TRUE(m.Invoke()) << m.Reports();
  EXPECT_THAT(m.Shape(out), ElementsAre(1, 6));
  m.Set<int32_t>(shape, {4, 2});
  EXPECT_FALSE(m.Invoke());
  EXPECT_THAT(m.Reports(), HasSubstr("the shape holds 8 elements, the input 6"));
}

// ---------------------------------------------------------------- TRANSPOSE

TEST(TransposeTest, RankSixReversed) {
  OpModel m;
  const int in = m.Input(TensorType_INT32, {1, 2, 1, 2, 1, 3});
  m.Const<int32_t>(TensorType_INT32, {6}, {5, 4, 3, 2, 1, 0});
  const int out = m.Output(TensorType_INT32);
  m.SingleOp(BuiltinOperator_TRANSPOSE);
  ASSERT_TRUE(m.Build()) << m.Reports();
  m.Set<int32_t>(in, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11});
  ASSERT_TRUE(m.Invoke()) << m.Reports();
  EXPECT_THAT(m.Shape(out), ElementsAre(3, 1, 2, 1, 2, 1));
  EXPECT_THAT(m.Get<int32_t>(out),
              ElementsAre(0, 6, 3, 9, 1, 7, 4, 10, 2, 8, 5, 11));
}

TEST(TransposeTest, RefusesANonPermutation) {
  for (const std::vector<int32_t>& perm :
       std::vector<std::vector<int32_t>>{{0, 0}, {0, 2}, {1}}) {
    OpModel m;
    m.Input(TensorType_FLOAT32, {2, 3});
    m.Const<int32_t>(TensorType_INT32, {static_cast<int>(perm.size())}, perm);
    m.Output(TensorType_FLOAT32);
    m.SingleOp(BuiltinOperator_TRANSPOSE);
    EXPECT_FALSE(m.Build());
    EXPECT_THAT(m.Reports(), HasSubstr("TRANSPOSE: perm"));
  }
}

// ---------------------------------------------------------------- CONCATENATION

TEST(ConcatenationTest, NegativeAxisAndActivation) {
  OpModel m;
  const int a = m.Input(TensorType_FLOAT32, {2, 1});
  const int b = m.Input(TensorType_FLOAT32, {2, 2});
  const int out = m.Output(TensorType_FLOAT32);
  m.SingleOp(BuiltinOperator_CONCATENATION, BuiltinOptions_ConcatenationOptions,
             CreateConcatenationOptions(m.builder(), -1,
                                        ActivationFunctionType_RELU6)
                 .Union());
  ASSERT_TRUE(m.Build()) << m.Reports();
  m.Set<float>(a, {-1, 7});
  m.Set<float>(b, {2, 3, 4, 5});
  ASSERT_TRUE(m.Invoke()) << m.Reports();
  EXPECT_THAT(m.Shape(out), ElementsAre(2, 3));
  EXPECT_THAT(m.Get<float>(out), ElementsAre(0, 2, 3, 6, 4, 5));
}

TEST(ConcatenationTest, RequantizesInputsWithOtherParameters) {
  OpModel m;
  OpModel::Quantization unit{{1.0f}, {0}, 0};
  OpModel::Quantization half{{0.5f}, {128}, 0};
  const int a = m.Input(TensorType_UINT8, {1}, &unit);
  const int b = m.Input(TensorType_UINT8, {3}, &half);
  const int out = m.Output(TensorType_UINT8, {}, &unit);
  m.SingleOp(BuiltinOperator_CONCATENATION, BuiltinOptions_ConcatenationOptions,
             CreateConcatenationOptions(m.builder(), 0).Union());
  ASSERT_TRUE(m.Build()) << m.Reports();
  m.Set<uint8_t>(a, {10});
  // 130 → 1.0 → 1; 131 → 1.5 → 2 (half away from zero); 0 → -64 → 0.
  m.Set<uint8_t>(b, {130, 131, 0});
  ASSERT_TRUE(m.Invoke()) << m.Reports();
  EXPECT_THAT(m.Get<uint8_t>(out), ElementsAre(10, 1, 2, 0));
}

TEST(ConcatenationTest, RefusesShapesThatDisagree) {
  OpModel m;
  m.Input(TensorType_FLOAT32, {2, 1});
  m.Input(TensorType_FLOAT32, {3, 2});
  m.Output(TensorType_FLOAT32);
  m.SingleOp(BuiltinOperator_CONCATENATION, BuiltinOptions_ConcatenationOptions,
             CreateConcatenationOptions(m.builder(), 1).Union());
  EXPECT_FALSE(m.Build());
  EXPECT_THAT(m.Reports(),
              HasSubstr("CONCATENATION: input 1's shape disagrees with input 0's"));
}

// ---------------------------------------------------------------- SLICE

TEST(SliceTest, SizeMinusOneRunsToTheEnd) {
  OpModel m;
  const int in = m.Input(TensorType_INT32, {3, 2});
  m.Const<int32_t>(TensorType_INT32, {2}, {1, 0});
  m.Const<int64_t>(TensorType_INT64, {2}, {-1, 1});
  const int out = m.Output(TensorType_INT32);
  m.SingleOp(BuiltinOperator_SLICE);
  ASSERT_TRUE(m.Build()) << m.Reports();
  m.Set<int32_t>(in, {1, 2, 3, 4, 5, 6});
  ASSERT_TRUE(m.Invoke()) << m.Reports();
  EXPECT_THAT(m.Shape(out), ElementsAre(2, 1));
  EXPECT_THAT(m.Get<int32_t>(out), ElementsAre(3, 5));
}

TEST(SliceTest, RangePastTheDimensionFailsAtInvokeWhenKnownThen) {
  OpModel m;
  const int in = m.Input(TensorType_INT32, {3});
  const int begin = m.Input(TensorType_INT32, {1});
  m.Const<int32_t>(TensorType_INT32, {1}, {2});
  m.Output(TensorType_INT32);
  m.SingleOp(BuiltinOperator_SLICE);
  ASSERT_TRUE(m.Build()) << m.Reports();
  m.Set<int32_t>(in, {1, 2, 3});
  m.Set<int32_t>(begin, {2});
  EXPECT_FALSE(m.Invoke());
  EXPECT_THAT(m.Reports(),
              HasSubstr("SLICE: size 2 from 2 runs past dimension 0 of size 3"));
}

// ---------------------------------------------------------------- STRIDED_SLICE

struct StridedSliceCase {
  std::string name;
  std::vector<int32_t> begin, end, strides;
  int begin_mask, end_mask, ellipsis_mask, new_axis_mask, shrink_axis_mask;
  bool offset;
  std::vector<int> want_shape;
  std::vector<int32_t> want;
};

TEST(StridedSliceTest, Cases) {
  // Input [2, 3] holding 0..5.
  const std::vector<StridedSliceCase> cases = {
      {"plain", {0, 1}, {2, 3}, {1, 1}, 0, 0, 0, 0, 0, false, {2, 2}, {1, 2, 4, 5}},
      {"begin mask", {1, 1}, {2, 3}, {1, 1}, 1, 0, 0, 0, 0, false, {2, 2},
       {1, 2, 4, 5}},
      {"end mask", {0, 1}, {1, 0}, {1, 1}, 0, 2, 0, 0, 0, false, {1, 2}, {1, 2}},
      {"shrink axis", {1, 0}, {2, 3}, {1, 1}, 0, 0, 0, 0, 1, false, {3},
       {3, 4, 5}},
      {"negative strides", {-1, -1}, {-3, -4}, {-1, -1}, 0, 0, 0, 0, 0, false,
       {2, 3}, {5, 4, 3, 2, 1, 0}},
      {"masks with negative stride", {0, 0}, {0, 0}, {1, -2}, 3, 3, 0, 0, 0,
       false, {2, 2}, {2, 0, 5, 3}},
      {"offset", {0, 1}, {1, 2}, {1, 1}, 0, 0, 0, 0, 0, true, {1, 2}, {1, 2}},
      {"ellipsis", {0, 1}, {0, 3}, {1, 1}, 0, 0, 1, 0, 0, false, {2, 2},
       {1, 2, 4, 5}},
      {"new axis", {0, 0, 0}, {0, 2, 1}, {1, 1, 1}, 0, 0, 0, 1, 0, false,
       {1, 2, 1}, {0, 3}},
      {"short spec takes the rest whole", {1}, {2}, {1}, 0, 0, 0, 0, 0, false,
       {1, 3}, {3, 4, 5}},
      {"clamped", {-9, 1}, {9, 9}, {1, 1}, 0, 0, 0, 0, 0, false, {2, 2},
       {1, 2, 4, 5}},
  };
  for (const StridedSliceCase& c : cases) {
    SCOPED_TRACE(c.name);
    OpModel m;
    const int in = m.Input(TensorType_INT32, {2, 3});
    const int n = static_cast<int>(c.begin.size());
    m.Const(TensorType_INT32, {n}, c.begin);
    m.Const(TensorType_INT32, {n}, c.end);
    m.Const(TensorType_INT32, {n}, c.strides);
    const int out = m.Output(TensorType_INT32);
    m.SingleOp(BuiltinOperator_STRIDED_SLICE, BuiltinOptions_StridedSliceOptions,
               CreateStridedSliceOptions(m.builder(), c.begin_mask, c.end_mask,
                                         c.ellipsis_mask, c.new_axis_mask,
                                         c.shrink_axis_mask, c.offset)
                   .Union());
    ASSERT_TRUE(m.Build()) << m.Reports();
    m.Set<int32_t>(in, {0, 1, 2, 3, 4, 5});
    ASSERT_TRUE(m.Invoke()) << m.Reports();
    EXPECT_EQ(m.Shape(out), c.want_shape);
    EXPECT_EQ(m.Get<int32_t>(out), c.want);
  }
}

TEST(StridedSliceTest, RefusesStrideZero) {
  OpModel m;
  m.Input(TensorType_INT32, {4});
  m.Const<int32_t>(TensorType_INT32, {1}, {0});
  m.Const<int32_t>(TensorType_INT32, {1}, {4});
  m.Const<int32_t>(TensorType_INT32, {1}, {0});
  m.Output(TensorType_INT32);
  m.SingleOp(BuiltinOperator_STRIDED_SLICE);
  EXPECT_FALSE(m.Build());
  EXPECT_THAT(m.Reports(), HasSubstr("STRIDED_SLICE: stride 0 at position 0"));
}

// ---------------------------------------------------------------- shape-only movers

TEST(ExpandDimsTest, NegativeAxis) {
  OpModel m;
  const int in = m.Input(TensorType_FLOAT32, {2});
  m.Const<int32_t>(TensorType_INT32, {1}, {-1});
  const int out = m.Output(TensorType_FLOAT32);
  m.SingleOp(BuiltinOperator_EXPAND_DIMS);
  ASSERT_TRUE(m.Build()) << m.Reports();
  m.Set<float>(in, {1, 2});
  ASSERT_TRUE(m.Invoke()) << m.Reports();
  EXPECT_THAT(m.Shape(out), ElementsAre(2, 1));
  EXPECT_THAT(m.Get<float>(out), ElementsAre(1, 2));
}

TEST(SqueezeTest, WithAndWithoutListedAxes) {
  struct Case {
    std::vector<int> axes;
    std::vector<int> want;
  };
  for (const Case& c :
       std::vector<Case>{{{}, {2}}, {{-1}, {1, 2}}, {{0, 2}, {2}}}) {
    OpModel m;
    const int in = m.Input(TensorType_FLOAT32, {1, 2, 1});
    const int out = m.Output(TensorType_FLOAT32);
    m.SingleOp(BuiltinOperator_SQUEEZE, BuiltinOptions_SqueezeOptions,
               CreateSqueezeOptions(m.builder(), m.builder().CreateVector(c.axes))
                   .Union());
    ASSERT_TRUE(m.Build()) << m.Reports();
    m.Set<float>(in, {3, 4});
    ASSERT_TRUE(m.Invoke()) << m.Reports();
    EXPECT_EQ(m.Shape(out), c.want);
    EXPECT_THAT(m.Get<float>(out), ElementsAre(3, 4));
  }
  OpModel m;
  m.Input(TensorType_FLOAT32, {1, 2, 1});
  m.Output(TensorType_FLOAT32);
  m.SingleOp(BuiltinOperator_SQUEEZE, BuiltinOptions_SqueezeOptions,
             CreateSqueezeOptions(m.builder(), m.builder().CreateVector(
                                                   std::vector<int>{1}))
                 .Union());
  EXPECT_FALSE(m.Build());
  EXPECT_THAT(m.Reports(), HasSubstr("SQUEEZE: dimension 1 has size 2, not 1"));
}

TEST(PackUnpackTest, AxisMinusOne) {
  OpModel m;
  const int a = m.Input(TensorType_INT32, {2});
  const int b = m.Input(TensorType_INT32, {2});
  const int packed = m.Output(TensorType_INT32);
  const int first = m.Output(TensorType_INT32);
  const int second = m.Output(TensorType_INT32);
  m.Op(BuiltinOperator_PACK, {a, b}, {packed}, BuiltinOptions_PackOptions,
       CreatePackOptions(m.builder(), 2, -1).Union());
  m.Op(BuiltinOperator_UNPACK, {packed}, {first, second},
       BuiltinOptions_UnpackOptions,
       CreateUnpackOptions(m.builder(), 2, -1).Union());
  ASSERT_TRUE(m.Build()) << m.Reports();
  m.Set<int32_t>(a, {1, 2});
  m.Set<int32_t>(b, {3, 4});
  ASSERT_TRUE(m.Invoke()) << m.Reports();
  EXPECT_THAT(m.Shape(packed), ElementsAre(2, 2));
  EXPECT_THAT(m.Get<int32_t>(packed), ElementsAre(1, 3, 2, 4));
  EXPECT_THAT(m.Get<int32_t>(first), ElementsAre(1, 2));
  EXPECT_THAT(m.Get<int32_t>(second), ElementsAre(3, 4));
}

TEST(PackUnpackTest, RefusesInputsWhoseShapesDisagree) {
  OpModel m;
  m.Input(TensorType_INT32, {2});
  m.Input(TensorType_INT32, {3});
  m.Output(TensorType_INT32);
  m.SingleOp(BuiltinOperator_PACK, BuiltinOptions_PackOptions,
             CreatePackOptions(m.builder(), 2, 0).Union());
  EXPECT_FALSE(m.Build());
  EXPECT_THAT(m.Reports(), HasSubstr("PACK: input 1's shape disagrees"));
}

TEST(TileTest, RepeatsAlongEachDimension) {
  OpModel m;
  const int in = m.Input(TensorType_INT32, {2, 2});
  m.Const<int32_t>(TensorType_INT32, {2}, {2, 3});
  const int out = m.Output(TensorType_INT32);
  m.SingleOp(BuiltinOperator_TILE);
  ASSERT_TRUE(m.Build()) << m.Reports();
  m.Set<int32_t>(in, {1, 2, 3, 4});
  ASSERT_TRUE(m.Invoke()) << m.Reports();
  EXPECT_THAT(m.Shape(out), ElementsAre(4, 6));
  EXPECT_THAT(m.Get<int32_t>(out),
              ElementsAreArray({1, 2, 1, 2, 1, 2, 3, 4, 3, 4, 3, 4,
                                1, 2, 1, 2, 1, 2, 3, 4, 3, 4, 3, 4}));
}

TEST(TileTest, RefusesANegativeMultiple) {
  OpModel m;
  m.Input(TensorType_INT32, {2});
  m.Const<int32_t>(TensorType_INT32, {1}, {-1});
  m.Output(TensorType_INT32);
  m.SingleOp(BuiltinOperator_TILE);
  EXPECT_FALSE(m.Build());
  EXPECT_THAT(m.Reports(), HasSubstr("TILE: multiple -1 is invalid"));
}

TEST(BroadcastToTest, AddsAndWidensDimensions) {
  OpModel m;
  const int in = m.Input(TensorType_INT16, {2, 1});
  m.Const<int64_t>(TensorType_INT64, {3}, {2, 2, 3});
  const int out = m.Output(TensorType_INT16);
  m.SingleOp(BuiltinOperator_BROADCAST_TO);
  ASSERT_TRUE(m.Build()) << m.Reports();
  m.Set<int16_t>(in, {7, 8});
  ASSERT_TRUE(m.Invoke()) << m.Reports();
  EXPECT_THAT(m.Shape(out), ElementsAre(2, 2, 3));
  EXPECT_THAT(m.Get<int16_t>(out),
              ElementsAreArray({7, 7, 7, 8, 8, 8, 7, 7, 7, 8, 8, 8}));
}

}  // namespace
}  // namespace testing
}  // namespace tflite
