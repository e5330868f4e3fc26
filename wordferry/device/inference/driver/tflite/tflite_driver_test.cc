#include "wordferry/device/inference/driver/tflite/tflite_driver.h"

#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "absl/log/capture_sink.h"
#include "absl/log/globals.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "platform/tflite/interpreter.h"
#include "platform/tflite/kernels/register.h"
#include "platform/tflite/writer/model_writer.h"
#include "translating/offline/translator/wnmtv2/tflite_driver_register.h"
#include "util/task/status_macros.h"
#include "util/task/status_matchers.h"
#include "wordferry/device/base/flatbuffer_util.h"
#include "wordferry/device/inference/allocator.h"
#include "wordferry/device/inference/device_executable.h"
#include "wordferry/device/inference/device_manager.h"
#include "wordferry/device/inference/driver/tflite/tflite_executable.h"
#include "wordferry/device/inference/pipeline_def_generated.h"
#include "wordferry/device/inference/pipeline_writer.h"

namespace wordferry {
namespace device {
namespace inference {
namespace driver {
namespace tflite {
namespace {

using ::testing::ElementsAre;
using ::testing::EndsWith;
using ::testing::HasSubstr;
using ::util::testing::StatusIs;
using inference::testing::BlobSpec;
using inference::testing::BufferRefSpec;
using inference::testing::EdgeSpec;
using inference::testing::ExecutableSpec;
using inference::testing::PipelineSpec;
using inference::testing::TensorAttrSpec;
using inference::testing::VariantSpec;
namespace tfl = ::tflite;

std::vector<uint8_t> Bytes(const std::string& s) {
  return std::vector<uint8_t>(s.begin(), s.end());
}

// y = x + c over [1, n]; c (tensor 1) holds zeros in the model and is
// aliased to the executable's buffer 0.
std::vector<uint8_t> AddModel(int n = 4) {
  tfl::ModelWriter writer;
  const int x = writer.AddTensor(tfl::TensorType_FLOAT32, {1, n}, "x");
  writer.AddTensor(tfl::TensorType_FLOAT32, {1, n}, "c",
                   tfl::ModelWriter::Bytes(std::vector<float>(n, 0.0f)));
  const int y = writer.AddTensor(tfl::TensorType_FLOAT32, {1, n}, "y");
  writer.AddBuiltinOperator(tfl::BuiltinOperator_ADD, {x, 1}, {y});
  writer.SetInputs({x});
  writer.SetOutputs({y});
  return Bytes(writer.Finish());
}

// One input of `type` that a single operator turns into a float output.
std::vector<uint8_t> OneInputModel(tfl::TensorType type) {
  tfl::ModelWriter writer;
  if (type == tfl::TensorType_INT64) {
    const int params =
        writer.AddTensor(tfl::TensorType_FLOAT32, {3, 4}, "params",
                         tfl::ModelWriter::Bytes(std::vector<float>(12, 1.0f)));
    const int x = writer.AddTensor(type, {4}, "x");
    const int y = writer.AddTensor(tfl::TensorType_FLOAT32, {4, 4}, "y");
    writer.AddBuiltinOperator(tfl::BuiltinOperator_GATHER, {params, x}, {y});
    writer.SetInputs({x});
    writer.SetOutputs({y});
  } else {
    tfl::ModelWriter::Quantization quantization;
    quantization.scale = {1.0f};
    quantization.zero_point = {0};
    const int x = writer.AddTensor(type, {1, 4}, "x", "", &quantization);
    const int y = writer.AddTensor(tfl::TensorType_FLOAT32, {1, 4}, "y");
    writer.AddBuiltinOperator(tfl::BuiltinOperator_DEQUANTIZE, {x}, {y});
    writer.SetInputs({x});
    writer.SetOutputs({y});
  }
  return Bytes(writer.Finish());
}

EdgeSpec Edge(const std::string& name, std::vector<int32_t> shape,
              int32_t index = 0, uint8_t data_type = kFloat32) {
  EdgeSpec edge;
  edge.name = name;
  edge.attr = TensorAttrSpec{data_type, shape, absl::nullopt};
  edge.graph_node_name = name;
  edge.graph_io_index = index;
  return edge;
}

VariantSpec AddVariant(int n = 4) {
  VariantSpec variant;
  variant.inputs = {Edge("x", {1, n})};
  variant.outputs = {Edge("y", {1, n})};
  variant.blob = BlobSpec{"tflite_flatbuffer", AddModel(n)};
  variant.buffer_refs = {BufferRefSpec{0, 1}};
  return variant;
}

std::vector<uint8_t> FloatBytes(const std::vector<float>& values) {
  return Bytes(tfl::ModelWriter::Bytes(values));
}

ExecutableSpec AddExecutable(std::vector<VariantSpec> variants = {AddVariant()},
                             std::vector<float> c = {10, 20, 30, 40}) {
  ExecutableSpec executable;
  executable.name = "adder";
  executable.target = inference::testing::TargetSpec{"tflite", "", 0};
  executable.variants = std::move(variants);
  executable.buffer_data = {FloatBytes(c)};
  return executable;
}

class TfliteDriverTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    translating::offline::translator::wnmtv2::RegisterTfliteDriver(1);
  }

  void SetUp() override {
    ASSERT_OK(manager_.RegisterDeviceType("tflite"));
    ASSERT_OK_AND_ASSIGN(queue_, manager_.ResolvePlacement(placement_));
  }

  absl::StatusOr<std::shared_ptr<DeviceExecutableSet>> Load(
      ExecutableSpec executable) {
    PipelineSpec spec;
    spec.name = "pipeline";
    spec.executables = {std::move(executable)};
    auto file = std::make_unique<FlatBufferFile<PipelineDef>>();
    RETURN_IF_ERROR(
        file->FromString("WFPE", inference::testing::WritePipelineToString(spec),
                         &FlatBufferFile<PipelineDef>::VerifierFnT));
    return manager_.LoadPipeline(std::move(file), {&placement_, 1}, nullptr);
  }

  std::shared_ptr<Buffer> NewBuffer(size_t bytes) {
    auto buffer = queue_->driver()->allocator()->Allocate(
        MemoryType::kDeviceVisible,
        BufferUsage::kTransfer | BufferUsage::kDispatch | BufferUsage::kMapping,
        bytes);
    EXPECT_OK(buffer.status());
    return *std::move(buffer);
  }
  std::shared_ptr<Buffer> FloatBuffer(const std::vector<float>& values) {
    auto buffer = NewBuffer(values.size() * sizeof(float));
    EXPECT_OK(buffer->WriteData(0, values.data(), values.size() * 4));
    return buffer;
  }
  std::vector<float> Floats(Buffer* buffer) {
    std::vector<float> values(buffer->byte_length() / 4);
    EXPECT_OK(buffer->ReadData(0, values.data(), buffer->byte_length()));
    return values;
  }

  absl::Status Dispatch(const DeviceExecutable* executable,
                        std::vector<BufferBinding> inputs,
                        std::vector<BufferBinding> outputs, int variant = 0,
                        Buffer* predication = nullptr) {
    DeviceQueue::DispatchRequest request;
    request.executable = executable;
    request.variant = variant;
    request.predication.buffer = predication;
    request.inputs = inputs;
    request.outputs = outputs;
    return queue_->Dispatch(request);
  }

  static BufferBinding Binding(const std::shared_ptr<Buffer>& buffer,
                               Shape shape, DataType type = kFloat32) {
    BufferBinding binding;
    binding.buffer = buffer.get();
    binding.attr = TensorAttr(type, shape);
    return binding;
  }
  static Shape Dims(std::vector<int> dims) {
    return Shape(dims.data(), static_cast<int>(dims.size()));
  }

  const DevicePlacement placement_{"tflite"};
  DeviceManager manager_;
  DeviceQueue* queue_ = nullptr;
};

TEST_F(TfliteDriverTest, RegisteredOnceWithTheFirstThreadCount) {
  translating::offline::translator::wnmtv2::RegisterTfliteDriver(4);
  ASSERT_OK_AND_ASSIGN(auto driver, DeviceDriverRegistry::Get()->Create("tflite"));
  auto* tflite = static_cast<TfliteDriver*>(driver.get());
  EXPECT_EQ(tflite->name(), "tflite");
  EXPECT_EQ(tflite->kernel_threads(), 1);
  ASSERT_EQ(tflite->dispatch_queues().size(), 1u);
  DeviceQueue* queue = tflite->dispatch_queues()[0];
  EXPECT_EQ(queue->name(), "tfl0");
  EXPECT_EQ(queue->caps(),
            DeviceQueueCaps::kTransfer | DeviceQueueCaps::kDispatch);
  EXPECT_EQ(tflite->transfer_queue(), queue);
  // Drivers of one factory share the resolver.
  ASSERT_OK_AND_ASSIGN(auto second, DeviceDriverRegistry::Get()->Create("tflite"));
  EXPECT_EQ(static_cast<TfliteDriver*>(second.get())->op_resolver(),
            tflite->op_resolver());
  EXPECT_THAT(RegisterTfliteDriver(tflite->op_resolver(), 1),
              StatusIs(absl::StatusCode::kAlreadyExists,
                       "Driver already registered: tflite"));
}

TEST_F(TfliteDriverTest, DispatchAddsTheAliasedConstantInPlace) {
  absl::SetVLogLevel("tflite_executable", 1);
  absl::CaptureLogSink capture;
  ASSERT_OK_AND_ASSIGN(auto set, Load(AddExecutable()));
  absl::SetVLogLevel("tflite_executable", 0);
  EXPECT_THAT(capture.Messages(),
              ElementsAre("Using 1 inference kernel threads"));
  ASSERT_OK_AND_ASSIGN(DeviceExecutable * executable, set->Find(placement_));

  auto x = FloatBuffer({1, 2, 3, 4});
  auto y = FloatBuffer({0, 0, 0, 0});
  ASSERT_OK(Dispatch(executable, {Binding(x, Dims({1, 4}))},
                     {Binding(y, Dims({1, 4}))}));
  EXPECT_THAT(Floats(y.get()), ElementsAre(11, 22, 33, 44));
  // The interpreter wrote straight into the buffer's memory.
  const auto* tflite_executable = static_cast<TfliteExecutable*>(executable);
  ASSERT_OK_AND_ASSIGN(auto mapping,
                       y->MapMemory<uint8_t>(MemoryAccess::kRead, 0, 16));
  EXPECT_EQ(tflite_executable->interpreter_for_testing(0)
                ->tensor(2)
                ->data.raw_const,
            reinterpret_cast<const char*>(mapping.data()));

  // Predicated off: nothing runs.
  auto off = NewBuffer(1);
  const uint8_t zero = 0;
  ASSERT_OK(off->WriteData(0, &zero, 1));
  auto untouched = FloatBuffer({7, 7, 7, 7});
  ASSERT_OK(Dispatch(executable, {Binding(x, Dims({1, 4}))},
                     {Binding(untouched, Dims({1, 4}))}, 0, off.get()));
  EXPECT_THAT(Floats(untouched.get()), ElementsAre(7, 7, 7, 7));
}

TEST_F(TfliteDriverTest, ConcurrentDispatchesRunOneAfterTheOther) {
  ASSERT_OK_AND_ASSIGN(auto set, Load(AddExecutable()));
  ASSERT_OK_AND_ASSIGN(DeviceExecutable * executable, set->Find(placement_));
  auto worker = [&](float base, std::vector<float>* last) {
    auto x = FloatBuffer({base, base, base, base});
    auto y = FloatBuffer({0, 0, 0, 0});
    for (int i = 0; i < 200; ++i) {
      ASSERT_OK(Dispatch(executable, {Binding(x, Dims({1, 4}))},
                         {Binding(y, Dims({1, 4}))}));
      *last = Floats(y.get());
      ASSERT_THAT(*last, ElementsAre(base + 10, base + 20, base + 30, base + 40));
    }
  };
  std::vector<float> a, b;
  std::thread first(worker, 100.0f, &a);
  std::thread second(worker, 200.0f, &b);
  first.join();
  second.join();
  EXPECT_THAT(a, ElementsAre(110, 120, 130, 140));
  EXPECT_THAT(b, ElementsAre(210, 220, 230, 240));
}

TEST_F(TfliteDriverTest, LoadErrors) {
  auto with_blob = [](std::string format, std::vector<uint8_t> data) {
    VariantSpec variant = AddVariant();
    variant.blob = BlobSpec{std::move(format), std::move(data)};
    return AddExecutable({variant});
  };
  tfl::ModelWriter custom_writer;
  const int cx = custom_writer.AddTensor(tfl::TensorType_FLOAT32, {1, 4}, "x");
  // Tensor 1 takes the variant's constant buffer ref.
  const int cc = custom_writer.AddTensor(tfl::TensorType_FLOAT32, {1, 4}, "c");
  const int cy = custom_writer.AddTensor(tfl::TensorType_FLOAT32, {1, 4}, "y");
  custom_writer.AddCustomOperator("NoSuchOp", {cx, cc}, {cy});
  custom_writer.SetInputs({cx});
  custom_writer.SetOutputs({cy});
  const std::vector<uint8_t> custom_model = Bytes(custom_writer.Finish());

  VariantSpec no_blob = AddVariant();
  no_blob.blob = absl::nullopt;
  VariantSpec bad_index = AddVariant();
  bad_index.inputs[0].graph_io_index = 1;
  VariantSpec bad_output_index = AddVariant();
  bad_output_index.outputs[0].graph_io_index = -1;
  VariantSpec bad_buffer = AddVariant();
  bad_buffer.buffer_refs = {BufferRefSpec{1, 1}};
  VariantSpec bad_tensor = AddVariant();
  bad_tensor.buffer_refs = {BufferRefSpec{0, 3}};
  ExecutableSpec empty_buffer = AddExecutable();
  empty_buffer.buffer_data = {{}};
  empty_buffer.buffer_data[0].clear();
  VariantSpec broken = AddVariant();
  broken.blob->data = Bytes("not a model at all");

  // t = x + c, y = t + s with s a state tensor: neither t nor s may take the
  // executable's constant data, which every variant shares.
  tfl::ModelWriter chain_writer;
  const int x = chain_writer.AddTensor(tfl::TensorType_FLOAT32, {1, 4}, "x");
  const int c = chain_writer.AddTensor(
      tfl::TensorType_FLOAT32, {1, 4}, "c",
      tfl::ModelWriter::Bytes(std::vector<float>(4, 0.0f)));
  const int t = chain_writer.AddTensor(tfl::TensorType_FLOAT32, {1, 4}, "t");
  const int state = chain_writer.AddTensor(tfl::TensorType_FLOAT32, {1, 4},
                                           "s", "", nullptr, true);
  const int y = chain_writer.AddTensor(tfl::TensorType_FLOAT32, {1, 4}, "y");
  chain_writer.AddBuiltinOperator(tfl::BuiltinOperator_ADD, {x, c}, {t});
  chain_writer.AddBuiltinOperator(tfl::BuiltinOperator_ADD, {t, state}, {y});
  chain_writer.SetInputs({x});
  chain_writer.SetOutputs({y});
  VariantSpec chain = AddVariant();
  chain.blob->data = Bytes(chain_writer.Finish());
  VariantSpec intermediate_ref = chain;
  intermediate_ref.buffer_refs = {BufferRefSpec{0, c}, BufferRefSpec{0, t}};
  VariantSpec output_ref = chain;
  output_ref.buffer_refs = {BufferRefSpec{0, y}};
  VariantSpec state_ref = chain;
  state_ref.buffer_refs = {BufferRefSpec{0, state}};

  // The graph input x is also the first operator's output: a run would write
  // into the caller's input buffer. The model check refuses it.
  tfl::ModelWriter overwrite_writer;
  const int ox = overwrite_writer.AddTensor(tfl::TensorType_FLOAT32, {1, 4}, "x");
  const int oc = overwrite_writer.AddTensor(
      tfl::TensorType_FLOAT32, {1, 4}, "c",
      tfl::ModelWriter::Bytes(std::vector<float>(4, 0.0f)));
  const int oy = overwrite_writer.AddTensor(tfl::TensorType_FLOAT32, {1, 4}, "y");
  overwrite_writer.AddBuiltinOperator(tfl::BuiltinOperator_ADD, {oc, oc}, {ox});
  overwrite_writer.AddBuiltinOperator(tfl::BuiltinOperator_ADD, {ox, oc}, {oy});
  overwrite_writer.SetInputs({ox});
  overwrite_writer.SetOutputs({oy});
  VariantSpec written_input = AddVariant();
  written_input.blob->data = Bytes(overwrite_writer.Finish());
  // The state tensor s as the graph input: the interpreter keeps it.
  tfl::ModelWriter state_input_writer;
  const int sx = state_input_writer.AddTensor(tfl::TensorType_FLOAT32, {1, 4},
                                              "s", "", nullptr, true);
  const int sc = state_input_writer.AddTensor(
      tfl::TensorType_FLOAT32, {1, 4}, "c",
      tfl::ModelWriter::Bytes(std::vector<float>(4, 0.0f)));
  const int sy = state_input_writer.AddTensor(tfl::TensorType_FLOAT32, {1, 4},
                                              "y");
  state_input_writer.AddBuiltinOperator(tfl::BuiltinOperator_ADD, {sx, sc},
                                        {sy});
  state_input_writer.SetInputs({sx});
  state_input_writer.SetOutputs({sy});
  VariantSpec state_input = AddVariant();
  state_input.blob->data = Bytes(state_input_writer.Finish());

  struct Case {
    const char* what;
    ExecutableSpec executable;
    absl::StatusCode code;
    std::string message;
  };
  const Case cases[] = {
      {"format", with_blob("tflite", AddModel()),
       absl::StatusCode::kInvalidArgument,
       "Unsupported executable format 'tflite'; only tflite_flatbuffer is "
       "supported"},
      {"no format", with_blob("", AddModel()),
       absl::StatusCode::kInvalidArgument,
       "Unsupported executable format ''; only tflite_flatbuffer is "
       "supported"},
      {"no data", with_blob("tflite_flatbuffer", {}),
       absl::StatusCode::kInvalidArgument, "No binary blob present for adder"},
      {"damaged", with_blob("tflite_flatbuffer", Bytes("not a model at all")),
       absl::StatusCode::kInvalidArgument,
       "Unable to load model flatbuffer for adder"},
      {"missing operator", with_blob("tflite_flatbuffer", custom_model),
       absl::StatusCode::kInvalidArgument,
       "Failed to initialize interpreter for adder"},
      {"short constant", AddExecutable({AddVariant()}, {1, 2, 3}),
       absl::StatusCode::kInternal,
       "Failed to alias internal tensor buffer to shared data"},
      {"second of three", AddExecutable({AddVariant(), broken, AddVariant()}),
       absl::StatusCode::kInvalidArgument,
       "Unable to load model flatbuffer for adder"},
      {"no blob record", AddExecutable({no_blob}),
       absl::StatusCode::kInvalidArgument, "has no binary blob record"},
      {"input index", AddExecutable({bad_index}),
       absl::StatusCode::kInvalidArgument, "graph node index 1"},
      {"output index", AddExecutable({bad_output_index}),
       absl::StatusCode::kInvalidArgument, "graph node index -1"},
      {"buffer index", AddExecutable({bad_buffer}),
       absl::StatusCode::kInvalidArgument, "names buffer 1 of 1"},
      {"tensor index", AddExecutable({bad_tensor}),
       absl::StatusCode::kInvalidArgument, "names tensor 3"},
      {"intermediate ref", AddExecutable({chain, intermediate_ref}),
       absl::StatusCode::kInvalidArgument,
       "Buffer ref 1 of variant 1 of executable 'adder' names tensor 2, "
       "which the interpreter writes"},
      {"output ref", AddExecutable({output_ref}),
       absl::StatusCode::kInvalidArgument,
       "names tensor 4, which the interpreter writes"},
      {"state ref", AddExecutable({state_ref}),
       absl::StatusCode::kInvalidArgument,
       "names tensor 3, which the interpreter writes"},
      {"written input", AddExecutable({written_input}),
       absl::StatusCode::kInvalidArgument,
       "Unable to load model flatbuffer for adder"},
      {"state input", AddExecutable({state_input}),
       absl::StatusCode::kInvalidArgument,
       "Variant 0 of executable 'adder' input edge 0 names tensor 0, which "
       "the interpreter writes"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_THAT(Load(c.executable).status(),
                StatusIs(c.code, HasSubstr(c.message)));
  }
  // A buffer without data: the pipeline writer leaves the field out.
  EXPECT_THAT(Load(empty_buffer).status(),
              StatusIs(absl::StatusCode::kInvalidArgument,
                       HasSubstr("which has no data")));
}

// Outputs no operator writes: the model's constant c, the executable's
// constant d and the graph input x passed through. Each is copied into the
// caller's buffer; none is pointed at it, so the next run still reads the
// constants.
TEST_F(TfliteDriverTest, OutputsNoOperatorWritesAreCopied) {
  tfl::ModelWriter writer;
  const int x = writer.AddTensor(tfl::TensorType_FLOAT32, {1, 4}, "x");
  const int c = writer.AddTensor(
      tfl::TensorType_FLOAT32, {1, 4}, "c",
      tfl::ModelWriter::Bytes(std::vector<float>{1, 2, 3, 4}));
  const int d = writer.AddTensor(tfl::TensorType_FLOAT32, {1, 4}, "d");
  const int y = writer.AddTensor(tfl::TensorType_FLOAT32, {1, 4}, "y");
  const int z = writer.AddTensor(tfl::TensorType_FLOAT32, {1, 4}, "z");
  writer.AddBuiltinOperator(tfl::BuiltinOperator_ADD, {x, c}, {y});
  writer.AddBuiltinOperator(tfl::BuiltinOperator_ADD, {y, d}, {z});
  writer.SetInputs({x});
  writer.SetOutputs({z, c, d, x});
  VariantSpec variant;
  variant.inputs = {Edge("x", {1, 4})};
  variant.outputs = {Edge("z", {1, 4}, 0), Edge("c", {1, 4}, 1),
                     Edge("d", {1, 4}, 2), Edge("x_out", {1, 4}, 3)};
  variant.blob = BlobSpec{"tflite_flatbuffer", Bytes(writer.Finish())};
  variant.buffer_refs = {BufferRefSpec{0, d}};
  ASSERT_OK_AND_ASSIGN(auto set, Load(AddExecutable({variant})));
  ASSERT_OK_AND_ASSIGN(DeviceExecutable * executable, set->Find(placement_));

  auto in = FloatBuffer({1, 1, 1, 1});
  for (int run = 0; run < 2; ++run) {
    SCOPED_TRACE(run);
    std::vector<std::shared_ptr<Buffer>> outs;
    std::vector<BufferBinding> bindings;
    for (int i = 0; i < 4; ++i) {
      outs.push_back(FloatBuffer({0, 0, 0, 0}));
      bindings.push_back(Binding(outs.back(), Dims({1, 4})));
    }
    ASSERT_OK(Dispatch(executable, {Binding(in, Dims({1, 4}))}, bindings));
    EXPECT_THAT(Floats(outs[0].get()), ElementsAre(12, 23, 34, 45));
    EXPECT_THAT(Floats(outs[1].get()), ElementsAre(1, 2, 3, 4));
    EXPECT_THAT(Floats(outs[2].get()), ElementsAre(10, 20, 30, 40));
    EXPECT_THAT(Floats(outs[3].get()), ElementsAre(1, 1, 1, 1));
    // What the caller does with its buffers afterwards is its own.
    for (int i = 1; i < 4; ++i) {
      ASSERT_OK(outs[i]->WriteData(0, std::vector<float>(4, 99).data(), 16));
    }
  }
  const auto* interpreter =
      static_cast<TfliteExecutable*>(executable)->interpreter_for_testing(0);
  EXPECT_EQ(interpreter->tensor(c)->allocation_type, kTfLiteMmapRo);
  EXPECT_EQ(interpreter->tensor(c)->data.f[3], 4.0f);
  EXPECT_EQ(interpreter->tensor(z)->allocation_type, kTfLiteMmapRo);
}

TEST_F(TfliteDriverTest, RunErrorsLeaveTheExecutableUsable) {
  ExecutableSpec executable = AddExecutable({AddVariant(6)}, {1, 1, 1, 1, 1, 1});
  ASSERT_OK_AND_ASSIGN(auto set, Load(executable));
  ASSERT_OK_AND_ASSIGN(DeviceExecutable * adder, set->Find(placement_));
  auto x = FloatBuffer({1, 2, 3, 4, 5, 6});
  auto y = FloatBuffer({0, 0, 0, 0, 0, 0});
  auto short_y = FloatBuffer({0, 0, 0, 0, 0});

  EXPECT_THAT(Dispatch(adder, {Binding(x, Dims({1, 5}))},
                       {Binding(y, Dims({1, 6}))}),
              StatusIs(absl::StatusCode::kFailedPrecondition,
                       "Shape mismatch between Executable and tflite for x; "
                       "executable has shape [1,5] but tflite reports 1,6"));
  EXPECT_THAT(Dispatch(adder, {Binding(x, Dims({1, -1}))},
                       {Binding(y, Dims({1, 6}))}),
              StatusIs(absl::StatusCode::kFailedPrecondition,
                       EndsWith(" but tflite reports 1,6")));
  EXPECT_THAT(Dispatch(adder, {Binding(x, Dims({1, 6}))},
                       {Binding(y, Dims({1, 6}))}, 3),
              StatusIs(absl::StatusCode::kInvalidArgument));
  EXPECT_THAT(Dispatch(adder, {Binding(x, Dims({1, 6}))},
                       {Binding(short_y, Dims({1, 6}))}),
              StatusIs(absl::StatusCode::kFailedPrecondition, HasSubstr("y")));
  ASSERT_OK(Dispatch(adder, {Binding(x, Dims({1, 6}))},
                     {Binding(y, Dims({1, 6}))}));
  EXPECT_THAT(Floats(y.get()), ElementsAre(2, 3, 4, 5, 6, 7));

  EXPECT_DEATH(
      (void)Dispatch(adder, {}, {Binding(y, Dims({1, 6}))}),
      "tflite_executable:291\\] Check failed: "
      "input_edges.size\\(\\) == dispatch_request.input_buffers.size\\(\\)");
}

TEST_F(TfliteDriverTest, UnsupportedAndMismatchedTypes) {
  VariantSpec int64_variant;
  int64_variant.inputs = {Edge("x", {4}, 0, kInt32)};
  int64_variant.outputs = {Edge("y", {4, 4})};
  int64_variant.blob = BlobSpec{"tflite_flatbuffer",
                                OneInputModel(tfl::TensorType_INT64)};
  VariantSpec uint8_variant;
  uint8_variant.inputs = {Edge("x", {1, 4})};
  uint8_variant.outputs = {Edge("y", {1, 4})};
  uint8_variant.blob = BlobSpec{"tflite_flatbuffer",
                                OneInputModel(tfl::TensorType_UINT8)};
  ExecutableSpec spec = AddExecutable({int64_variant, uint8_variant});
  spec.buffer_data.clear();
  ASSERT_OK_AND_ASSIGN(auto set, Load(spec));
  ASSERT_OK_AND_ASSIGN(DeviceExecutable * executable, set->Find(placement_));
  auto x = NewBuffer(32);
  auto y = NewBuffer(64);
  EXPECT_THAT(Dispatch(executable, {Binding(x, Dims({4}), kInt32)},
                       {Binding(y, Dims({4, 4}))}, 0),
              StatusIs(absl::StatusCode::kUnimplemented,
                       "Unsupported tensor data type: x"));
  EXPECT_THAT(Dispatch(executable, {Binding(x, Dims({1, 4}))},
                       {Binding(y, Dims({1, 4}))}, 1),
              StatusIs(absl::StatusCode::kFailedPrecondition,
                       "Data type mismatch between Executable and tflite for "
                       "x; executable has data type float32 but tflite "
                       "reports uint8"));
}

TEST(TfliteConversionTest, TypesAndShapes) {
  DataType data_type = kInvalid;
  for (auto [tflite_type, expected] :
       {std::pair{kTfLiteFloat32, kFloat32}, {kTfLiteInt32, kInt32},
        {kTfLiteUInt8, kUint8}, {kTfLiteBool, kBool}, {kTfLiteInt16, kInt16}}) {
    ASSERT_TRUE(ConvertDataType(tflite_type, &data_type));
    EXPECT_EQ(data_type, expected);
    TfLiteType back = kTfLiteNoType;
    ASSERT_TRUE(ConvertDataType(expected, &back));
    EXPECT_EQ(back, tflite_type);
  }
  data_type = kBool;
  EXPECT_FALSE(ConvertDataType(kTfLiteInt64, &data_type));
  EXPECT_FALSE(ConvertDataType(kTfLiteInt8, &data_type));
  EXPECT_EQ(data_type, kBool);
  TfLiteType tflite_type = kTfLiteNoType;
  EXPECT_FALSE(ConvertDataType(kInvalid, &tflite_type));

  TfLiteIntArray* dims = TfLiteIntArrayCreate(7);
  for (int i = 0; i < 7; ++i) dims->data[i] = 1;
  Shape shape;
  EXPECT_FALSE(ConvertShape(dims, &shape));
  dims->size = 2;
  ASSERT_TRUE(ConvertShape(dims, &shape));
  EXPECT_EQ(shape.DebugString(), "[1,1]");
  EXPECT_TRUE(AreTfLiteShapesEqual(shape, dims));
  dims->data[1] = -1;
  shape[1] = -1;
  EXPECT_FALSE(AreTfLiteShapesEqual(shape, dims));
  dims->size = 0;
  EXPECT_TRUE(AreTfLiteShapesEqual(Shape(), dims));
  EXPECT_FALSE(AreTfLiteShapesEqual(Shape(), nullptr));
  TfLiteIntArrayFree(dims);
}

}  // namespace
}  // namespace tflite
}  // namespace driver
}  // namespace inference
}  // namespace device
}  // namespace wordferry
