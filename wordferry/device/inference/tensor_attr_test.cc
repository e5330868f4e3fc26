#include "wordferry/device/inference/tensor_attr.h"

#include <string>
#include <vector>

#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "strings/ostringstream.h"
#include "util/task/status_matchers.h"
#include "wordferry/device/base/flatbuffer_util.h"
#include "wordferry/device/inference/pipeline_def_generated.h"
#include "wordferry/device/inference/pipeline_writer.h"
#include "wordferry/device/inference/target.h"
#include "wordferry/device/inference/inference_testing.h"

namespace wordferry {
namespace device {
namespace inference {
namespace {

using ::testing::EndsWith;
using ::testing::HasSubstr;
using ::util::testing::IsOkAndHolds;
using ::util::testing::StatusIs;

TEST(TensorAttrTest, CalculateOffset) {
  const TensorAttr attr(kInt16, MakeShape({2, 3, 4}));
  EXPECT_THAT(attr.CalculateOffset({1, 2, 3}), IsOkAndHolds(46));
  EXPECT_THAT(attr.CalculateOffset({1}), IsOkAndHolds(24));
  EXPECT_THAT(attr.CalculateOffset({}), IsOkAndHolds(0));
  EXPECT_THAT(attr.CalculateOffset({2}),
              StatusIs(absl::StatusCode::kInvalidArgument,
                       "Indices[0]=2 out of bounds of tensor int16 [2,3,4]"));
  EXPECT_THAT(attr.CalculateOffset({1, -1}),
              StatusIs(absl::StatusCode::kInvalidArgument,
                       "Indices[1]=-1 out of bounds of tensor int16 [2,3,4]"));
  EXPECT_THAT(attr.CalculateOffset({-1}),
              StatusIs(absl::StatusCode::kInvalidArgument,
                       "Indices[0]=-1 out of bounds of tensor int16 [2,3,4]"));
  EXPECT_THAT(attr.CalculateOffset({1, 2, 3, 0}),
              StatusIs(absl::StatusCode::kInvalidArgument,
                       "Indices [1,2,3,0] out of bounds of the rank of tensor "
                       "int16 [2,3,4]"));
  EXPECT_THAT(TensorAttr(kFloat32, Shape()).CalculateOffset({0}),
              StatusIs(absl::StatusCode::kInvalidArgument));
}

TEST(TensorAttrTest, Views) {
  const TensorAttr int32_attr(kInt32, MakeShape({2, 6}));
  EXPECT_OK(int32_attr.AsBitcast(kFloat32, {}));
  EXPECT_THAT(int32_attr.AsBitcast(kInt16, {}),
              StatusIs(absl::StatusCode::kInvalidArgument,
                       "Bitcasting from int32 to int16 would change element "
                       "size (4->2)"));
  auto cast = int32_attr.AsCast(kUint8, {3, 0.25});
  ASSERT_OK(cast);
  EXPECT_EQ(cast->DebugStringShort(), "uint8 [2,6]");
  EXPECT_OK(int32_attr.AsReshape(MakeShape({3, 4})));
  EXPECT_THAT(int32_attr.AsReshape(MakeShape({5})),
              StatusIs(absl::StatusCode::kInvalidArgument,
                       "Reshaping from [2,6] to [5] changes buffer size"));
  EXPECT_OK(TensorAttr(kInt32, MakeShape({2, -1}))
                .AsReshape(MakeShape({3, -1})));
  EXPECT_FALSE(TensorAttr(kInt32, MakeShape({1, -1})).is_shape_complete());
  EXPECT_TRUE(TensorAttr(kInt32, Shape()).is_shape_complete());
}

TEST(TensorAttrTest, EqualityAndCompatibility) {
  EXPECT_FALSE(TensorAttr::Equal(TensorAttr(kUint8, MakeShape({1, 2})),
                                 TensorAttr(kUint8, MakeShape({1, 2, 1}))));
  EXPECT_TRUE(TensorAttr::Equal(TensorAttr(kUint8, MakeShape({1}), {1, 0.5}),
                                TensorAttr(kUint8, MakeShape({1}),
                                           {1, 0.5 + 1e-8})));
  EXPECT_OK(CheckTensorCompatibility(TensorAttr(kUint8, MakeShape({4})),
                                     TensorAttr(kUint8, MakeShape({2, 2}))));
  EXPECT_THAT(CheckTensorCompatibility(TensorAttr(kUint8, MakeShape({4})),
                                       TensorAttr(kInt32, MakeShape({4}))),
              StatusIs(absl::StatusCode::kInvalidArgument,
                       "Tensors differ in data type; uint8 [4] != int32 [4]"));
  EXPECT_THAT(
      CheckTensorCompatibility(TensorAttr(kUint8, MakeShape({4}), {0, 1}),
                               TensorAttr(kUint8, MakeShape({4}))),
      StatusIs(absl::StatusCode::kInvalidArgument,
               "Tensors differ in quantization mode; uint8 [4] != uint8 [4]"));
  EXPECT_THAT(
      CheckTensorCompatibility(TensorAttr(kUint8, MakeShape({4}), {0, 1}),
                               TensorAttr(kUint8, MakeShape({4}), {1, 1})),
      StatusIs(absl::StatusCode::kInvalidArgument,
               "Tensors differ in quantization parameters; uint8 [4] "
               "(zero=0, scale=1) != uint8 [4] (zero=1, scale=1)"));
}

TEST(TensorAttrTest, DebugJson) {
  std::string json;
  VANTRx_strings::OStringStream out(&json);
  TensorAttr(kFloat32, MakeShape({1, 4})).SerializeDebugJson(&out);
  EXPECT_EQ(json, "{\"dataType\": \"float32\", \"shape\": [1,4]}");
  json.clear();
  TensorAttr(kUint8, MakeShape({2}), {128, 0.5}).SerializeDebugJson(&out);
  EXPECT_EQ(json,
            "{\"dataType\": \"uint8\", \"shape\": [2], \"qparams\": "
            "{\"zeroPoint\": 128, \"scale\": 0.5}}");
}

// The attributes of input 0 of a one-variant pipeline.
class TensorAttrDefTest : public ::testing::Test {
 protected:
  const TensorAttrDef* Write(testing::TensorAttrSpec attr) {
    testing::EdgeSpec edge;
    edge.name = "x";
    edge.attr = attr;
    testing::VariantSpec variant;
    variant.inputs = {edge};
    testing::ExecutableSpec executable;
    executable.variants = {variant};
    bytes_ = testing::WritePipelineToString({"p", {executable}});
    auto file = FlatBufferFile<PipelineDef>::WrapBuffer(
        "WFPE", absl::MakeConstSpan(
                    reinterpret_cast<const unsigned char*>(bytes_.data()),
                    bytes_.size()));
    EXPECT_OK(file);
    file_ = *std::move(file);
    return file_->root()->executables()->Get(0)->variants()->Get(0)
        ->inputs()->Get(0)->attr();
  }

  std::string bytes_;
  std::unique_ptr<FlatBufferFile<PipelineDef>> file_;
};

TEST_F(TensorAttrDefTest, ReadsFieldsAndDefaults) {
  auto attr = TensorAttr::FromDef(
      *Write({3, std::vector<int32_t>{1, -1, 4}, testing::QuantizationSpec{5, 0.25}}));
  ASSERT_OK(attr);
  EXPECT_EQ(attr->DebugStringShort(), "uint8 [1,-1,4]");
  EXPECT_EQ(attr->qparams.zero_point, 5);
  EXPECT_EQ(attr->qparams.scale, 0.25);

  auto scalar = TensorAttr::FromDef(*Write({8, {}, {}}));
  ASSERT_OK(scalar);
  EXPECT_EQ(scalar->shape.rank(), 0);
  EXPECT_EQ(scalar->qparams.scale, 0.0);
  EXPECT_EQ(scalar->qparams.zero_point, 0);
}

TEST_F(TensorAttrDefTest, RefusesWhatTheDeviceLayerCannotHold) {
  EXPECT_THAT(
      TensorAttr::FromDef(*Write({8, std::vector<int32_t>(7, 1), {}})),
      StatusIs(absl::StatusCode::kInvalidArgument, HasSubstr("7")));
  EXPECT_THAT(TensorAttr::FromDef(*Write({8, std::vector<int32_t>{1, -2}, {}})),
              StatusIs(absl::StatusCode::kInvalidArgument, EndsWith("-2")));
  EXPECT_THAT(TensorAttr::FromDef(*Write({2, {}, {}})),
              StatusIs(absl::StatusCode::kInvalidArgument, EndsWith(" 2")));
  EXPECT_THAT(TensorAttr::FromDef(*Write({9, {}, {}})),
              StatusIs(absl::StatusCode::kInvalidArgument, EndsWith(" 9")));
}

TEST(TargetTest, TextForms) {
  auto target = Target::FromString("tflite::a:float");
  ASSERT_OK(target);
  EXPECT_EQ(target->device_type, "tflite");
  EXPECT_EQ(target->device_arch, "a");
  EXPECT_EQ(target->inference_type, kFloat);
  EXPECT_THAT(Target::FromString("tflite:float"),
              StatusIs(absl::StatusCode::kInvalidArgument,
                       "Target not valid; expect device_type:device_arch:"
                       "inference_type, got 'tflite:float'"));
  EXPECT_THAT(Target::FromString("tflite:a:Float"),
              StatusIs(absl::StatusCode::kInvalidArgument,
                       "Invalid inference type 'Float'; expected "
                       "fixed|float|mixed"));
  auto fixed = Target::FromString("tflite:a:quint8");
  ASSERT_OK(fixed);
  EXPECT_EQ(fixed->ToString(), "tflite:a:fixed");
  EXPECT_STREQ(InferenceTypeString(static_cast<InferenceType>(4)), "unknown");
  EXPECT_THAT(ParseInferenceType("float16"), IsOkAndHolds(kFloat16));
}

TEST(TargetTest, FromDef) {
  flatbuffers::FlatBufferBuilder builder;
  builder.Finish(TargetDefBuilder(builder).Finish());
  const TargetDef* empty =
      flatbuffers::GetRoot<TargetDef>(builder.GetBufferPointer());
  auto target = Target::FromDef(empty);
  ASSERT_OK(target);
  EXPECT_EQ(target->ToString(), "::float");
  EXPECT_TRUE(Target::Equal(*target, empty));
  EXPECT_FALSE(Target::Equal(*target, static_cast<const TargetDef*>(nullptr)));
  EXPECT_THAT(Target::FromDef(nullptr),
              StatusIs(absl::StatusCode::kInvalidArgument,
                       "No target specified"));

  flatbuffers::FlatBufferBuilder full;
  full.Finish(CreateTargetDefDirect(full, "tflite", "a", 1));
  const TargetDef* def = flatbuffers::GetRoot<TargetDef>(full.GetBufferPointer());
  auto read = Target::FromDef(def);
  ASSERT_OK(read);
  EXPECT_EQ(read->ToString(), "tflite:a:fixed");
  EXPECT_TRUE(Target::Equal(*read, *Target::FromString("tflite:a:quint")));
  EXPECT_FALSE(Target::Equal(*target, def));
}

}  // namespace
}  // namespace inference
}  // namespace device
}  // namespace wordferry
