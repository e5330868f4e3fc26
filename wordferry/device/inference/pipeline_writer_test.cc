#include "wordferry/device/inference/pipeline_writer.h"

#include <cstdint>
#include <string>
#include <vector>

#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "util/task/status_matchers.h"
#include "wordferry/device/base/flatbuffer_util.h"
#include "wordferry/device/inference/pipeline_def_generated.h"

namespace wordferry {
namespace device {
namespace inference {
namespace testing {
namespace {

using ::testing::ElementsAre;

template <typename T>
std::vector<T> ToVector(const flatbuffers::Vector<T>* vector) {
  return std::vector<T>(vector->begin(), vector->end());
}

VariantSpec StrideVariant(int stride) {
  VariantSpec variant;
  variant.dispatch_stride = stride;
  EdgeSpec x;
  x.name = "x";
  x.attr = TensorAttrSpec{3, std::vector<int32_t>{stride, 4},
                          QuantizationSpec{128, 0.5}};
  x.dispatch_stride_axis = 0;
  x.graph_node_name = "serving_x";
  x.graph_io_index = 1;
  EdgeSpec s_in;
  s_in.name = "s";
  s_in.attr = TensorAttrSpec{8, std::vector<int32_t>{1, 16}, {}};
  s_in.graph_io_index = 0;
  EdgeSpec s_out = s_in;
  variant.inputs = {s_in, x};
  variant.outputs = {s_out};
  variant.state_edges = {StateEdgeSpec{"s", "s"}};
  variant.blob = BlobSpec{"tflite_flatbuffer", {5, 6, 7}};
  BufferRefSpec ref;
  ref.buffer_index = 1;
  ref.tensor_index = 7;
  variant.buffer_refs = {ref};
  return variant;
}

PipelineSpec TwoExecutablePipeline() {
  ExecutableSpec float_exe;
  float_exe.name = "float";
  float_exe.target = TargetSpec{"tflite", "", 0};
  float_exe.variants = {StrideVariant(1), StrideVariant(2)};
  float_exe.buffer_data = {{1, 2, 3}, {9, 8, 7, 6, 5}};
  ExecutableSpec fixed_exe;
  fixed_exe.name = "fixed";
  fixed_exe.target = TargetSpec{"test", "a", 1};
  fixed_exe.variants = {StrideVariant(1)};
  return PipelineSpec{"decoder_step", {float_exe, fixed_exe}};
}

bool Aligned16(const void* base, const void* data) {
  return (static_cast<const uint8_t*>(data) -
          static_cast<const uint8_t*>(base)) % 16 == 0;
}

TEST(PipelineWriterTest, RoundTripsEveryField) {
  flatbuffers::DetachedBuffer buffer = WritePipeline(TwoExecutablePipeline());
  EXPECT_TRUE(flatbuffers::BufferHasIdentifier(buffer.data(), "WFPE"));
  auto file = FlatBufferFile<PipelineDef>::WrapBuffer(
      "WFPE", absl::MakeConstSpan(buffer.data(), buffer.size()));
  ASSERT_OK(file);
  const PipelineDef* pipeline = (*file)->root();
  EXPECT_EQ(pipeline->name()->str(), "decoder_step");
  ASSERT_EQ(pipeline->executables()->size(), 2);

  const ExecutableDef* float_exe = pipeline->executables()->Get(0);
  const ExecutableDef* fixed_exe = pipeline->executables()->Get(1);
  EXPECT_EQ(float_exe->name()->str(), "float");
  EXPECT_EQ(fixed_exe->name()->str(), "fixed");
  EXPECT_EQ(float_exe->target()->device_type()->str(), "tflite");
  EXPECT_EQ(float_exe->target()->device_arch()->str(), "");
  EXPECT_EQ(float_exe->target()->inference_type(), 0);
  EXPECT_EQ(fixed_exe->target()->device_type()->str(), "test");
  EXPECT_EQ(fixed_exe->target()->device_arch()->str(), "a");
  EXPECT_EQ(fixed_exe->target()->inference_type(), 1);
  EXPECT_EQ(fixed_exe->buffer_data(), nullptr);

  ASSERT_EQ(float_exe->variants()->size(), 2);
  for (int i = 0; i < 2; ++i) {
    const ExecutableVariantDef* variant = float_exe->variants()->Get(i);
    EXPECT_EQ(variant->dispatch_stride(), i + 1);
    ASSERT_EQ(variant->inputs()->size(), 2);
    const ExecutableEdgeDef* s = variant->inputs()->Get(0);
    const ExecutableEdgeDef* x = variant->inputs()->Get(1);
    EXPECT_EQ(s->name()->str(), "s");
    EXPECT_EQ(s->dispatch_stride_axis(), -1);
    EXPECT_EQ(s->graph_io_index(), 0);
    EXPECT_EQ(s->attr()->quantization(), nullptr);
    EXPECT_EQ(x->name()->str(), "x");
    EXPECT_EQ(x->dispatch_stride_axis(), 0);
    EXPECT_EQ(x->graph_io_index(), 1);
    EXPECT_EQ(x->graph_node_name()->str(), "serving_x");
    EXPECT_EQ(x->attr()->data_type(), 3);
    EXPECT_THAT(ToVector(x->attr()->shape()), ElementsAre(i + 1, 4));
    EXPECT_EQ(x->attr()->quantization()->zero_point(), 128);
    EXPECT_EQ(x->attr()->quantization()->scale(), 0.5);
    ASSERT_EQ(variant->outputs()->size(), 1);
    EXPECT_EQ(variant->outputs()->Get(0)->name()->str(), "s");
    EXPECT_THAT(ToVector(variant->outputs()->Get(0)->attr()->shape()),
                ElementsAre(1, 16));
    ASSERT_EQ(variant->state_edges()->size(), 1);
    EXPECT_EQ(variant->state_edges()->Get(0)->input()->str(), "s");
    EXPECT_EQ(variant->state_edges()->Get(0)->output()->str(), "s");
    EXPECT_EQ(variant->blob()->format()->str(), "tflite_flatbuffer");
    EXPECT_THAT(ToVector(variant->blob()->data()), ElementsAre(5, 6, 7));
    EXPECT_TRUE(Aligned16(buffer.data(), variant->blob()->data()->data()));
    ASSERT_EQ(variant->buffer_refs()->size(), 1);
    EXPECT_EQ(variant->buffer_refs()->Get(0)->buffer_index(), 1);
    EXPECT_EQ(variant->buffer_refs()->Get(0)->tensor_index(), 7);
  }
  ASSERT_EQ(float_exe->buffer_data()->size(), 2);
  EXPECT_THAT(ToVector(float_exe->buffer_data()->Get(0)->data()),
              ElementsAre(1, 2, 3));
  EXPECT_THAT(ToVector(float_exe->buffer_data()->Get(1)->data()),
              ElementsAre(9, 8, 7, 6, 5));
  for (const ExecutableBufferDataDef* data : *float_exe->buffer_data()) {
    EXPECT_TRUE(Aligned16(buffer.data(), data->data()->data()));
  }
}

}  // namespace
}  // namespace testing
}  // namespace inference
}  // namespace device
}  // namespace wordferry
