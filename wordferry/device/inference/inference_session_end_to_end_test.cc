// A pipeline file whose executable is a one-operation interpreter model,
// loaded by name and run through the scheduler on the interpreter driver.
#include <memory>
#include <string>
#include <vector>

#include "absl/flags/flag.h"
#include "absl/flags/reflection.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "platform/tflite/kernels/register.h"
#include "platform/tflite/writer/model_writer.h"
#include "util/task/status_matchers.h"
#include "wordferry/device/inference/command_buffer.h"
#include "wordferry/device/inference/command_encoder.h"
#include "wordferry/device/inference/driver/tflite/tflite_driver.h"
#include "wordferry/device/inference/inference_session_encoder.h"
#include "wordferry/device/inference/inference_session_encoder_util.h"
#include "wordferry/device/inference/pipeline_ref.pb.h"
#include "wordferry/device/inference/pipeline_writer.h"
#include "wordferry/device/inference/scheduler.h"

namespace wordferry {
namespace device {
namespace inference {
namespace {

using ::testing::ElementsAre;
namespace tfl = ::tflite;

std::vector<uint8_t> Bytes(const std::string& s) {
  return std::vector<uint8_t>(s.begin(), s.end());
}

// y = x + c over [1, 4]; c is aliased to the executable's buffer 0.
std::string AdderPipeline() {
  tfl::ModelWriter writer;
  const int x = writer.AddTensor(tfl::TensorType_FLOAT32, {1, 4}, "x");
  writer.AddTensor(tfl::TensorType_FLOAT32, {1, 4}, "c",
                   tfl::ModelWriter::Bytes(std::vector<float>(4, 0.0f)));
  const int y = writer.AddTensor(tfl::TensorType_FLOAT32, {1, 4}, "y");
  writer.AddBuiltinOperator(tfl::BuiltinOperator_ADD, {x, 1}, {y});
  writer.SetInputs({x});
  writer.SetOutputs({y});

  testing::VariantSpec variant;
  for (const char* name : {"x", "y"}) {
    testing::EdgeSpec edge;
    edge.name = name;
    edge.attr = testing::TensorAttrSpec{kFloat32, std::vector<int32_t>{1, 4},
                                        absl::nullopt};
    edge.graph_node_name = name;
    edge.graph_io_index = 0;
    (edge.name == "x" ? variant.inputs : variant.outputs).push_back(edge);
  }
  variant.blob = testing::BlobSpec{"tflite_flatbuffer", Bytes(writer.Finish())};
  variant.buffer_refs = {testing::BufferRefSpec{0, 1}};
  testing::ExecutableSpec executable;
  executable.name = "adder";
  executable.target = testing::TargetSpec{"tflite", "", 0};
  executable.variants = {variant};
  executable.buffer_data = {Bytes(
      tfl::ModelWriter::Bytes(std::vector<float>{10, 20, 30, 40}))};
  testing::PipelineSpec pipeline;
  pipeline.name = "adder";
  pipeline.executables = {executable};
  return testing::WritePipelineToString(pipeline);
}

class EndToEndTest : public ::testing::TestWithParam<int> {
 protected:
  static void SetUpTestSuite() {
    // Another test of the binary may have registered it.
    RegisterTfliteDriver(
        std::make_shared<tfl::ops::builtin::BuiltinOpResolver>(), 1)
        .IgnoreError();
  }
};

TEST_P(EndToEndTest, PipelineFileRunsThroughTheScheduler) {
  absl::FlagSaver saver;
  absl::SetFlag(&FLAGS_command_buffer_opt, GetParam());
  const std::string file = AdderPipeline();
  PipelineRef ref;
  ref.set_name("add");
  ref.set_file("adder.wfp");
  const PipelineRef* refs[] = {&ref};
  absl::flat_hash_map<std::string, absl::Span<const unsigned char>> files;
  files["adder.wfp"] = absl::MakeConstSpan(
      reinterpret_cast<const unsigned char*>(file.data()), file.size());

  Scheduler scheduler;
  std::unique_ptr<InferenceSessionEncoder> session;
  PipelineSessionRequests requests = {{"add", &session}};
  ASSERT_OK(CreatePipelineSessionEncoders(scheduler.device_manager(), files,
                                          refs, &requests));
  ASSERT_NE(session, nullptr);

  const int dims[] = {1, 4};
  ASSERT_OK_AND_ASSIGN(auto x, Tensor::Allocate(kFloat32, Shape(dims, 2)));
  ASSERT_OK(x->WriteQuantized(std::vector<float>{1.5f, -2.25f, 3, 0.125f}));
  ASSERT_OK_AND_ASSIGN(auto y, Tensor::Allocate(kFloat32, Shape(dims, 2)));
  for (int run = 0; run < 2; ++run) {
    auto encoder = std::make_unique<CommandEncoder>();
    ASSERT_OK(session->EncodeWriteFeedTensor(encoder.get(), "x", *x));
    ASSERT_OK(session->EncodeRun(encoder.get()));
    ASSERT_OK(session->EncodeReadFetchTensor(encoder.get(), "y", y.get()));
    ASSERT_OK(scheduler.Execute(std::move(encoder)));
    std::vector<float> values;
    ASSERT_OK(y->ReadDequantized(&values, 0));
    EXPECT_THAT(values, ElementsAre(11.5f, 17.75f, 33.0f, 40.125f));
  }
  EXPECT_OK(scheduler.WaitIdle(absl::InfinitePast()));
}

INSTANTIATE_TEST_SUITE_P(OptimisationLevels, EndToEndTest,
                         ::testing::Values(0, 3));

}  // namespace
}  // namespace inference
}  // namespace device
}  // namespace wordferry
