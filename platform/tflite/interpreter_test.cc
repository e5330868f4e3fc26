#include "platform/tflite/interpreter.h"

#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "platform/tflite/builtin_op_data.h"
#include "platform/tflite/external_cpu_backend_context.h"
#include "platform/tflite/interpreter_builder.h"
#include "platform/tflite/kernel_util.h"
#include "platform/tflite/model.h"
#include "platform/tflite/schema_generated.h"
#include "platform/tflite/test_util.h"
#include "platform/tflite/writer/model_writer.h"

namespace tflite {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::MatchesRegex;
using ::testing::Pair;
using ::tflite::testing::CapturingReporter;

// Model bytes, a model over them and an interpreter, kept together.
struct Loaded {
  std::string bytes;
  CapturingReporter reporter;
  std::unique_ptr<FlatBufferModel> model;
  std::unique_ptr<Interpreter> interpreter;
  TfLiteStatus build_status = kTfLiteError;

  Loaded(std::string model_bytes, const OpResolver& resolver)
      : bytes(std::move(model_bytes)) {
    model = FlatBufferModel::BuildFromBuffer(bytes.data(), bytes.size(),
                                             &reporter);
    if (model != nullptr) {
      build_status = InterpreterBuilder(*model, resolver)(&interpreter);
    }
  }
};

std::vector<float> Floats(const TfLiteTensor* t) {
  return std::vector<float>(t->data.f, t->data.f + NumElements(t));
}

class AddModelTest : public ::testing::Test {
 protected:
  AddModelTest() {
    ModelWriter writer;
    x_ = writer.AddTensor(TensorType_FLOAT32, {1, 3}, "x");
    c_ = writer.AddTensor(TensorType_FLOAT32, {3}, "c",
                          ModelWriter::Bytes<float>({10, 20, 30}));
    y_ = writer.AddTensor(TensorType_FLOAT32, {1, 3}, "y");
    writer.AddBuiltinOperator(BuiltinOperator_ADD, {x_, c_}, {y_});
    writer.SetInputs({x_});
    writer.SetOutputs({y_});
    resolver_.AddBuiltin(BuiltinOperator_ADD, tflite::testing::FloatAddKernel());
    loaded_ = std::make_unique<Loaded>(writer.Finish(), resolver_);
  }

  Interpreter& interpreter() { return *loaded_->interpreter; }
  std::vector<std::string>& reports() { return loaded_->reporter.reports; }

  void SetX(const std::vector<float>& values) {
    std::memcpy(interpreter().tensor(x_)->data.f, values.data(),
                values.size() * sizeof(float));
  }

  MutableOpResolver resolver_;
  std::unique_ptr<Loaded> loaded_;
  int x_, c_, y_;
};

TEST_F(AddModelTest, ResizeAllocateInvoke) {
  ASSERT_EQ(loaded_->build_status, kTfLiteOk);
  EXPECT_THAT(interpreter().inputs(), ElementsAre(x_));
  EXPECT_THAT(interpreter().outputs(), ElementsAre(y_));
  ASSERT_EQ(interpreter().ResizeInputTensor(x_, {2, 3}), kTfLiteOk);
  ASSERT_EQ(interpreter().AllocateTensors(), kTfLiteOk);
  SetX({1, 2, 3, 4, 5, 6});
  ASSERT_EQ(interpreter().Invoke(), kTfLiteOk);
  const TfLiteTensor* y = interpreter().tensor(y_);
  EXPECT_EQ(y->allocation_type, kTfLiteArenaRw);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(y->data.raw) % 16, 0u);
  EXPECT_TRUE(TfLiteIntArrayEqualsArray(y->dims, 2, std::vector<int>{2, 3}.data()));
  EXPECT_THAT(Floats(y), ElementsAre(11, 22, 33, 14, 25, 36));
  // The constant is read in place from the model bytes.
  const TfLiteTensor* c = interpreter().tensor(c_);
  EXPECT_EQ(c->allocation_type, kTfLiteMmapRo);
  EXPECT_GE(c->data.raw_const, loaded_->bytes.data());
  EXPECT_LT(c->data.raw_const, loaded_->bytes.data() + loaded_->bytes.size());
}

TEST_F(AddModelTest, ReadOnlyParametersUseOutsideBytes) {
  ASSERT_EQ(interpreter().AllocateTensors(), kTfLiteOk);
  alignas(16) static const float kOutside[] = {100, 200, 300};
  ASSERT_EQ(interpreter().SetTensorParametersReadOnly(
                c_, kTfLiteFloat32, "c", {3}, TfLiteQuantizationParams{},
                reinterpret_cast<const char*>(kOutside), sizeof(kOutside)),
            kTfLiteOk);
  EXPECT_EQ(interpreter().tensor(c_)->data.f, kOutside);
  ASSERT_EQ(interpreter().AllocateTensors(), kTfLiteOk);
  SetX({1, 2, 3});
  ASSERT_EQ(interpreter().Invoke(), kTfLiteOk);
  EXPECT_THAT(Floats(interpreter().tensor(y_)), ElementsAre(101, 202, 303));

  EXPECT_EQ(interpreter().SetTensorParametersReadOnly(
                c_, kTfLiteFloat32, "c", {3}, TfLiteQuantizationParams{},
                reinterpret_cast<const char*>(kOutside), sizeof(kOutside) - 1),
            kTfLiteError);
  EXPECT_THAT(reports(), Contains(HasSubstr("11 bytes given for tensor 1, "
                                            "which needs 12")));
  // The refused call changed nothing.
  EXPECT_EQ(interpreter().tensor(c_)->data.f, kOutside);
}

TEST_F(AddModelTest, MisalignedReadOnlyBufferIsCopiedOnce) {
  alignas(16) char raw[16 + 1];
  const float values[] = {7, 8, 9};
  std::memcpy(raw + 1, values, sizeof(values));
  ASSERT_EQ(interpreter().SetTensorParametersReadOnly(
                c_, kTfLiteFloat32, "c", {3}, TfLiteQuantizationParams{0.5f, 3},
                raw + 1, sizeof(values)),
            kTfLiteOk);
  const TfLiteTensor* c = interpreter().tensor(c_);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(c->data.raw) % 4, 0u);
  EXPECT_THAT(Floats(c), ElementsAre(7, 8, 9));
  EXPECT_EQ(c->params.scale, 0.5f);
  EXPECT_EQ(c->params.zero_point, 3);
  EXPECT_EQ(c->quantization.type, kTfLiteAffineQuantization);
}

TEST_F(AddModelTest, CallerMemoryIsReadAndWrittenInPlace) {
  ASSERT_EQ(interpreter().AllocateTensors(), kTfLiteOk);
  alignas(16) float in[3] = {1, 1, 1};
  alignas(16) float out[3] = {0, 0, 0};
  TfLiteTensor* x = interpreter().tensor(x_);
  TfLiteTensor* y = interpreter().tensor(y_);
  x->allocation_type = kTfLiteMmapRo;
  x->data.f = in;
  y->allocation_type = kTfLiteMmapRo;
  y->data.f = out;
  ASSERT_EQ(interpreter().Invoke(), kTfLiteOk);
  EXPECT_THAT(out, ElementsAre(11, 21, 31));
  EXPECT_EQ(y->data.f, out);
  in[0] = 5;
  ASSERT_EQ(interpreter().Invoke(), kTfLiteOk);
  EXPECT_EQ(out[0], 15);
  // A binding without memory fails instead of being read.
  x->data.f = nullptr;
  EXPECT_EQ(interpreter().Invoke(), kTfLiteError);
  EXPECT_THAT(reports(), Contains(HasSubstr("input tensor 0 has no data")));
}

TEST_F(AddModelTest, InvokeNeedsAllocationAfterEveryResize) {
  EXPECT_EQ(interpreter().Invoke(), kTfLiteError);
  ASSERT_EQ(interpreter().AllocateTensors(), kTfLiteOk);
  ASSERT_EQ(interpreter().Invoke(), kTfLiteOk);
  ASSERT_EQ(interpreter().ResizeInputTensor(x_, {4, 3}), kTfLiteOk);
  EXPECT_EQ(interpreter().Invoke(), kTfLiteError);
  EXPECT_THAT(reports(),
              ElementsAre("Invoke called on model that is not ready.",
                          "Invoke called on model that is not ready."));
  ASSERT_EQ(interpreter().AllocateTensors(), kTfLiteOk);
  EXPECT_EQ(interpreter().Invoke(), kTfLiteOk);
  EXPECT_EQ(interpreter().tensor(y_)->bytes, 12u * sizeof(float));
  // The same shape again changes nothing.
  ASSERT_EQ(interpreter().ResizeInputTensor(x_, {4, 3}), kTfLiteOk);
  EXPECT_EQ(interpreter().Invoke(), kTfLiteOk);
}

TEST_F(AddModelTest, BadResizesAreRefused) {
  EXPECT_EQ(interpreter().ResizeInputTensor(3, {1}), kTfLiteError);
  EXPECT_EQ(interpreter().ResizeInputTensor(-1, {1}), kTfLiteError);
  EXPECT_EQ(interpreter().ResizeInputTensor(x_, {2, -3}), kTfLiteError);
  // A constant of the model cannot change size.
  EXPECT_EQ(interpreter().ResizeInputTensor(c_, {4}), kTfLiteError);
  EXPECT_EQ(interpreter().tensor(3), nullptr);
  EXPECT_EQ(interpreter().node_and_registration(1), nullptr);
  EXPECT_EQ(reports().size(), 4u);
  // 2^90 elements: the byte size would wrap.
  EXPECT_EQ(interpreter().ResizeInputTensor(x_, {1 << 30, 1 << 30, 1 << 30}),
            kTfLiteError);
  EXPECT_THAT(reports().back(),
              HasSubstr("element count of tensor 0 ('x') overflows"));
  EXPECT_TRUE(TfLiteIntArrayEqualsArray(interpreter().tensor(x_)->dims, 2,
                                        std::vector<int>{1, 3}.data()));
}

TEST_F(AddModelTest, MemoryBeyondTheLimitFailsNamingTheTensor) {
  InterpreterOptions options;
  EXPECT_EQ(options.GetMemoryLimit(), uint64_t{2} << 30);
  options.SetMemoryLimit(1536 * 1024);
  ASSERT_EQ(interpreter().ApplyOptions(&options), kTfLiteOk);
  // x and y need 1 MiB each: y, sized by the kernel, fits; x does not.
  ASSERT_EQ(interpreter().ResizeInputTensor(x_, {256, 1023}), kTfLiteOk);
  EXPECT_EQ(interpreter().AllocateTensors(), kTfLiteError);
  EXPECT_THAT(reports(),
              Contains("Tensor 0 ('x') needs 1047552 bytes, which with the "
                       "1047552 bytes other tensors hold exceeds the memory "
                       "limit of 1572864 bytes"));
  EXPECT_EQ(interpreter().Invoke(), kTfLiteError);
  // Within the limit again, the interpreter runs.
  ASSERT_EQ(interpreter().ResizeInputTensor(x_, {2, 3}), kTfLiteOk);
  ASSERT_EQ(interpreter().AllocateTensors(), kTfLiteOk);
  SetX({1, 2, 3, 4, 5, 6});
  ASSERT_EQ(interpreter().Invoke(), kTfLiteOk);
  EXPECT_THAT(Floats(interpreter().tensor(y_)),
              ElementsAre(11, 22, 33, 14, 25, 36));
}

// One unused tensor whose shape asks for 4 GiB: refused by the default
// limit before anything is allocated.
TEST(MemoryLimitTest, DefaultLimitRefusesADamagedShape) {
  ModelWriter writer;
  const int x = writer.AddTensor(TensorType_FLOAT32, {1}, "x");
  const int y = writer.AddTensor(TensorType_FLOAT32, {1}, "y");
  writer.AddTensor(TensorType_FLOAT32, {32768, 32768}, "big");
  writer.AddBuiltinOperator(BuiltinOperator_ADD, {x, x}, {y});
  writer.SetInputs({x});
  writer.SetOutputs({y});
  MutableOpResolver resolver;
  resolver.AddBuiltin(BuiltinOperator_ADD, tflite::testing::FloatAddKernel());
  Loaded loaded(writer.Finish(), resolver);
  ASSERT_EQ(loaded.build_status, kTfLiteOk);
  EXPECT_EQ(loaded.interpreter->AllocateTensors(), kTfLiteError);
  EXPECT_THAT(loaded.reporter.reports,
              Contains(HasSubstr("Tensor 2 ('big') needs 4294967296 bytes")));
}

// Interpreters made while the process limit is lowered keep it; explicit
// options still choose their own.
TEST(MemoryLimitTest, ProcessLimitBoundsInterpretersGivenNoOptions) {
  ModelWriter writer;
  const int x = writer.AddTensor(TensorType_FLOAT32, {1024}, "x");
  const int y = writer.AddTensor(TensorType_FLOAT32, {1024}, "y");
  writer.AddBuiltinOperator(BuiltinOperator_ADD, {x, x}, {y});
  writer.SetInputs({x});
  writer.SetOutputs({y});
  const std::string bytes = writer.Finish();
  MutableOpResolver resolver;
  resolver.AddBuiltin(BuiltinOperator_ADD, tflite::testing::FloatAddKernel());

  const uint64_t saved = InterpreterOptions::ProcessMemoryLimit();
  InterpreterOptions::SetProcessMemoryLimit(6000);
  Loaded bounded(bytes, resolver);
  Loaded explicit_options(bytes, resolver);
  InterpreterOptions options;
  EXPECT_EQ(options.GetMemoryLimit(), 6000u);
  InterpreterOptions::SetProcessMemoryLimit(saved);
  Loaded after(bytes, resolver);
  ASSERT_EQ(bounded.build_status, kTfLiteOk);
  ASSERT_EQ(explicit_options.build_status, kTfLiteOk);
  ASSERT_EQ(after.build_status, kTfLiteOk);

  EXPECT_EQ(bounded.interpreter->AllocateTensors(), kTfLiteError);
  EXPECT_THAT(bounded.reporter.reports,
              Contains(HasSubstr("exceeds the memory limit of 6000 bytes")));
  options.SetMemoryLimit(8192);
  ASSERT_EQ(explicit_options.interpreter->ApplyOptions(&options), kTfLiteOk);
  EXPECT_EQ(explicit_options.interpreter->AllocateTensors(), kTfLiteOk);
  EXPECT_EQ(after.interpreter->options().GetMemoryLimit(), saved);
  EXPECT_EQ(after.interpreter->AllocateTensors(), kTfLiteOk);
}

TEST_F(AddModelTest, ThreadCountsAndOptions) {
  EXPECT_EQ(interpreter().SetNumThreads(-2), kTfLiteError);
  EXPECT_EQ(interpreter().SetNumThreads(-1), kTfLiteOk);
  EXPECT_EQ(interpreter().num_threads(), -1);
  EXPECT_EQ(interpreter().SetNumThreads(0), kTfLiteOk);
  EXPECT_EQ(interpreter().num_threads(), 1);
  ExternalCpuBackendContext backend;
  interpreter().SetExternalContext(kTfLiteCpuBackendContext, &backend);
  EXPECT_EQ(interpreter().SetNumThreads(4), kTfLiteOk);
  EXPECT_EQ(backend.max_num_threads(), 4);
  EXPECT_EQ(interpreter().ApplyOptions(nullptr), kTfLiteError);
  InterpreterOptions options;
  options.SetEnsureDynamicTensorsAreReleased();
  EXPECT_EQ(interpreter().ApplyOptions(&options), kTfLiteOk);
  EXPECT_TRUE(interpreter().options().GetEnsureDynamicTensorsAreReleased());
  EXPECT_FALSE(interpreter().options().GetPreserveAllTensors());
}

// A custom operator that counts its calls.
struct ProbeCounts {
  std::string init_bytes;
  int init = 0, prepare = 0, invoke = 0, free = 0;
};
ProbeCounts probe;

void* ProbeInit(TfLiteContext*, const char* buffer, size_t length) {
  ++probe.init;
  probe.init_bytes.assign(buffer, length);
  return new int(42);
}
void ProbeFree(TfLiteContext*, void* data) {
  ++probe.free;
  delete static_cast<int*>(data);
}
TfLiteStatus ProbePrepare(TfLiteContext* context, TfLiteNode* node) {
  ++probe.prepare;
  TF_LITE_ENSURE_EQ(context, NumInputs(node), 1);
  TF_LITE_ENSURE(context, *static_cast<int*>(node->user_data) == 42);
  const TfLiteTensor* input = GetInput(context, node, 0);
  return context->ResizeTensor(context, GetOutput(context, node, 0),
                               TfLiteIntArrayCopy(input->dims));
}
TfLiteStatus ProbeInvoke(TfLiteContext* context, TfLiteNode* node) {
  ++probe.invoke;
  const TfLiteTensor* input = GetInput(context, node, 0);
  TfLiteTensor* output = GetOutput(context, node, 0);
  std::memcpy(output->data.raw, input->data.raw, input->bytes);
  return kTfLiteOk;
}
TfLiteRegistration* Register_PROBE() {
  static TfLiteRegistration r = {ProbeInit, ProbeFree, ProbePrepare,
                                 ProbeInvoke};
  return &r;
}

std::string ProbeModel(int num_inputs, int version) {
  ModelWriter writer;
  const int x = writer.AddTensor(TensorType_FLOAT32, {2}, "x");
  const int y = writer.AddTensor(TensorType_FLOAT32, {2}, "y");
  std::vector<int> inputs(num_inputs, x);
  writer.AddCustomOperator("Probe", inputs, {y}, std::string("\x07\x00\x09", 3),
                           version);
  writer.SetInputs({x});
  writer.SetOutputs({y});
  return writer.Finish();
}

TEST(CustomOperatorTest, LifecycleOfAProbe) {
  probe = ProbeCounts();
  MutableOpResolver resolver;
  resolver.AddCustom("Probe", Register_PROBE(), 1);
  {
    Loaded loaded(ProbeModel(1, 1), resolver);
    ASSERT_EQ(loaded.build_status, kTfLiteOk);
    Interpreter& interpreter = *loaded.interpreter;
    EXPECT_EQ(probe.init, 1);
    EXPECT_EQ(probe.init_bytes, std::string("\x07\x00\x09", 3));
    const auto* node = interpreter.node_and_registration(0);
    ASSERT_NE(node, nullptr);
    EXPECT_STREQ(node->second.custom_name, "Probe");
    EXPECT_EQ(node->second.builtin_code, BuiltinOperator_CUSTOM);
    EXPECT_EQ(node->first.custom_initial_data_size, 3);
    EXPECT_EQ(probe.prepare, 0);
    ASSERT_EQ(interpreter.AllocateTensors(), kTfLiteOk);
    EXPECT_EQ(probe.prepare, 1);
    ASSERT_EQ(interpreter.AllocateTensors(), kTfLiteOk);
    EXPECT_EQ(probe.prepare, 1);
    ASSERT_EQ(interpreter.Invoke(), kTfLiteOk);
    ASSERT_EQ(interpreter.Invoke(), kTfLiteOk);
    EXPECT_EQ(probe.invoke, 2);
    ASSERT_EQ(interpreter.ResizeInputTensor(0, {5}), kTfLiteOk);
    ASSERT_EQ(interpreter.AllocateTensors(), kTfLiteOk);
    EXPECT_EQ(probe.prepare, 2);
    EXPECT_EQ(interpreter.tensor(1)->bytes, 5 * sizeof(float));
    EXPECT_EQ(probe.free, 0);
  }
  EXPECT_EQ(probe.free, 1);
}

TEST(CustomOperatorTest, FailedCheckFailsAllocationWithItsReport) {
  probe = ProbeCounts();
  MutableOpResolver resolver;
  resolver.AddCustom("Probe", Register_PROBE(), 1);
  Loaded loaded(ProbeModel(2, 1), resolver);
  ASSERT_EQ(loaded.build_status, kTfLiteOk);
  EXPECT_EQ(loaded.interpreter->AllocateTensors(), kTfLiteError);
  ASSERT_FALSE(loaded.reporter.reports.empty());
  EXPECT_THAT(loaded.reporter.reports[0],
              MatchesRegex("platform/tflite/interpreter_test\\.cc:[0-9]+ "
                           "NumInputs\\(node\\) != 1 \\(2 != 1\\)"));
  EXPECT_EQ(loaded.interpreter->Invoke(), kTfLiteError);
}

TEST(CustomOperatorTest, VersionMustMatchExactly) {
  MutableOpResolver resolver;
  resolver.AddCustom("Probe", Register_PROBE(), 1);
  Loaded loaded(ProbeModel(1, 2), resolver);
  EXPECT_EQ(loaded.build_status, kTfLiteError);
  EXPECT_EQ(loaded.interpreter, nullptr);
  EXPECT_THAT(loaded.reporter.reports,
              ElementsAre("Unsupported custom operator Probe version 2"));
}

class RecordingProfiler : public profiling::Profiler {
 public:
  uint32_t BeginEvent(const char* tag, profiling::ProfileEvent::EventType type,
                      int64_t metadata) override {
    profiling::ProfileEvent event;
    event.tag = tag;
    event.event_type = type;
    event.event_metadata = metadata;
    event.begin_timestamp_us = profiling::time::NowMicros();
    events.push_back(event);
    return static_cast<uint32_t>(events.size() - 1);
  }
  void EndEvent(uint32_t handle) override {
    events[handle].end_timestamp_us = profiling::time::NowMicros();
  }
  std::vector<profiling::ProfileEvent> events;
};

class SignatureTest : public ::testing::Test {
 protected:
  static std::string EncoderModel(uint32_t subgraph_index) {
    ModelWriter writer;
    const int ids = writer.AddTensor(TensorType_FLOAT32, {1, 4}, "ids");
    const int paddings = writer.AddTensor(TensorType_FLOAT32, {1, 4}, "pad");
    const int sum = writer.AddTensor(TensorType_FLOAT32, {1, 4}, "sum");
    const int encs = writer.AddTensor(TensorType_FLOAT32, {1, 4}, "encs");
    writer.AddBuiltinOperator(BuiltinOperator_ADD, {ids, paddings}, {sum});
    writer.AddBuiltinOperator(BuiltinOperator_ADD, {sum, paddings}, {encs});
    writer.SetInputs({ids, paddings});
    writer.SetOutputs({encs});
    if (subgraph_index != 0) {
      // The second subgraph has no tensors to name.
      writer.AddEmptySubgraph();
      writer.AddSignature("encoder_0", {}, {}, subgraph_index);
      return writer.Finish();
    }
    writer.AddSignature(
        "encoder_0",
        {{"feeds:src_paddings:00", paddings}, {"feeds:src_ids:00", ids}},
        {{"fetches:src_encs:00", encs}}, subgraph_index);
    return writer.Finish();
  }

  SignatureTest() {
    resolver_.AddBuiltin(BuiltinOperator_ADD, tflite::testing::FloatAddKernel());
  }
  MutableOpResolver resolver_;
};

TEST_F(SignatureTest, NamedInputsAndOutputs) {
  Loaded loaded(EncoderModel(0), resolver_);
  ASSERT_EQ(loaded.build_status, kTfLiteOk);
  Interpreter& interpreter = *loaded.interpreter;
  const auto keys = interpreter.signature_keys();
  ASSERT_EQ(keys.size(), 1u);
  EXPECT_EQ(*keys[0], "encoder_0");
  EXPECT_THAT(interpreter.signature_inputs("encoder_0"),
              ElementsAre(Pair("feeds:src_ids:00", 0u),
                          Pair("feeds:src_paddings:00", 1u)));
  EXPECT_THAT(interpreter.signature_outputs("encoder_0"),
              ElementsAre(Pair("fetches:src_encs:00", 3u)));
  EXPECT_THAT(interpreter.signature_inputs("decoder_0"), IsEmpty());
  EXPECT_EQ(interpreter.input_tensor_by_signature("feeds:src_ids:00", "encoder_0"),
            interpreter.tensor(0));
  EXPECT_EQ(interpreter.input_tensor_by_signature("feeds:src_paddings:00",
                                                  "encoder_0"),
            interpreter.tensor(1));
  EXPECT_EQ(interpreter.output_tensor_by_signature("fetches:src_encs:00",
                                                   "encoder_0"),
            interpreter.tensor(3));
  EXPECT_EQ(interpreter.input_tensor_by_signature("feeds:nothing:00", "encoder_0"),
            nullptr);
  EXPECT_EQ(interpreter.input_tensor_by_signature("feeds:src_ids:00", "other"),
            nullptr);
  EXPECT_EQ(interpreter.output_tensor_by_signature("fetches:src_encs:00", nullptr),
            nullptr);
}

TEST_F(SignatureTest, ProfilerSeesOneEventPerNode) {
  Loaded loaded(EncoderModel(0), resolver_);
  Interpreter& interpreter = *loaded.interpreter;
  ASSERT_EQ(interpreter.AllocateTensors(), kTfLiteOk);
  RecordingProfiler recording;
  interpreter.SetProfiler(&recording);
  ASSERT_EQ(interpreter.Invoke(), kTfLiteOk);
  ASSERT_EQ(recording.events.size(), 2u);
  for (int i = 0; i < 2; ++i) {
    const profiling::ProfileEvent& event = recording.events[i];
    EXPECT_EQ(event.event_type,
              profiling::ProfileEvent::EventType::OPERATOR_INVOKE_EVENT);
    EXPECT_EQ(static_cast<int>(event.event_type), 2);
    EXPECT_EQ(event.event_metadata, i);
    EXPECT_EQ(event.tag, "ADD");
    EXPECT_LE(event.begin_timestamp_us, event.end_timestamp_us);
  }
  profiling::NoopProfiler noop;
  interpreter.SetProfiler(&noop);
  ASSERT_EQ(interpreter.Invoke(), kTfLiteOk);
  EXPECT_THAT(noop.GetProfileEvents(), IsEmpty());
  EXPECT_EQ(recording.events.size(), 2u);
  interpreter.SetProfiler(nullptr);
  ASSERT_EQ(interpreter.Invoke(), kTfLiteOk);
}

TEST_F(SignatureTest, SignatureOfAnotherSubgraphIsRefused) {
  Loaded loaded(EncoderModel(1), resolver_);
  ASSERT_NE(loaded.model, nullptr);
  EXPECT_EQ(loaded.build_status, kTfLiteError);
  EXPECT_EQ(loaded.interpreter, nullptr);
  EXPECT_THAT(loaded.reporter.reports,
              ElementsAre("Signature 'encoder_0' names subgraph 1; only "
                          "subgraph 0 runs"));
}

TEST(BuiltinOptionsTest, OnlyTheExpectedMemberIsRead) {
  MutableOpResolver resolver;
  resolver.AddBuiltin(BuiltinOperator_ADD, tflite::testing::NoopKernel());
  ModelWriter writer;
  const int a = writer.AddTensor(TensorType_FLOAT32, {1}, "a");
  const int b = writer.AddTensor(TensorType_FLOAT32, {1}, "b");
  const int c = writer.AddTensor(TensorType_FLOAT32, {1}, "c");
  auto& fbb = writer.builder();
  auto add_options =
      CreateAddOptions(fbb, ActivationFunctionType_RELU6, false).Union();
  writer.AddBuiltinOperator(BuiltinOperator_ADD, {a, a}, {b},
                            BuiltinOptions_AddOptions, add_options);
  auto mul_options = CreateMulOptions(fbb, ActivationFunctionType_RELU).Union();
  writer.AddBuiltinOperator(BuiltinOperator_ADD, {a, a}, {c},
                            BuiltinOptions_MulOptions, mul_options);
  Loaded loaded(writer.Finish(), resolver);
  ASSERT_EQ(loaded.build_status, kTfLiteOk);
  const auto* first = static_cast<const TfLiteAddParams*>(
      loaded.interpreter->node_and_registration(0)->first.builtin_data);
  EXPECT_EQ(first->activation, kTfLiteActRelu6);
  EXPECT_FALSE(first->pot_scale_int16);
  const auto* second = static_cast<const TfLiteAddParams*>(
      loaded.interpreter->node_and_registration(1)->first.builtin_data);
  EXPECT_EQ(second->activation, kTfLiteActNone);
  EXPECT_TRUE(second->pot_scale_int16);
}

TEST(BuiltinOptionsTest, ValuesOutsideTheEnumFailTheBuild) {
  MutableOpResolver resolver;
  resolver.AddBuiltin(BuiltinOperator_ADD, tflite::testing::NoopKernel());
  ModelWriter writer;
  const int a = writer.AddTensor(TensorType_FLOAT32, {1}, "a");
  const int b = writer.AddTensor(TensorType_FLOAT32, {1}, "b");
  auto options =
      CreateAddOptions(writer.builder(), static_cast<ActivationFunctionType>(9))
          .Union();
  writer.AddBuiltinOperator(BuiltinOperator_ADD, {a, a}, {b},
                            BuiltinOptions_AddOptions, options);
  Loaded loaded(writer.Finish(), resolver);
  EXPECT_EQ(loaded.build_status, kTfLiteError);
  EXPECT_EQ(loaded.interpreter, nullptr);
  EXPECT_THAT(loaded.reporter.reports,
              ElementsAre("ADD options hold a value outside their enum",
                          "Operator 0 (ADD): options cannot be read"));
}

// "Iota": an output sized from the input's value, known only at Invoke.
TfLiteStatus IotaPrepare(TfLiteContext* context, TfLiteNode* node) {
  const TfLiteTensor* count = GetInput(context, node, 0);
  TF_LITE_ENSURE_TYPES_EQ(context, count->type, kTfLiteInt32);
  SetTensorToDynamic(GetOutput(context, node, 0));
  return kTfLiteOk;
}
TfLiteStatus IotaInvoke(TfLiteContext* context, TfLiteNode* node) {
  const TfLiteTensor* count = GetInput(context, node, 0);
  TfLiteTensor* output = GetOutput(context, node, 0);
  const int n = count->data.i32[0];
  TfLiteIntArray* dims = TfLiteIntArrayCreate(1);
  dims->data[0] = n;
  TF_LITE_ENSURE_OK(context, context->ResizeTensor(context, output, dims));
  for (int i = 0; i < n; ++i) output->data.f[i] = static_cast<float>(i);
  return kTfLiteOk;
}

class DynamicTensorTest : public ::testing::Test {
 protected:
  DynamicTensorTest() {
    static TfLiteRegistration iota = {nullptr, nullptr, IotaPrepare, IotaInvoke};
    resolver_.AddCustom("Iota", &iota, 1);
    resolver_.AddBuiltin(BuiltinOperator_ADD, tflite::testing::FloatAddKernel());
    ModelWriter writer;
    count_ = writer.AddTensor(TensorType_INT32, {1}, "count");
    one_ = writer.AddTensor(TensorType_FLOAT32, {1}, "one",
                            ModelWriter::Bytes<float>({1}));
    iota_ = writer.AddTensor(TensorType_FLOAT32, {1}, "iota");
    out_ = writer.AddTensor(TensorType_FLOAT32, {1}, "out");
    writer.AddCustomOperator("Iota", {count_}, {iota_});
    writer.AddBuiltinOperator(BuiltinOperator_ADD, {iota_, one_}, {out_});
    writer.SetInputs({count_});
    writer.SetOutputs({out_});
    loaded_ = std::make_unique<Loaded>(writer.Finish(), resolver_);
  }

  void Run(int n) {
    Interpreter& interpreter = *loaded_->interpreter;
    interpreter.tensor(count_)->data.i32[0] = n;
    ASSERT_EQ(interpreter.Invoke(), kTfLiteOk);
    const TfLiteTensor* out = interpreter.tensor(out_);
    ASSERT_EQ(NumElements(out), n);
    for (int i = 0; i < n; ++i) EXPECT_EQ(out->data.f[i], i + 1.0f);
  }

  MutableOpResolver resolver_;
  std::unique_ptr<Loaded> loaded_;
  int count_, one_, iota_, out_;
};

TEST_F(DynamicTensorTest, OutputsSizedDuringInvoke) {
  Interpreter& interpreter = *loaded_->interpreter;
  ASSERT_EQ(interpreter.AllocateTensors(), kTfLiteOk);
  EXPECT_EQ(interpreter.tensor(iota_)->allocation_type, kTfLiteDynamic);
  Run(5);
  Run(2);
  Run(40);
  // Kept without the release option.
  EXPECT_NE(interpreter.tensor(iota_)->data.raw, nullptr);
}

TEST_F(DynamicTensorTest, ReleasedMemoryCountsNoLongerAgainstTheLimit) {
  Interpreter& interpreter = *loaded_->interpreter;
  InterpreterOptions options;
  options.SetEnsureDynamicTensorsAreReleased();
  // count, and 4000 bytes each for iota and out.
  options.SetMemoryLimit(16 + 2 * 4000);
  ASSERT_EQ(interpreter.ApplyOptions(&options), kTfLiteOk);
  ASSERT_EQ(interpreter.AllocateTensors(), kTfLiteOk);
  for (int i = 0; i < 3; ++i) Run(1000);
  interpreter.tensor(count_)->data.i32[0] = 1001;
  EXPECT_EQ(interpreter.Invoke(), kTfLiteError);
  EXPECT_THAT(loaded_->reporter.reports,
              Contains(HasSubstr("Tensor 2 ('iota') needs 4004 bytes")));
}

TEST_F(DynamicTensorTest, ReleasedAfterLastReaderWhenAsked) {
  Interpreter& interpreter = *loaded_->interpreter;
  InterpreterOptions options;
  options.SetEnsureDynamicTensorsAreReleased();
  ASSERT_EQ(interpreter.ApplyOptions(&options), kTfLiteOk);
  ASSERT_EQ(interpreter.AllocateTensors(), kTfLiteOk);
  Run(6);
  EXPECT_EQ(interpreter.tensor(iota_)->data.raw, nullptr);
  Run(3);
  EXPECT_EQ(interpreter.tensor(iota_)->data.raw, nullptr);
}

TEST(InterpreterThreadsTest, SeparateInterpretersRunInParallel) {
  MutableOpResolver resolver;
  resolver.AddBuiltin(BuiltinOperator_ADD, tflite::testing::FloatAddKernel());
  ModelWriter writer;
  const int x = writer.AddTensor(TensorType_FLOAT32, {64}, "x");
  const int y = writer.AddTensor(TensorType_FLOAT32, {64}, "y");
  writer.AddBuiltinOperator(BuiltinOperator_ADD, {x, x}, {y});
  writer.SetInputs({x});
  writer.SetOutputs({y});
  const std::string bytes = writer.Finish();
  auto model = FlatBufferModel::BuildFromBuffer(bytes.data(), bytes.size());
  ASSERT_NE(model, nullptr);
  std::vector<std::thread> threads;
  std::vector<int> failures(4, 0);
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&, t] {
      std::unique_ptr<Interpreter> interpreter;
      if (InterpreterBuilder(*model, resolver)(&interpreter) != kTfLiteOk ||
          interpreter->AllocateTensors() != kTfLiteOk) {
        ++failures[t];
        return;
      }
      for (int round = 0; round < 100; ++round) {
        for (int i = 0; i < 64; ++i) interpreter->tensor(x)->data.f[i] = t + i;
        if (interpreter->Invoke() != kTfLiteOk ||
            interpreter->tensor(y)->data.f[63] != 2.0f * (t + 63)) {
          ++failures[t];
        }
      }
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_THAT(failures, ElementsAre(0, 0, 0, 0));
}

}  // namespace
}  // namespace tflite
