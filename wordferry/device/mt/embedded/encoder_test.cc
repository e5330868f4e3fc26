#include "wordferry/device/mt/embedded/encoder.h"

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "absl/strings/str_cat.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "util/task/status_macros.h"
#include "util/task/status_matchers.h"
#include "wordferry/device/inference/device_driver.h"
#include "wordferry/device/inference/pipeline_writer.h"
#include "wordferry/device/inference/scheduler.h"
#include "wordferry/device/inference/tensor.h"
#include "wordferry/device/inference/test_driver.h"
#include "wordferry/device/mt/embedded/string_file_handle.h"

namespace wordferry {
namespace device {
namespace mt {
namespace embedded {
namespace {

namespace pipeline = ::wordferry::device::inference::testing;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::util::testing::StatusIs;
using inference::BufferBinding;

// Pipelines of these tests run on a test driver whose kernels log what
// they read.
constexpr char kDeviceType[] = "embedded_encoder_test";
constexpr int kB = 2;
constexpr int kT = 5;
constexpr int kD = 2;

std::vector<std::string>& Log() {
  static auto* log = new std::vector<std::string>();
  return *log;
}

std::map<std::string, pipeline::TestKernel>& Kernels() {
  static auto* kernels = new std::map<std::string, pipeline::TestKernel>();
  return *kernels;
}

void RegisterDriver() {
  static const bool registered = [] {
    return inference::DeviceDriverRegistry::Get()
        ->Register(kDeviceType,
                   []() -> absl::StatusOr<
                            std::unique_ptr<inference::DeviceDriver>> {
                     pipeline::TestDriverOptions options;
                     options.name = kDeviceType;
                     auto driver =
                         std::make_unique<pipeline::TestDriver>(options);
                     for (const auto& [name, kernel] : Kernels()) {
                       driver->RegisterKernel(name, 0, kernel);
                     }
                     return driver;
                   })
        .ok();
  }();
  ASSERT_TRUE(registered);
}

std::vector<float> Floats(const BufferBinding& binding) {
  std::vector<float> values(binding.buffer->byte_length() / sizeof(float));
  EXPECT_OK(binding.buffer->ReadData(0, values.data(),
                                     values.size() * sizeof(float)));
  return values;
}

// Every id becomes a row of D copies of it.
absl::Status EmbedKernel(absl::Span<const BufferBinding> inputs,
                         absl::Span<const BufferBinding> outputs) {
  std::vector<int32_t> ids(kB);
  RETURN_IF_ERROR(inputs[0].buffer->ReadData(0, ids.data(), kB * 4));
  std::vector<float> out;
  for (int32_t id : ids) out.insert(out.end(), kD, static_cast<float>(id));
  Log().push_back("embed");
  return outputs[0].buffer->WriteData(0, out.data(), out.size() * 4);
}

struct Layer {
  std::string name;
  int width = kD;  // W: D for layer 0, 2D above
  bool bak = true;
  bool padding_fwd = false;
  bool padding_bak = false;
  bool input_residual = false;
  int residual_width = kD;
  bool output_residual = false;
  // Also log the first value of the upper half of the forward input row
  // (the layer below's backward output).
  bool log_upper = false;
};

// Outputs take the first D values of each input row; the log names the
// layer and the first values it read.
pipeline::TestKernel LayerKernel(const Layer& layer) {
  return [layer](absl::Span<const BufferBinding> inputs,
                 absl::Span<const BufferBinding> outputs) -> absl::Status {
    std::string entry = layer.name;
    size_t input = 0;
    size_t output = 0;
    const std::vector<float> fwd = Floats(inputs[input++]);
    absl::StrAppend(&entry, " fwd=", fwd[0]);
    std::vector<float> bak;
    if (layer.bak) {
      bak = Floats(inputs[input++]);
      absl::StrAppend(&entry, " bak=", bak[0]);
    }
    if (layer.log_upper) absl::StrAppend(&entry, " up=", fwd[kD]);
    if (layer.input_residual) {
      absl::StrAppend(&entry, " res=", Floats(inputs[input++])[0]);
      absl::StrAppend(&entry, "/", Floats(inputs[input++])[0]);
    }
    if (layer.padding_fwd) {
      absl::StrAppend(&entry, " pad=", Floats(inputs[input++])[1]);
    }
    if (layer.padding_bak) {
      absl::StrAppend(&entry, "/", Floats(inputs[input++])[1]);
    }
    Log().push_back(entry);
    auto first_values = [&layer](const std::vector<float>& rows) {
      std::vector<float> out;
      for (int b = 0; b < kB; ++b) {
        out.insert(out.end(), rows.begin() + b * layer.width,
                   rows.begin() + b * layer.width + kD);
      }
      return out;
    };
    std::vector<float> out = first_values(fwd);
    RETURN_IF_ERROR(outputs[output++].buffer->WriteData(0, out.data(),
                                                        out.size() * 4));
    if (layer.bak) {
      out = first_values(bak);
      RETURN_IF_ERROR(outputs[output++].buffer->WriteData(0, out.data(),
                                                          out.size() * 4));
    }
    if (layer.output_residual) {
      out = first_values(fwd);
      RETURN_IF_ERROR(outputs[output++].buffer->WriteData(0, out.data(),
                                                          out.size() * 4));
      out = first_values(bak);
      RETURN_IF_ERROR(outputs[output++].buffer->WriteData(0, out.data(),
                                                          out.size() * 4));
    }
    return absl::OkStatus();
  };
}

pipeline::EdgeSpec Edge(const std::string& name, uint8_t type,
                        std::vector<int32_t> shape) {
  pipeline::EdgeSpec edge;
  edge.name = name;
  edge.attr = pipeline::TensorAttrSpec{type, std::move(shape), {}};
  edge.graph_node_name = name;
  return edge;
}

std::string PipelineFile(const std::string& name,
                         std::vector<pipeline::EdgeSpec> inputs,
                         std::vector<pipeline::EdgeSpec> outputs) {
  pipeline::VariantSpec variant;
  variant.inputs = std::move(inputs);
  variant.outputs = std::move(outputs);
  pipeline::ExecutableSpec executable;
  executable.name = name;
  executable.target = pipeline::TargetSpec{kDeviceType, "", 0};
  executable.variants.push_back(std::move(variant));
  pipeline::PipelineSpec spec;
  spec.name = name;
  spec.executables.push_back(std::move(executable));
  return pipeline::WritePipelineToString(spec);
}

std::string LayerFile(const Layer& layer) {
  const uint8_t f32 = inference::kFloat32;
  std::vector<pipeline::EdgeSpec> inputs = {
      Edge("input_fwd", f32, {1, kB, layer.width})};
  std::vector<pipeline::EdgeSpec> outputs = {
      Edge("output_fwd", f32, {1, kB, kD})};
  if (layer.bak) {
    inputs.push_back(Edge("input_bak", f32, {1, kB, layer.width}));
    outputs.push_back(Edge("output_bak", f32, {1, kB, kD}));
  }
  if (layer.input_residual) {
    inputs.push_back(
        Edge("input_residual_fwd", f32, {1, kB, layer.residual_width}));
    inputs.push_back(
        Edge("input_residual_bak", f32, {1, kB, layer.residual_width}));
  }
  if (layer.padding_fwd) inputs.push_back(Edge("padding_fwd", f32, {kB}));
  if (layer.padding_bak) inputs.push_back(Edge("padding_bak", f32, {kB}));
  if (layer.output_residual) {
    outputs.push_back(Edge("output_residual_fwd", f32, {1, kB, kD}));
    outputs.push_back(Edge("output_residual_bak", f32, {1, kB, kD}));
  }
  return PipelineFile(layer.name, std::move(inputs), std::move(outputs));
}

class EncoderTest : public ::testing::Test {
 protected:
  void SetUp() override { Log().clear(); }

  // The layers in the order given; their names decide the run order.
  absl::StatusOr<std::unique_ptr<Encoder>> Create(
      const std::vector<Layer>& layers, int num_layers) {
    Kernels()["encoder_embed_ids_0"] = EmbedKernel;
    TranslationModelSpec spec;
    TranslationModelParams* params = spec.mutable_model_params();
    params->set_max_batch_size(kB);
    params->set_max_sequence_length(kT);
    params->mutable_encoder_params()->set_num_layers(num_layers);
    ModelFileMap files;
    auto add = [&](const std::string& name, std::string bytes) {
      inference::PipelineRef* ref = spec.add_pipeline_refs();
      ref->set_name(name);
      ref->set_file(name + ".wfp");
      files[name + ".wfp"] = StringFileHandle::Create(std::move(bytes));
    };
    add("encoder_embed_ids_0",
        PipelineFile("encoder_embed_ids_0",
                     {Edge("input", inference::kInt32, {1, kB})},
                     {Edge("output", inference::kFloat32, {1, kB, kD})}));
    for (const Layer& layer : layers) {
      Kernels()[layer.name] = LayerKernel(layer);
      add(layer.name, LayerFile(layer));
    }
    RegisterDriver();
    return Encoder::Create(std::make_shared<inference::Scheduler>(), spec,
                           files);
  }

  static Batch ThreeLongBatch() {
    Batch batch(kT, kB, /*reverse=*/false, /*time_major=*/true);
    EXPECT_TRUE(batch.AddSequence({"a", "b", "c"}, {3, 4, 5}));
    EXPECT_TRUE(batch.AddSequence({"d", "e"}, {6, 7}));
    return batch;
  }
};

TEST_F(EncoderTest, RunsTheLongestLengthAndZeroesTheRest) {
  Layer top{"encoder_swizzled_birnn_10", 2 * kD};
  top.log_upper = true;
  auto encoder = Create({{"encoder_swizzled_birnn_1", kD},
                         top,
                         {"encoder_swizzled_birnn_2", 2 * kD}},
                        /*num_layers=*/1);
  ASSERT_OK(encoder.status());
  EncodedBatch encoded;
  ASSERT_OK((*encoder)->Run(ThreeLongBatch(), &encoded));
  // Backward step 0 reads row max_length - 1 = 2; layer 2 is not run. The
  // backward output of a step lands in the row it read.
  EXPECT_THAT(Log(), ElementsAre("embed", "embed", "embed",
                                 "encoder_swizzled_birnn_1 fwd=3 bak=5",
                                 "encoder_swizzled_birnn_1 fwd=4 bak=4",
                                 "encoder_swizzled_birnn_1 fwd=5 bak=3",
                                 "encoder_swizzled_birnn_10 fwd=3 bak=5 up=3",
                                 "encoder_swizzled_birnn_10 fwd=4 bak=4 up=4",
                                 "encoder_swizzled_birnn_10 fwd=5 bak=3 up=5"));
  ASSERT_NE(encoded.encodings, nullptr);
  std::vector<float> values;
  ASSERT_OK(encoded.encodings->ReadDequantized(&values, 0));
  EXPECT_THAT(values, ElementsAre(3, 3, 6, 6,   // row 0
                                  4, 4, 7, 7,   // row 1
                                  5, 5, 0, 0,   // row 2: slot 1 is padding
                                  0, 0, 0, 0,   // rows 3 and 4 never ran
                                  0, 0, 0, 0));
}

TEST_F(EncoderTest, LayersRunInByteWiseNameOrder) {
  auto encoder = Create({{"encoder_swizzled_birnn_2", 2 * kD, false},
                         {"encoder_swizzled_birnn_1", kD, false},
                         {"encoder_swizzled_birnn_10", 2 * kD, false}},
                        /*num_layers=*/2);
  ASSERT_OK(encoder.status());
  Batch batch(kT, kB, false, true);
  ASSERT_TRUE(batch.AddSequence({"a"}, {3}));
  EncodedBatch encoded;
  ASSERT_OK((*encoder)->Run(batch, &encoded));
  EXPECT_THAT(Log(), ElementsAre("embed", "encoder_swizzled_birnn_1 fwd=3",
                                 "encoder_swizzled_birnn_10 fwd=3",
                                 "encoder_swizzled_birnn_2 fwd=3"));
}

TEST_F(EncoderTest, PaddingRowsGoToBothDirections) {
  Layer layer{"encoder_swizzled_birnn_0", kD};
  layer.padding_fwd = true;
  layer.padding_bak = true;
  auto encoder = Create({layer}, 0);
  ASSERT_OK(encoder.status());
  EncodedBatch encoded;
  ASSERT_OK((*encoder)->Run(ThreeLongBatch(), &encoded));
  // Slot 1 (length 2) is padding at row 2 only.
  EXPECT_THAT(Log(), ElementsAre("embed", "embed", "embed",
                                 "encoder_swizzled_birnn_0 fwd=3 bak=5 pad=0/1",
                                 "encoder_swizzled_birnn_0 fwd=4 bak=4 pad=0/0",
                                 "encoder_swizzled_birnn_0 fwd=5 bak=3 pad=1/0"));
}

TEST_F(EncoderTest, ResidualsComeFromTheLayerBelow) {
  Layer layer0{"encoder_swizzled_birnn_0", kD};
  layer0.output_residual = true;
  Layer layer1{"encoder_swizzled_birnn_1", 2 * kD};
  layer1.input_residual = true;
  auto encoder = Create({layer0, layer1}, 1);
  ASSERT_OK(encoder.status());
  EncodedBatch encoded;
  ASSERT_OK((*encoder)->Run(ThreeLongBatch(), &encoded));
  EXPECT_THAT(Log(), ElementsAre("embed", "embed", "embed",
                                 "encoder_swizzled_birnn_0 fwd=3 bak=5",
                                 "encoder_swizzled_birnn_0 fwd=4 bak=4",
                                 "encoder_swizzled_birnn_0 fwd=5 bak=3",
                                 "encoder_swizzled_birnn_1 fwd=3 bak=5 res=3/5",
                                 "encoder_swizzled_birnn_1 fwd=4 bak=4 res=4/4",
                                 "encoder_swizzled_birnn_1 fwd=5 bak=3 res=5/3"));
}

TEST_F(EncoderTest, ALayerWithoutResidualsHandsOnItsOwnInput) {
  Layer residual_in2{"encoder_swizzled_birnn_2", 2 * kD};
  residual_in2.input_residual = true;
  residual_in2.residual_width = 2 * kD;
  auto encoder = Create({{"encoder_swizzled_birnn_0", kD},
                         {"encoder_swizzled_birnn_1", 2 * kD},
                         residual_in2,
                         {"encoder_swizzled_birnn_3", 2 * kD}},
                        /*num_layers=*/3);
  ASSERT_OK(encoder.status());
  EncodedBatch encoded;
  ASSERT_OK((*encoder)->Run(ThreeLongBatch(), &encoded));
  // Layer 1 passes rows j and r of its input (layer 0's output) on.
  std::vector<std::string> expected = {"embed", "embed", "embed"};
  for (int layer = 0; layer < 4; ++layer) {
    for (int j = 0; j < 3; ++j) {
      expected.push_back(absl::StrCat("encoder_swizzled_birnn_", layer,
                                      " fwd=", 3 + j, " bak=", 5 - j));
      if (layer == 2) {
        absl::StrAppend(&expected.back(), " res=", 3 + j, "/", 5 - j);
      }
    }
  }
  EXPECT_THAT(Log(), ::testing::ElementsAreArray(expected));
}

TEST_F(EncoderTest, LayerShapesThatWouldBreakARunAreRefused) {
  Layer plain0{"encoder_swizzled_birnn_0", kD};
  Layer plain1{"encoder_swizzled_birnn_1", 2 * kD};
  Layer plain2{"encoder_swizzled_birnn_2", 2 * kD};
  Layer padded1 = plain1;
  padded1.padding_bak = true;
  Layer residual_out0 = plain0;
  residual_out0.output_residual = true;
  Layer residual_in1 = plain1;
  residual_in1.input_residual = true;
  struct Case {
    const char* name;
    std::vector<Layer> layers;
    int num_layers;
    const char* message;
  };
  const Case cases[] = {
      {"too few layers", {plain0}, 1, "needs 2 layer pipelines"},
      {"no layers", {}, 0, "needs 1 layer pipelines"},
      {"padding above only", {plain0, padded1}, 1, "takes padding"},
      {"residual without input", {residual_out0, plain1}, 1,
       "'input_residual_fwd'"},
      {"residual from layer 0", {plain0, residual_in1, plain2}, 2,
       "layer > 0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_THAT(Create(c.layers, c.num_layers).status(),
                StatusIs(absl::StatusCode::kInvalidArgument,
                         HasSubstr(c.message)));
  }
}

TEST_F(EncoderTest, EmptyOrMismatchedBatchLeavesTheResult) {
  auto encoder = Create({{"encoder_swizzled_birnn_0", kD}}, 0);
  ASSERT_OK(encoder.status());
  EncodedBatch encoded;
  ASSERT_OK((*encoder)->Run(Batch(kT, kB, false, true), &encoded));
  EXPECT_EQ(encoded.encodings, nullptr);
  Batch wide(kT, 3, false, true);
  ASSERT_TRUE(wide.AddSequence({"a"}, {3}));
  EXPECT_THAT((*encoder)->Run(wide, &encoded),
              StatusIs(absl::StatusCode::kInvalidArgument,
                       "Max batch size does not match: 3 in batch but 2 in "
                       "model."));
  EXPECT_TRUE(Log().empty());
}

TEST_F(EncoderTest, MissingEmbeddingRefFailsBeforeAnyLayerLoads) {
  TranslationModelSpec spec;
  spec.mutable_model_params()->set_max_batch_size(kB);
  inference::PipelineRef* ref = spec.add_pipeline_refs();
  ref->set_name("encoder_swizzled_birnn_0");
  ref->set_file("layer.wfp");
  ModelFileMap files = {{"layer.wfp", StringFileHandle::Create("x")}};
  EXPECT_THAT(Encoder::Create(std::make_shared<inference::Scheduler>(), spec,
                              files)
                  .status(),
              StatusIs(absl::StatusCode::kNotFound,
                       "Unable to find a pipeline ref for "
                       "'encoder_embed_ids_0'"));
}

}  // namespace
}  // namespace embedded
}  // namespace mt
}  // namespace device
}  // namespace wordferry
