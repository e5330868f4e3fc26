#include "wordferry/device/ops/random_uniform.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "platform/tflite/interpreter.h"
#include "platform/tflite/interpreter_builder.h"
#include "platform/tflite/model.h"
#include "platform/tflite/op_resolver.h"
#include "platform/tflite/writer/model_writer.h"

namespace wordferry {
namespace ops {
namespace {

using ::testing::Contains;
using ::testing::Each;
using ::testing::ElementsAre;
using ::testing::Ge;
using ::testing::Lt;

class Reporter : public tflite::ErrorReporter {
 public:
  int Report(const char* format, va_list args) override {
    char line[512];
    vsnprintf(line, sizeof(line), format, args);
    reports.push_back(line);
    return 0;
  }
  std::vector<std::string> reports;
};

struct OutputSpec {
  tflite::TensorType type = tflite::TensorType_FLOAT32;
  float scale = 0;
  int64_t zero_point = 0;
};

// One RandomUniform node over a constant shape input.
class RandomUniformModel {
 public:
  template <typename T>
  RandomUniformModel(tflite::TensorType shape_type, std::vector<int> shape_dims,
                     std::vector<T> shape_values, OutputSpec output = {}) {
    tflite::ModelWriter writer;
    const int shape = writer.AddTensor(shape_type, shape_dims, "shape",
                                       tflite::ModelWriter::Bytes(shape_values));
    tflite::ModelWriter::Quantization quantization;
    quantization.scale = {output.scale};
    quantization.zero_point = {output.zero_point};
    const int out = writer.AddTensor(
        output.type, {}, "out", "",
        output.scale != 0 ? &quantization : nullptr);
    writer.AddCustomOperator("RandomUniform", {shape}, {out});
    writer.SetOutputs({out});
    bytes_ = writer.Finish();
    output_index_ = out;
    resolver_.AddCustom("RandomUniform", Register_RANDOM_UNIFORM(), 1);
  }

  // Builds and allocates (runs prepare); false on failure.
  bool Build() {
    model_ = tflite::FlatBufferModel::BuildFromBuffer(bytes_.data(),
                                                      bytes_.size(), &reporter_);
    if (model_ == nullptr) return false;
    if (tflite::InterpreterBuilder(*model_, resolver_)(&interpreter_) !=
        kTfLiteOk) {
      return false;
    }
    return interpreter_->AllocateTensors() == kTfLiteOk;
  }
  bool Invoke() { return interpreter_->Invoke() == kTfLiteOk; }
  TfLiteTensor* output() { return interpreter_->tensor(output_index_); }
  template <typename T>
  std::vector<T> Values() {
    const T* data = reinterpret_cast<const T*>(output()->data.raw);
    return std::vector<T>(data, data + output()->bytes / sizeof(T));
  }
  const std::vector<std::string>& reports() const { return reporter_.reports; }

 private:
  std::string bytes_;
  int output_index_;
  Reporter reporter_;
  tflite::MutableOpResolver resolver_;
  std::unique_ptr<tflite::FlatBufferModel> model_;
  std::unique_ptr<tflite::Interpreter> interpreter_;
};

TEST(RandomUniformTest, FloatOutputTakesTheShapeAndRepeatsAfterPrepare) {
  RandomUniformModel model(tflite::TensorType_INT32, {2},
                           std::vector<int32_t>{2, 3});
  ASSERT_TRUE(model.Build()) << ::testing::PrintToString(model.reports());
  ASSERT_TRUE(model.Invoke());
  const TfLiteIntArray* dims = model.output()->dims;
  ASSERT_EQ(dims->size, 2);
  EXPECT_EQ(dims->data[0], 2);
  EXPECT_EQ(dims->data[1], 3);
  const std::vector<float> first = model.Values<float>();
  ASSERT_EQ(first.size(), 6u);
  EXPECT_THAT(first, Each(Ge(0.0f)));
  EXPECT_THAT(first, Each(Lt(1.0f)));
  // The values are the seeded rand() sequence scaled by 2^-31.
  srand(0xdeadbeef);
  EXPECT_EQ(first[0], static_cast<float>(rand()) / 2147483648.0f);

  // Without a prepare the sequence goes on; a prepare restarts it.
  ASSERT_TRUE(model.Invoke());
  EXPECT_NE(model.Values<float>(), first);
  RandomUniformModel again(tflite::TensorType_INT32, {2},
                           std::vector<int32_t>{2, 3});
  ASSERT_TRUE(again.Build());
  ASSERT_TRUE(again.Invoke());
  EXPECT_EQ(again.Values<float>(), first);
}

TEST(RandomUniformTest, Uint8OutputStaysInItsQuantisedRange) {
  struct Case {
    float scale;
    std::set<uint8_t> allowed;
  };
  std::set<uint8_t> up_to_254;
  for (int v = 0; v <= 254; ++v) up_to_254.insert(static_cast<uint8_t>(v));
  std::set<uint8_t> up_to_253 = up_to_254;
  up_to_253.erase(254);
  for (const Case& c : {Case{0.5f, {0, 1}}, Case{0.00390625f, up_to_254},
                        Case{1.0f / 255.0f, up_to_253}}) {
    RandomUniformModel model(tflite::TensorType_INT32, {1},
                             std::vector<int32_t>{4000},
                             {tflite::TensorType_UINT8, c.scale, 0});
    ASSERT_TRUE(model.Build()) << ::testing::PrintToString(model.reports());
    ASSERT_TRUE(model.Invoke());
    std::set<uint8_t> seen;
    for (uint8_t v : model.Values<uint8_t>()) seen.insert(v);
    for (uint8_t v : seen) EXPECT_TRUE(c.allowed.count(v)) << int{v};
    EXPECT_GE(seen.size(), std::min<size_t>(c.allowed.size(), 2)) << c.scale;
  }
}

TEST(RandomUniformTest, PrepareRefusesBadTensorsWithPinnedReports) {
  struct Case {
    const char* what;
    RandomUniformModel model;
    std::string report;
  };
  Case cases[] = {
      {"int64 shape",
       RandomUniformModel(tflite::TensorType_INT64, {2},
                          std::vector<int64_t>{2, 3}),
       "wordferry/device/ops/random_uniform:42 input->type != kTfLiteInt32 "
       "(4 != 2)"},
      {"2-d shape",
       RandomUniformModel(tflite::TensorType_INT32, {1, 2},
                          std::vector<int32_t>{2, 3}),
       "wordferry/device/ops/random_uniform:43 NumDimensions(input) != 1 "
       "(2 != 1)"},
      {"int32 output",
       RandomUniformModel(tflite::TensorType_INT32, {2},
                          std::vector<int32_t>{2, 3},
                          {tflite::TensorType_INT32}),
       "wordferry/device/ops/random_uniform:45 output->type == kTfLiteFloat32 "
       "|| output->type == kTfLiteUInt8 was not true."},
      {"negative dimension",
       RandomUniformModel(tflite::TensorType_INT32, {2},
                          std::vector<int32_t>{2, -1}),
       "dim >= 0 was not true."},
      {"overflowing count",
       RandomUniformModel(tflite::TensorType_INT32, {4},
                          std::vector<int32_t>{1 << 30, 1 << 30, 1 << 30, 8}),
       "was not true."},
      {"wrapping zero point",
       RandomUniformModel(tflite::TensorType_INT32, {1},
                          std::vector<int32_t>{3},
                          {tflite::TensorType_UINT8, 0.5f, 300}),
       "output->params.zero_point <= 255 was not true."},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_FALSE(c.model.Build());
    EXPECT_THAT(c.model.reports(), Contains(::testing::HasSubstr(c.report)));
  }
}

}  // namespace
}  // namespace ops
}  // namespace wordferry
