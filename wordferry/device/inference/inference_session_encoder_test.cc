#include "wordferry/device/inference/inference_session_encoder.h"

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "absl/flags/flag.h"
#include "absl/flags/reflection.h"
#include "absl/log/capture_sink.h"
#include "absl/log/globals.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "util/task/status_matchers.h"
#include "wordferry/device/inference/allocator.h"
#include "wordferry/device/inference/buffer.h"
#include "wordferry/device/inference/command_encoder.h"
#include "wordferry/device/inference/device_executable.h"
#include "wordferry/device/inference/inference_session_flags.h"
#include "wordferry/device/inference/inference_session_test_util.h"
#include "wordferry/device/inference/ir/block.h"
#include "wordferry/device/inference/ir/print_command.h"
#include "wordferry/device/inference/scheduler.h"

namespace wordferry {
namespace device {
namespace inference {
namespace {

using ::testing::AllOf;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Pair;
using ::testing::StartsWith;
using util::testing::StatusIs;

Shape Dims(std::vector<int> dims) {
  return Shape(dims.data(), static_cast<int>(dims.size()));
}

std::vector<float> ReadFloats(const Tensor& tensor) {
  std::vector<float> values;
  EXPECT_OK(tensor.ReadDequantized(&values, 0));
  return values;
}

// Pipeline "p": feed "x", fetch "y" and a state edge "s" -> "s"; its
// executable "acc" computes s_out = s_in + x and y = s_out over `n` floats.
testing::PipelineSpec AccumulatorPipeline(int n = 1) {
  testing::VariantSpec variant;
  variant.inputs = {testing::FloatEdge("x", {n}), testing::FloatEdge("s", {n})};
  variant.outputs = {testing::FloatEdge("y", {n}),
                     testing::FloatEdge("s", {n})};
  variant.state_edges = {testing::StateEdgeSpec{"s", "s"}};
  testing::PipelineSpec spec;
  spec.name = "p";
  spec.executables = {
      testing::OneVariantExecutable("acc", "session_test", variant)};
  return spec;
}

testing::TestKernel AccumulatorKernel() {
  return [](absl::Span<const BufferBinding> inputs,
            absl::Span<const BufferBinding> outputs) -> absl::Status {
    const size_t n = inputs[0].buffer->byte_length() / 4;
    std::vector<float> x(n), s(n);
    RETURN_IF_ERROR(inputs[0].buffer->ReadData(0, x.data(), n * 4));
    RETURN_IF_ERROR(inputs[1].buffer->ReadData(0, s.data(), n * 4));
    for (size_t i = 0; i < n; ++i) s[i] += x[i];
    RETURN_IF_ERROR(outputs[0].buffer->WriteData(0, s.data(), n * 4));
    return outputs[1].buffer->WriteData(0, s.data(), n * 4);
  };
}

std::vector<Command::Type> CommandTypes(const CommandEncoder& encoder) {
  std::vector<Command::Type> types;
  for (Command* command : encoder.block()->commands()) {
    types.push_back(command->type());
  }
  return types;
}

std::vector<std::pair<int, std::string>> Prints(const CommandEncoder& encoder) {
  std::vector<std::pair<int, std::string>> prints;
  for (Command* command : encoder.block()->commands()) {
    if (command->type() != Command::kPrint) continue;
    auto* print = static_cast<PrintCommand*>(command);
    prints.emplace_back(print->display_mode(), print->message());
  }
  return prints;
}

class InferenceSessionEncoderTest : public testing::SessionTest {
 protected:
  InferenceSessionEncoderTest() {
    driver_->RegisterKernel("acc", 0, AccumulatorKernel());
    driver_->RegisterKernel("copy", 0, testing::CopyKernel());
    scheduler_ = std::make_unique<Scheduler>(manager_);
  }

  std::unique_ptr<InferenceSessionEncoder> Create(
      const testing::PipelineSpec& spec) {
    auto session = InferenceSessionEncoder::CreateDefaultSession(
        manager_, testing::PipelineFile(spec));
    EXPECT_OK(session.status());
    return session.ok() ? *std::move(session) : nullptr;
  }
  void WriteX(InferenceSessionEncoder* session, CommandEncoder* encoder,
              float x) {
    const float data[] = {x};
    ASSERT_OK(session->EncodeWriteFeedTensor(encoder, "x", Dims({1}),
                                             absl::MakeConstSpan(data)));
  }
  std::vector<float> Fetch(const InferenceSessionEncoder& session,
                           const std::string& name) {
    auto fetch = session.LookupFetch(name);
    EXPECT_OK(fetch.status());
    return fetch.ok() ? ReadFloats(**fetch) : std::vector<float>();
  }

  absl::FlagSaver saver_;
  std::unique_ptr<Scheduler> scheduler_;
};

TEST_F(InferenceSessionEncoderTest, FeedsAndFetchesFollowTheEdges) {
  auto session = Create(AccumulatorPipeline(4));
  ASSERT_NE(session, nullptr);
  EXPECT_EQ(session->name(), "p");
  ASSERT_EQ(session->feeds().size(), 2u);
  EXPECT_EQ(session->feeds()[0]->name(), "x");
  EXPECT_EQ(session->feeds()[0]->buffer()->debug_name(), "x");
  EXPECT_EQ(session->feeds()[1]->name(), "s");
  EXPECT_EQ(session->fetches()[0]->name(), "y");
  EXPECT_EQ(session->feeds()[0]->buffer()->byte_length(), 16u);
  // The default placement now names the driver that serves it.
  ASSERT_EQ(session->placements().size(), 1u);
  EXPECT_EQ(session->placements()[0].driver, "session_test");

  EXPECT_THAT(session->LookupFeed("z"),
              StatusIs(absl::StatusCode::kNotFound,
                       "Feed tensor 'z' not found on pipeline p"));
  EXPECT_THAT(session->LookupFetch("x"),
              StatusIs(absl::StatusCode::kNotFound,
                       "Fetch tensor 'x' not found on pipeline p"));
  EXPECT_FALSE(session->HasFeed("y"));
  EXPECT_TRUE(session->HasFeed("s"));
  EXPECT_TRUE(session->HasFetch("s"));

  // A shorter source fills only the first elements.
  ASSERT_OK_AND_ASSIGN(auto full, Tensor::Allocate(kFloat32, Dims({4})));
  ASSERT_OK(full->WriteQuantized(std::vector<float>{1, 2, 3, 4}));
  ASSERT_OK(session->WriteFeedTensor("x", *full));
  ASSERT_OK_AND_ASSIGN(auto part, Tensor::Allocate(kFloat32, Dims({2})));
  ASSERT_OK(part->WriteQuantized(std::vector<float>{7, 8}));
  ASSERT_OK(session->WriteFeedTensor("x", *part));
  EXPECT_THAT(ReadFloats(*session->feeds()[0]), ElementsAre(7, 8, 3, 4));
  EXPECT_THAT(session->WriteFeedTensor("y", *part),
              StatusIs(absl::StatusCode::kNotFound));

  ASSERT_OK(session->feeds()[0]->WriteQuantized(std::vector<float>{1, 2, 3, 4}));
  ASSERT_OK(
      scheduler_->Execute([&] {
        auto encoder = std::make_unique<CommandEncoder>();
        EXPECT_OK(session->EncodeRun(encoder.get()));
        return encoder;
      }()));
  ASSERT_OK_AND_ASSIGN(auto out, Tensor::Allocate(kFloat32, Dims({4})));
  ASSERT_OK(session->ReadFetchTensor("y", out.get()));
  EXPECT_THAT(ReadFloats(*out), ElementsAre(1, 2, 3, 4));
}

TEST_F(InferenceSessionEncoderTest, StepsCarryTheStateBetweenThem) {
  auto session = Create(AccumulatorPipeline());
  ASSERT_NE(session, nullptr);
  auto encoder = std::make_unique<CommandEncoder>();
  WriteX(session.get(), encoder.get(), 1);
  ASSERT_OK(session->EncodeBegin(encoder.get()));
  for (int i = 0; i < 3; ++i) ASSERT_OK(session->EncodeStep(encoder.get()));
  ASSERT_OK(session->EncodeEnd(encoder.get()));
  ASSERT_OK_AND_ASSIGN(auto y, Tensor::Allocate(kFloat32, Dims({1})));
  ASSERT_OK(session->EncodeReadFetchTensor(encoder.get(), "y", y.get()));
  ASSERT_OK(scheduler_->Execute(std::move(encoder)));
  EXPECT_THAT(ReadFloats(*y), ElementsAre(3));

  // A new run starts again from zero.
  encoder = std::make_unique<CommandEncoder>();
  ASSERT_OK(session->EncodeRun(encoder.get()));
  ASSERT_OK(scheduler_->Execute(std::move(encoder)));
  EXPECT_THAT(Fetch(*session, "y"), ElementsAre(1));
}

TEST_F(InferenceSessionEncoderTest, BeginWithStateCopyStartsFromTheOtherState) {
  auto source = Create(AccumulatorPipeline());
  auto session = Create(AccumulatorPipeline());
  ASSERT_NE(source, nullptr);
  ASSERT_NE(session, nullptr);
  ASSERT_OK_AND_ASSIGN(Tensor * s, source->LookupFetch("s"));
  ASSERT_OK(s->WriteQuantized(std::vector<float>{10}));
  auto encoder = std::make_unique<CommandEncoder>();
  ASSERT_OK(session->EncodeBeginWithStateCopy(encoder.get(), *source));
  WriteX(session.get(), encoder.get(), 1);
  ASSERT_OK(session->EncodeStep(encoder.get()));
  ASSERT_OK(scheduler_->Execute(std::move(encoder)));
  EXPECT_THAT(Fetch(*session, "y"), ElementsAre(11));
}

TEST_F(InferenceSessionEncoderTest, WritingAnotherTypeCastsAndAnotherShapeFails) {
  testing::VariantSpec variant;
  variant.inputs = {testing::FloatEdge("ids", {1, 2}, kInt32)};
  variant.outputs = {testing::FloatEdge("out", {1, 2}, kInt32)};
  testing::PipelineSpec spec;
  spec.name = "ints";
  spec.executables = {
      testing::OneVariantExecutable("copy", "session_test", variant)};
  auto session = Create(spec);
  ASSERT_NE(session, nullptr);

  ASSERT_OK_AND_ASSIGN(auto floats, Tensor::Allocate(kFloat32, Dims({1, 2})));
  ASSERT_OK(floats->WriteQuantized(std::vector<float>{2, 5}));
  auto encoder = std::make_unique<CommandEncoder>();
  ASSERT_OK(session->EncodeWriteFeedTensor(encoder.get(), "ids", *floats));
  EXPECT_THAT(CommandTypes(*encoder),
              ElementsAre(Command::kLoad, Command::kCast, Command::kStore));
  ASSERT_OK(scheduler_->Execute(std::move(encoder)));
  EXPECT_THAT(ReadFloats(*session->feeds()[0]), ElementsAre(2, 5));

  ASSERT_OK_AND_ASSIGN(auto wide, Tensor::Allocate(kFloat32, Dims({2, 2})));
  encoder = std::make_unique<CommandEncoder>();
  EXPECT_THAT(
      session->EncodeWriteFeedTensor(encoder.get(), "ids", *wide),
      StatusIs(absl::StatusCode::kInvalidArgument,
               StartsWith("Source and target tensors don't have matching "
                          "shapes; source=")));
  EXPECT_THAT(
      session->EncodeReadFetchTensor(encoder.get(), "out", wide.get()),
      StatusIs(absl::StatusCode::kInvalidArgument, HasSubstr(", target=")));
  EXPECT_THAT(CommandTypes(*encoder), IsEmpty());
}

TEST_F(InferenceSessionEncoderTest, HostDataOfAnotherTypeOrCountIsRefused) {
  testing::VariantSpec variant;
  variant.inputs = {testing::FloatEdge("ids", {1, 4}, kInt32),
                    testing::FloatEdge("x", {1, 4})};
  testing::PipelineSpec spec;
  spec.name = "mixed";
  spec.executables = {
      testing::OneVariantExecutable("copy", "session_test", variant)};
  auto session = Create(spec);
  ASSERT_NE(session, nullptr);
  auto encoder = std::make_unique<CommandEncoder>();
  const int32_t ids[] = {1, 2, 3, 4};
  EXPECT_THAT(
      session->EncodeWriteFeedTensor(encoder.get(), "x", Dims({1, 4}),
                                     absl::MakeConstSpan(ids)),
      StatusIs(absl::StatusCode::kInvalidArgument,
               "Host data of type int32 cannot be written to feed 'x' of "
               "type float32"));
  EXPECT_THAT(session->EncodeWriteFeedTensor(encoder.get(), "ids",
                                             Dims({1, 4}),
                                             absl::MakeConstSpan(ids, 3)),
              StatusIs(absl::StatusCode::kInvalidArgument));
  EXPECT_THAT(CommandTypes(*encoder), IsEmpty());

  ASSERT_OK(session->EncodeWriteFeedTensor(encoder.get(), "ids", Dims({1, 4}),
                                           absl::MakeConstSpan(ids)));
  ASSERT_OK(scheduler_->Execute(std::move(encoder)));
  std::vector<int32_t> stored(4);
  ASSERT_OK(session->feeds()[0]->buffer()->ReadData(0, stored.data(), 16));
  EXPECT_THAT(stored, ElementsAre(1, 2, 3, 4));
}

TEST_F(InferenceSessionEncoderTest, TraceLevelsRecordPrints) {
  auto session = Create(AccumulatorPipeline());
  ASSERT_NE(session, nullptr);
  const std::string banner = "Stepping inference: p";
  {
    absl::SetFlag(&FLAGS_trace_inference, 0);
    CommandEncoder encoder;
    ASSERT_OK(session->EncodeStep(&encoder));
    EXPECT_THAT(Prints(encoder), IsEmpty());
  }
  {
    absl::SetFlag(&FLAGS_trace_inference, 1);
    CommandEncoder encoder;
    ASSERT_OK(session->EncodeStep(&encoder));
    ASSERT_OK(session->EncodeStep(&encoder));
    EXPECT_THAT(Prints(encoder), ElementsAre(Pair(1, banner), Pair(1, banner)));
  }
  {
    absl::SetFlag(&FLAGS_trace_inference, 2);
    CommandEncoder encoder;
    ASSERT_OK(session->EncodeStep(&encoder));
    EXPECT_THAT(Prints(encoder),
                ElementsAre(Pair(1, banner), Pair(3, "FEED x (x_node)"),
                            Pair(3, "FEED s (s_node)"),
                            Pair(3, "FETCH y (y_node)"),
                            Pair(3, "FETCH s (s_node)")));
  }
  {
    absl::SetFlag(&FLAGS_trace_inference, 3);
    CommandEncoder encoder;
    ASSERT_OK(session->EncodeStep(&encoder));
    EXPECT_THAT(Prints(encoder), Contains(Pair(7, "FEED x (x_node)")));
  }
  // Executed, the prints reach the standard error stream once per step.
  absl::SetFlag(&FLAGS_trace_inference, 1);
  auto encoder = std::make_unique<CommandEncoder>();
  ASSERT_OK(session->EncodeBegin(encoder.get()));
  ASSERT_OK(session->EncodeStep(encoder.get()));
  ASSERT_OK(session->EncodeStep(encoder.get()));
  ::testing::internal::CaptureStderr();
  ASSERT_OK(scheduler_->Execute(std::move(encoder)));
  const std::string printed = ::testing::internal::GetCapturedStderr();
  size_t count = 0;
  for (size_t at = printed.find(banner); at != std::string::npos;
       at = printed.find(banner, at + 1)) {
    ++count;
  }
  EXPECT_EQ(count, 2u) << printed;
}

TEST_F(InferenceSessionEncoderTest, PackedStateLaysSlotsBackToBack) {
  testing::VariantSpec variant;
  variant.inputs = {testing::FloatEdge("a", {4}),
                    testing::FloatEdge("b", {2}, kInt32)};
  variant.outputs = variant.inputs;
  variant.state_edges = {testing::StateEdgeSpec{"a", "a"},
                         testing::StateEdgeSpec{"b", "b"}};
  testing::PipelineSpec spec;
  spec.name = "two";
  spec.executables = {
      testing::OneVariantExecutable("copy", "session_test", variant)};
  auto session = Create(spec);
  ASSERT_NE(session, nullptr);
  EXPECT_EQ(session->CalculatePackedStateSize(), 24u);
  ASSERT_OK_AND_ASSIGN(Tensor * a, session->LookupFetch("a"));
  ASSERT_OK_AND_ASSIGN(Tensor * b, session->LookupFetch("b"));
  ASSERT_OK(a->WriteQuantized(std::vector<float>{1, 2, 3, 4}));
  ASSERT_OK(b->WriteQuantized(std::vector<float>{5, 6}));
  auto encoder = std::make_unique<CommandEncoder>();
  ASSERT_OK_AND_ASSIGN(std::shared_ptr<Buffer> packed,
                       session->EncodePackState(encoder.get()));
  ASSERT_OK(scheduler_->Execute(std::move(encoder)));
  ASSERT_EQ(packed->byte_length(), 24u);
  std::vector<float> floats(4);
  std::vector<int32_t> ints(2);
  ASSERT_OK(packed->ReadData(0, floats.data(), 16));
  ASSERT_OK(packed->ReadData(16, ints.data(), 8));
  EXPECT_THAT(floats, ElementsAre(1, 2, 3, 4));
  EXPECT_THAT(ints, ElementsAre(5, 6));
}

TEST_F(InferenceSessionEncoderTest, UnpackedStateContinuesTheSum) {
  auto first = Create(AccumulatorPipeline());
  auto second = Create(AccumulatorPipeline());
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  auto encoder = std::make_unique<CommandEncoder>();
  WriteX(first.get(), encoder.get(), 1);
  ASSERT_OK(first->EncodeBegin(encoder.get()));
  ASSERT_OK(first->EncodeStep(encoder.get()));
  ASSERT_OK(first->EncodeStep(encoder.get()));
  ASSERT_OK_AND_ASSIGN(std::shared_ptr<Buffer> packed,
                       first->EncodePackState(encoder.get()));
  ASSERT_OK(scheduler_->Execute(std::move(encoder)));

  encoder = std::make_unique<CommandEncoder>();
  WriteX(second.get(), encoder.get(), 1);
  ASSERT_OK(second->EncodeBeginWithPackedState(encoder.get(), packed));
  ASSERT_OK(second->EncodeStep(encoder.get()));
  ASSERT_OK(scheduler_->Execute(std::move(encoder)));
  EXPECT_THAT(Fetch(*second, "y"), ElementsAre(3));

  // Without a buffer the run starts from zero.
  encoder = std::make_unique<CommandEncoder>();
  ASSERT_OK(second->EncodeBeginWithPackedState(encoder.get(), nullptr));
  ASSERT_OK(second->EncodeStep(encoder.get()));
  ASSERT_OK(scheduler_->Execute(std::move(encoder)));
  EXPECT_THAT(Fetch(*second, "y"), ElementsAre(1));
}

TEST_F(InferenceSessionEncoderTest, CustomStepFunctionMovesTheState) {
  auto session = Create(AccumulatorPipeline());
  ASSERT_NE(session, nullptr);
  int calls = 0;
  // Resets the state before every step instead of carrying it.
  const InferenceSessionEncoder::StepFn resetting =
      [&calls](CommandEncoder* encoder, const ExecutableStateEdge& edge,
               const Tensor& source, Tensor* target) -> absl::Status {
    ++calls;
    EXPECT_EQ(edge.input_edge->name(), "s");
    EXPECT_EQ(source.name(), "s");
    return encoder->StoreZeros(*target);
  };
  auto encoder = std::make_unique<CommandEncoder>();
  WriteX(session.get(), encoder.get(), 1);
  ASSERT_OK(session->EncodeBegin(encoder.get()));
  ASSERT_OK(session->EncodeStep(encoder.get(), resetting));
  ASSERT_OK(session->EncodeStep(encoder.get(), resetting));
  ASSERT_OK(scheduler_->Execute(std::move(encoder)));
  EXPECT_EQ(calls, 2);
  EXPECT_THAT(Fetch(*session, "y"), ElementsAre(1));
}

TEST_F(InferenceSessionEncoderTest, TargetSelectionFailures) {
  absl::SetFlag(&FLAGS_inference_type, "bogus");
  EXPECT_THAT(InferenceSessionEncoder::CreateDefaultSession(
                  manager_, testing::PipelineFile(AccumulatorPipeline())),
              StatusIs(absl::StatusCode::kNotFound,
                       "No compatible targets found for pipeline p based on "
                       "current --inference_* flags"));
  absl::SetFlag(&FLAGS_inference_type, "");
  testing::PipelineSpec spec = AccumulatorPipeline();
  spec.executables.insert(spec.executables.begin(), spec.executables[0]);
  spec.executables[0].target.reset();
  EXPECT_THAT(InferenceSessionEncoder::CreateDefaultSession(
                  manager_, testing::PipelineFile(spec)),
              StatusIs(absl::StatusCode::kInvalidArgument,
                       "No target specified"));
}

TEST_F(InferenceSessionEncoderTest, SessionFromOneExecutable) {
  ASSERT_OK_AND_ASSIGN(auto files,
                       testing::ExecutableFiles(AccumulatorPipeline()));
  const DevicePlacement placement;
  ASSERT_OK_AND_ASSIGN(
      auto session, InferenceSessionEncoder::CreateSessionWithExecutable(
                        manager_, std::move(files[0]), {&placement, 1}));
  EXPECT_EQ(session->name(), "acc");
  auto encoder = std::make_unique<CommandEncoder>();
  WriteX(session.get(), encoder.get(), 4);
  ASSERT_OK(session->EncodeRun(encoder.get()));
  ASSERT_OK(scheduler_->Execute(std::move(encoder)));
  EXPECT_THAT(Fetch(*session, "y"), ElementsAre(4));

  testing::PipelineSpec spec = AccumulatorPipeline();
  spec.executables[0].target.reset();
  ASSERT_OK_AND_ASSIGN(files, testing::ExecutableFiles(spec));
  EXPECT_THAT(InferenceSessionEncoder::CreateSessionWithExecutable(
                  manager_, std::move(files[0]), {&placement, 1}),
              StatusIs(absl::StatusCode::kInvalidArgument,
                       "No target specified"));
}

TEST_F(InferenceSessionEncoderTest, EdgeTooLargeForMemoryIsRefused) {
  testing::VariantSpec variant;
  variant.inputs = {
      testing::FloatEdge("x", {1 << 20, 1 << 20, 1 << 20, 1 << 20})};
  testing::PipelineSpec spec;
  spec.name = "huge";
  spec.executables = {
      testing::OneVariantExecutable("copy", "session_test", variant)};
  EXPECT_THAT(InferenceSessionEncoder::CreateDefaultSession(
                  manager_, testing::PipelineFile(spec)),
              StatusIs(absl::StatusCode::kInvalidArgument,
                       HasSubstr("is too large")));
}

// Edge shapes come from pipeline files: the feeds and fetches a damaged
// file asks for are refused before anything is allocated.
TEST_F(InferenceSessionEncoderTest, EdgesBeyondTheMemoryLimitAreRefused) {
  struct Case {
    std::vector<int> x, y;
    const char* message;
  };
  const Case cases[] = {
      // 2.25 GiB for one tensor.
      {{9, 1 << 26}, {1}, "Tensor float32 [9,67108864] needs 2415919104 "
                          "bytes, which with the 0 bytes"},
      // 2 GiB and one float more.
      {{512, 1 << 20}, {1}, "Tensor float32 [1] needs 4 bytes, which with the "
                            "2147483648 bytes"},
  };
  for (const Case& c : cases) {
    testing::VariantSpec variant;
    variant.inputs = {testing::FloatEdge("x", c.x)};
    variant.outputs = {testing::FloatEdge("y", c.y)};
    testing::PipelineSpec spec;
    spec.name = "big";
    spec.executables = {
        testing::OneVariantExecutable("copy", "session_test", variant)};
    EXPECT_THAT(
        InferenceSessionEncoder::CreateDefaultSession(
            manager_, testing::PipelineFile(spec)),
        StatusIs(absl::StatusCode::kResourceExhausted,
                 AllOf(HasSubstr(c.message),
                       HasSubstr("exceeds the memory limit of 2147483648"))));
  }
}

// Two drivers whose allocators cannot share buffers.
class HostOnlySessionTest : public testing::SessionTest {};

TEST_F(HostOnlySessionTest, FallsBackToHostLocalMemory) {
  testing::TestDriverOptions options;
  options.name = "session_test_local";
  options.device_local = true;
  testing::RegisterTestDriverType("session_test_local");
  ASSERT_OK(manager_->RegisterDevice(
      std::make_unique<testing::TestDriver>(options)));
  testing::PipelineSpec spec = AccumulatorPipeline();
  spec.executables.push_back(spec.executables[0]);
  spec.executables[1].target->device_type = "session_test_local";
  const std::vector<DevicePlacement> placements = {
      DevicePlacement::FromString("session_test"),
      DevicePlacement::FromString("session_test_local")};
  absl::SetVLogLevel("inference_session_state", 2);
  absl::CaptureLogSink capture;
  ASSERT_OK_AND_ASSIGN(auto session,
                       InferenceSessionEncoder::CreateSession(
                           manager_, testing::PipelineFile(spec), placements));
  absl::SetVLogLevel("inference_session_state", 0);
  EXPECT_EQ(session->allocator(), Allocator::host_local());
  EXPECT_THAT(capture.Messages(),
              Contains("Unable to find compatible allocator for "
                       "device-visible buffers; using host-only memory"));
  EXPECT_EQ(session->feeds().size(), 2u);
}

}  // namespace
}  // namespace inference
}  // namespace device
}  // namespace wordferry
