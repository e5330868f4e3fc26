#include "platform/tflite/model.h"

#include <cstring>
#include <string>
#include <vector>

#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "platform/tflite/builtin_op_data.h"
#include "platform/tflite/interpreter_builder.h"
#include "platform/tflite/model_summary.h"
#include "platform/tflite/schema_generated.h"
#include "platform/tflite/test_util.h"
#include "platform/tflite/writer/model_writer.h"
#include "util/task/status_matchers.h"

namespace tflite {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::SizeIs;
using ::testing::UnorderedElementsAre;
using ::tflite::testing::CapturingReporter;
using ::util::testing::StatusIs;

std::string Fixture() {
  return tflite::testing::ReadFile(
      tflite::testing::TestDataPath("selfie_segmentation.tflite"));
}

void ExpectFixtureSummary(const FlatBufferModel& model) {
  ASSERT_OK_AND_ASSIGN(ModelSummary summary, SummarizeModel(model));
  EXPECT_EQ(summary.version, 3u);
  EXPECT_EQ(summary.subgraph_count, 1);
  EXPECT_EQ(summary.tensor_count, 360);
  EXPECT_EQ(summary.tensor_type_counts[kTfLiteFloat16], 110);
  EXPECT_EQ(summary.operator_count, 246);
  std::vector<std::string> names;
  for (const auto& code : summary.operator_codes) {
    names.push_back(code.name);
    if (code.name == "DEQUANTIZE") {
      EXPECT_EQ(code.version, 2);
    }
    EXPECT_EQ(code.is_custom, code.name == "Convolution2DTransposeBias");
  }
  EXPECT_THAT(names, UnorderedElementsAre(
                         "DEQUANTIZE", "CONV_2D", "HARD_SWISH", "RELU",
                         "DEPTHWISE_CONV_2D", "AVERAGE_POOL_2D", "LOGISTIC",
                         "MUL", "ADD", "RESIZE_BILINEAR",
                         "Convolution2DTransposeBias"));
  ASSERT_THAT(summary.inputs, SizeIs(1));
  EXPECT_EQ(summary.inputs[0].name, "input_1");
  EXPECT_EQ(summary.inputs[0].type, kTfLiteFloat32);
  EXPECT_THAT(summary.inputs[0].shape, ElementsAre(1, 256, 256, 3));
  ASSERT_THAT(summary.outputs, SizeIs(1));
  EXPECT_EQ(summary.outputs[0].name, "activation_10");
  EXPECT_THAT(summary.outputs[0].shape, ElementsAre(1, 256, 256, 1));
}

TEST(FixtureTest, LoadsThroughEveryBuildPath) {
  const std::string bytes = Fixture();
  ASSERT_EQ(bytes.size(), 249024u);
  CapturingReporter reporter;
  auto from_buffer =
      FlatBufferModel::BuildFromBuffer(bytes.data(), bytes.size(), &reporter);
  ASSERT_NE(from_buffer, nullptr);
  ExpectFixtureSummary(*from_buffer);
  auto verified = FlatBufferModel::VerifyAndBuildFromBuffer(
      bytes.data(), bytes.size(), nullptr, &reporter);
  ASSERT_NE(verified, nullptr);
  ExpectFixtureSummary(*verified);
  auto from_file = FlatBufferModel::VerifyAndBuildFromFile(
      tflite::testing::TestDataPath("selfie_segmentation.tflite").c_str(),
      nullptr, &reporter);
  ASSERT_NE(from_file, nullptr);
  ExpectFixtureSummary(*from_file);
  EXPECT_THAT(reporter.reports, IsEmpty());
  // Read in place, never copied.
  EXPECT_EQ(from_buffer->allocation()->base(), bytes.data());
  EXPECT_EQ(reinterpret_cast<const void*>(from_buffer->GetModel()),
            reinterpret_cast<const void*>(
                bytes.data() + *reinterpret_cast<const uint32_t*>(bytes.data())));
}

TEST(FixtureTest, BuildReportsEveryMissingOperator) {
  const std::string bytes = Fixture();
  CapturingReporter reporter;
  auto model =
      FlatBufferModel::BuildFromBuffer(bytes.data(), bytes.size(), &reporter);
  ASSERT_NE(model, nullptr);
  MutableOpResolver resolver;
  for (BuiltinOperator op : {BuiltinOperator_DEQUANTIZE, BuiltinOperator_RELU,
                             BuiltinOperator_LOGISTIC, BuiltinOperator_MUL,
                             BuiltinOperator_ADD}) {
    resolver.AddBuiltin(op, tflite::testing::NoopKernel());
  }
  std::unique_ptr<Interpreter> interpreter = std::make_unique<Interpreter>();
  EXPECT_EQ(InterpreterBuilder(*model, resolver)(&interpreter), kTfLiteError);
  EXPECT_EQ(interpreter, nullptr);
  EXPECT_THAT(reporter.reports,
              UnorderedElementsAre(
                  "Unsupported builtin operator CONV_2D version 1",
                  "Unsupported builtin operator HARD_SWISH version 1",
                  "Unsupported builtin operator DEPTHWISE_CONV_2D version 1",
                  "Unsupported builtin operator AVERAGE_POOL_2D version 1",
                  "Unsupported builtin operator RESIZE_BILINEAR version 1",
                  "Unsupported custom operator Convolution2DTransposeBias "
                  "version 1"));
  EXPECT_THAT(CheckModelOperators(*model, resolver),
              StatusIs(absl::StatusCode::kUnimplemented,
                       "Operators not supported: CONV_2D version 1, "
                       "HARD_SWISH version 1, DEPTHWISE_CONV_2D version 1, "
                       "AVERAGE_POOL_2D version 1, RESIZE_BILINEAR version 1, "
                       "custom Convolution2DTransposeBias version 1"));
}

TEST(FixtureTest, BuildsAllocatesAndRunsWithEveryOperatorAvailable) {
  const std::string bytes = Fixture();
  CapturingReporter reporter;
  auto model =
      FlatBufferModel::BuildFromBuffer(bytes.data(), bytes.size(), &reporter);
  ASSERT_NE(model, nullptr);
  MutableOpResolver resolver;
  for (int code : {BuiltinOperator_DEQUANTIZE, BuiltinOperator_CONV_2D,
                   BuiltinOperator_HARD_SWISH, BuiltinOperator_RELU,
                   BuiltinOperator_DEPTHWISE_CONV_2D,
                   BuiltinOperator_AVERAGE_POOL_2D, BuiltinOperator_LOGISTIC,
                   BuiltinOperator_MUL, BuiltinOperator_ADD,
                   BuiltinOperator_RESIZE_BILINEAR}) {
    resolver.AddBuiltin(static_cast<BuiltinOperator>(code),
                        tflite::testing::NoopKernel());
  }
  resolver.AddCustom("Convolution2DTransposeBias", tflite::testing::NoopKernel());
  ASSERT_OK(CheckModelOperators(*model, resolver));
  std::unique_ptr<Interpreter> interpreter;
  ASSERT_EQ(InterpreterBuilder(*model, resolver)(&interpreter), kTfLiteOk);
  EXPECT_EQ(interpreter->tensors_size(), 360u);
  EXPECT_EQ(interpreter->nodes_size(), 246u);
  EXPECT_THAT(interpreter->inputs(), ElementsAre(0));
  EXPECT_THAT(interpreter->outputs(), ElementsAre(249));
  int float16_constants = 0;
  for (size_t i = 0; i < interpreter->tensors_size(); ++i) {
    const TfLiteTensor* t = interpreter->tensor(static_cast<int>(i));
    if (t->type == kTfLiteFloat16 && t->allocation_type == kTfLiteMmapRo) {
      ++float16_constants;
      EXPECT_GE(t->data.raw_const, bytes.data());
      EXPECT_LE(t->data.raw_const + t->bytes, bytes.data() + bytes.size());
    }
  }
  EXPECT_EQ(float16_constants, 110);
  // Options arrive parsed.
  const auto& conv = *interpreter->node_and_registration(2);
  EXPECT_EQ(conv.second.builtin_code, BuiltinOperator_CONV_2D);
  const auto* params = static_cast<const TfLiteConvParams*>(conv.first.builtin_data);
  ASSERT_NE(params, nullptr);
  EXPECT_GE(params->stride_width, 1);
  EXPECT_EQ(params->dilation_width_factor, 1);
  EXPECT_EQ(interpreter->node_and_registration(0)->first.builtin_data, nullptr);
  ASSERT_EQ(interpreter->AllocateTensors(), kTfLiteOk);
  EXPECT_EQ(interpreter->Invoke(), kTfLiteOk);
  EXPECT_THAT(reporter.reports, IsEmpty());
}

TEST(FixtureTest, MissingFileIsReported) {
  CapturingReporter reporter;
  EXPECT_EQ(FlatBufferModel::VerifyAndBuildFromFile("/nonexistent/model.tflite",
                                                    nullptr, &reporter),
            nullptr);
  ASSERT_THAT(reporter.reports, SizeIs(1));
  EXPECT_THAT(reporter.reports[0], HasSubstr("Could not open"));
}

// y = x + c with a custom operator after it, a quantised constant and a
// signature: something in every table the checks look at.
struct SmallModel {
  ModelWriter writer;
  int x, c, y, z;
  SmallModel() {
    x = writer.AddTensor(TensorType_FLOAT32, {1, 3}, "x");
    // A pattern that finds the constant's bytes in the file.
    c = writer.AddTensor(TensorType_FLOAT32, {3}, "c",
                         ModelWriter::Bytes<float>({1.5f, 2.5f, 3.5f}));
    y = writer.AddTensor(TensorType_FLOAT32, {1, 3}, "y");
    ModelWriter::Quantization q;
    q.scale = {0.5f, 0.25f, 0.125f};
    q.zero_point = {0, 0, 0};
    q.quantized_dimension = 1;
    z = writer.AddTensor(TensorType_INT8, {1, 3}, "z", "", &q);
    writer.AddBuiltinOperator(BuiltinOperator_ADD, {x, c}, {y});
    writer.AddCustomOperator("Probe", {y}, {z}, "\x01\x02");
    writer.SetInputs({x});
    writer.SetOutputs({z});
    writer.AddSignature("serving_default", {{"x", x}}, {{"z", z}});
  }
};

std::unique_ptr<FlatBufferModel> Build(const std::string& bytes,
                                       CapturingReporter* reporter) {
  return FlatBufferModel::BuildFromBuffer(bytes.data(), bytes.size(), reporter);
}

TEST(ModelCheckTest, SmallModelLoads) {
  const std::string bytes = SmallModel().writer.Finish();
  CapturingReporter reporter;
  EXPECT_NE(Build(bytes, &reporter), nullptr);
  EXPECT_THAT(reporter.reports, IsEmpty());
}

TEST(ModelCheckTest, EveryTruncationIsRefused) {
  const std::string bytes = SmallModel().writer.Finish();
  for (size_t length = 0; length < bytes.size(); ++length) {
    // A fresh heap copy, so that nothing past `length` is readable.
    std::vector<char> prefix(bytes.begin(), bytes.begin() + length);
    CapturingReporter reporter;
    auto model = FlatBufferModel::VerifyAndBuildFromBuffer(
        prefix.data(), prefix.size(), nullptr, &reporter);
    EXPECT_EQ(model, nullptr) << "length " << length;
    ASSERT_THAT(reporter.reports, SizeIs(1)) << "length " << length;
    EXPECT_THAT(reporter.reports[0], HasSubstr("Model check failed"));
  }
}

void PutU32(std::string* bytes, size_t at, uint32_t value) {
  std::memcpy(&(*bytes)[at], &value, 4);
}

struct DamageCase {
  const char* name;
  void (*damage)(SmallModel* model);          // before writing
  void (*patch)(std::string* bytes);          // after writing
  const char* report;
};

const DamageCase kDamageCases[] = {
    {"identifier TFL2", nullptr,
     [](std::string* b) { (*b)[7] = '2'; }, "file identifier is not TFL3"},
    {"version 2", [](SmallModel* m) { m->writer.SetVersion(2); }, nullptr,
     "schema version 2 is not supported"},
    {"root offset past the end", nullptr,
     [](std::string* b) { PutU32(b, 0, static_cast<uint32_t>(b->size() + 64)); },
     "the flatbuffer does not verify"},
    {"vector length past the end", nullptr,
     [](std::string* b) {
       const float pattern[] = {1.5f, 2.5f, 3.5f};
       const size_t at = b->find(std::string(
           reinterpret_cast<const char*>(pattern), sizeof(pattern)));
       ASSERT_NE(at, std::string::npos);
       PutU32(b, at - 4, 0x7ffffff0u);
     },
     "the flatbuffer does not verify"},
    {"operator code index", [](SmallModel* m) { m->writer.SetOperatorCodeIndex(1, 7); },
     nullptr, "operator 1 of subgraph 0 has operator code index 7, out of range"},
    {"tensor buffer index", [](SmallModel* m) { m->writer.SetTensorBuffer(m->c, 99); },
     nullptr, "tensor 1 of subgraph 0 has buffer index 99, out of range"},
    {"operator input index",
     [](SmallModel* m) {
       m->writer.AddBuiltinOperator(BuiltinOperator_ADD, {m->x, 9}, {m->y});
     },
     nullptr, "operator 2's input of subgraph 0 names tensor 9, out of range"},
    {"constant one byte short",
     [](SmallModel* m) {
       m->writer.AddTensor(TensorType_FLOAT32, {3}, "short",
                           std::string(11, '\x01'));
     },
     nullptr, "constant data of tensor 4 of subgraph 0 has 11 bytes, its shape "
              "and type need 12"},
    {"byte size beyond 64 bits",
     [](SmallModel* m) {
       m->writer.AddTensor(TensorType_FLOAT32, {1 << 30, 1 << 30, 1 << 30},
                           "huge");
     },
     nullptr, "tensor 4 of subgraph 0 has an invalid shape"},
    {"CUSTOM without a name",
     [](SmallModel* m) {
       m->writer.AddBuiltinOperator(BuiltinOperator_CUSTOM, {m->x}, {m->y});
     },
     nullptr, "CUSTOM without a name"},
    {"unknown builtin code",
     [](SmallModel* m) {
       m->writer.AddBuiltinOperator(static_cast<BuiltinOperator>(250), {m->x},
                                    {m->y});
     },
     nullptr, "unknown builtin code 250"},
    {"unknown tensor type",
     [](SmallModel* m) {
       m->writer.AddTensor(static_cast<TensorType>(40), {1}, "odd");
     },
     nullptr, "tensor 4 of subgraph 0 has unknown type 40"},
    {"per-axis scales against the wrong dimension",
     [](SmallModel* m) {
       ModelWriter::Quantization q;
       q.scale = {1.0f, 1.0f};
       q.zero_point = {0, 0};
       q.quantized_dimension = 1;
       m->writer.AddTensor(TensorType_INT8, {1, 3}, "q", "", &q);
     },
     nullptr, "has 2 scales for a dimension of 3"},
    {"zero points missing",
     [](SmallModel* m) {
       ModelWriter::Quantization q;
       q.scale = {1.0f};
       m->writer.AddTensor(TensorType_INT8, {1}, "q", "", &q);
     },
     nullptr, "has 1 scales but 0 zero points"},
    {"signature tensor index",
     [](SmallModel* m) { m->writer.AddSignature("bad", {{"a", 40}}, {}); },
     nullptr, "signature 1 maps 'a' to tensor 40, out of range"},
    {"subgraph output index",
     [](SmallModel* m) { m->writer.SetOutputs({12}); }, nullptr,
     "an output of subgraph 0 names tensor 12"},
};

TEST(ModelCheckTest, DamagedModelsAreRefusedNamingTheCheck) {
  for (const DamageCase& c : kDamageCases) {
    SCOPED_TRACE(c.name);
    SmallModel model;
    if (c.damage != nullptr) c.damage(&model);
    std::string bytes = model.writer.Finish();
    if (c.patch != nullptr) c.patch(&bytes);
    CapturingReporter reporter;
    EXPECT_EQ(Build(bytes, &reporter), nullptr);
    ASSERT_THAT(reporter.reports, SizeIs(1));
    EXPECT_THAT(reporter.reports[0], HasSubstr(c.report));
  }
}

// Each tensor has one writer: an operator, or the caller through a graph
// input; no operator writes a constant, a graph input or its own input.
TEST(ModelCheckTest, TensorsWithoutASingleWriterAreRefused) {
  struct Case {
    const char* name;
    void (*build)(ModelWriter* writer);
    const char* report;
  };
  const Case cases[] = {
      {"operator writes a constant",
       [](ModelWriter* w) {
         const int x = w->AddTensor(TensorType_FLOAT32, {1, 4, 8}, "x");
         const int n = w->AddTensor(TensorType_INT32, {1}, "n");
         const int axis = w->AddTensor(TensorType_INT32, {1}, "axis",
                                       ModelWriter::Bytes<int32_t>({2}));
         const int y = w->AddTensor(TensorType_FLOAT32, {1, 4, 1}, "y");
         w->AddBuiltinOperator(BuiltinOperator_SUM, {x, axis}, {y});
         w->AddBuiltinOperator(BuiltinOperator_SHAPE, {n}, {axis});
         w->SetInputs({x, n});
         w->SetOutputs({y});
       },
       "Model check failed: in subgraph 0, operator 1 writes constant tensor "
       "2 ('axis')"},
      {"two operators write one tensor",
       [](ModelWriter* w) {
         const int x = w->AddTensor(TensorType_FLOAT32, {2}, "x");
         const int s = w->AddTensor(TensorType_INT32, {1}, "s");
         const int y = w->AddTensor(TensorType_FLOAT32, {2}, "y");
         w->AddBuiltinOperator(BuiltinOperator_NEG, {x}, {y});
         w->AddBuiltinOperator(BuiltinOperator_BROADCAST_TO, {x, s}, {y});
         w->SetInputs({x, s});
         w->SetOutputs({y});
       },
       "tensor 2 ('y') is written by operator 0 and operator 1"},
      {"operator writes a graph input",
       [](ModelWriter* w) {
         const int x = w->AddTensor(TensorType_FLOAT32, {4}, "x");
         const int a = w->AddTensor(TensorType_FLOAT32, {4}, "a");
         const int y = w->AddTensor(TensorType_FLOAT32, {4}, "y");
         w->AddBuiltinOperator(BuiltinOperator_SQRT, {x}, {y});
         w->AddBuiltinOperator(BuiltinOperator_SUB, {a, y}, {x});
         w->SetInputs({x, a});
         w->SetOutputs({y});
       },
       "operator 1 writes graph input tensor 0 ('x')"},
      {"operator reads its own output",
       [](ModelWriter* w) {
         const int a = w->AddTensor(TensorType_INT32, {1}, "a");
         const int y = w->AddTensor(TensorType_INT32, {2}, "y");
         w->AddBuiltinOperator(BuiltinOperator_CONCATENATION, {a, y}, {y});
         w->SetInputs({a});
         w->SetOutputs({y});
       },
       "operator 0 reads tensor 1 ('y'), which it writes"},
      {"operator writes one tensor twice",
       [](ModelWriter* w) {
         const int x = w->AddTensor(TensorType_FLOAT32, {2, 1}, "x");
         const int y = w->AddTensor(TensorType_FLOAT32, {1}, "y");
         w->AddBuiltinOperator(BuiltinOperator_UNPACK, {x}, {y, y});
         w->SetInputs({x});
         w->SetOutputs({y});
       },
       "operator 0 writes tensor 1 ('y') twice"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ModelWriter writer;
    c.build(&writer);
    const std::string bytes = writer.Finish();
    CapturingReporter reporter;
    EXPECT_EQ(Build(bytes, &reporter), nullptr);
    EXPECT_THAT(reporter.reports, ElementsAre(HasSubstr(c.report)));
  }

  // Reading a tensor twice, passing a graph input through as an output and
  // writing what a later operator reads are all fine.
  ModelWriter writer;
  const int x = writer.AddTensor(TensorType_FLOAT32, {2}, "x");
  const int y = writer.AddTensor(TensorType_FLOAT32, {2}, "y");
  const int z = writer.AddTensor(TensorType_FLOAT32, {2}, "z");
  writer.AddBuiltinOperator(BuiltinOperator_ADD, {x, x}, {y});
  writer.AddBuiltinOperator(BuiltinOperator_ADD, {y, x}, {z});
  writer.SetInputs({x});
  writer.SetOutputs({z, x});
  const std::string bytes = writer.Finish();
  CapturingReporter reporter;
  EXPECT_NE(Build(bytes, &reporter), nullptr);
  EXPECT_THAT(reporter.reports, IsEmpty());
}

// Flatbuffers reads scalars of up to 8 bytes in place: bytes at an odd
// address are read from an aligned copy.
TEST(ModelCheckTest, MisalignedBytesAreReadFromAnAlignedCopy) {
  const std::string model_bytes = SmallModel().writer.Finish();
  // A heap block starts aligned for any type.
  std::vector<char> storage(model_bytes.size() + 1);
  char* misaligned = storage.data() + 1;
  std::memcpy(misaligned, model_bytes.data(), model_bytes.size());
  CapturingReporter reporter;
  auto model = FlatBufferModel::BuildFromBuffer(misaligned, model_bytes.size(),
                                                &reporter);
  ASSERT_NE(model, nullptr) << reporter.reports[0];
  const void* base = model->allocation()->base();
  EXPECT_NE(base, misaligned);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(base) % 8, 0u);
  EXPECT_EQ(std::memcmp(base, model_bytes.data(), model_bytes.size()), 0);
  MutableOpResolver resolver;
  resolver.AddBuiltin(BuiltinOperator_ADD, tflite::testing::FloatAddKernel());
  resolver.AddCustom("Probe", tflite::testing::NoopKernel(), 1);
  std::unique_ptr<Interpreter> interpreter;
  ASSERT_EQ(InterpreterBuilder(*model, resolver)(&interpreter), kTfLiteOk);
  // The constant is read from the copy.
  EXPECT_EQ(interpreter->tensor(1)->data.f[2], 3.5f);
  EXPECT_THAT(reporter.reports, IsEmpty());
}

TEST(ModelCheckTest, ExtraVerifierCanRefuse) {
  class Refuse : public TfLiteVerifier {
   public:
    bool Verify(const char*, int length, ErrorReporter*) override {
      seen_length = length;
      return false;
    }
    int seen_length = 0;
  } refuse;
  const std::string bytes = SmallModel().writer.Finish();
  CapturingReporter reporter;
  EXPECT_EQ(FlatBufferModel::VerifyAndBuildFromBuffer(
                bytes.data(), bytes.size(), &refuse, &reporter),
            nullptr);
  EXPECT_EQ(refuse.seen_length, static_cast<int>(bytes.size()));
  EXPECT_THAT(reporter.reports, ElementsAre(HasSubstr("extra verifier")));
}

TEST(ModelCheckTest, OutOfLineBuffersMustLieInsideTheBytes) {
  // Build by hand: a buffer whose bytes sit after the flatbuffer.
  for (uint64_t offset_past_end : {0u, 1u}) {
    flatbuffers::FlatBufferBuilder fbb;
    const float values[] = {4.0f, 5.0f};
    std::vector<flatbuffers::Offset<Buffer>> buffers = {CreateBuffer(fbb)};
    auto tensor = CreateTensor(fbb, fbb.CreateVector(std::vector<int>{2}),
                               TensorType_FLOAT32, 1, fbb.CreateString("t"));
    auto subgraph = CreateSubGraph(
        fbb, fbb.CreateVector(std::vector<flatbuffers::Offset<Tensor>>{tensor}));
    // The offset is patched in below once the size is known.
    buffers.push_back(CreateBuffer(fbb, 0, 0x1234567812345678ull, sizeof(values)));
    auto model = CreateModel(
        fbb, 3, 0,
        fbb.CreateVector(std::vector<flatbuffers::Offset<SubGraph>>{subgraph}),
        0, fbb.CreateVector(buffers));
    FinishModelBuffer(fbb, model);
    std::string bytes(reinterpret_cast<const char*>(fbb.GetBufferPointer()),
                      fbb.GetSize());
    const uint64_t marker = 0x1234567812345678ull;
    const size_t at = bytes.find(std::string(
        reinterpret_cast<const char*>(&marker), sizeof(marker)));
    ASSERT_NE(at, std::string::npos);
    const uint64_t data_offset = bytes.size() + offset_past_end;
    std::memcpy(&bytes[at], &data_offset, sizeof(data_offset));
    bytes.append(reinterpret_cast<const char*>(values), sizeof(values));
    CapturingReporter reporter;
    auto built = Build(bytes, &reporter);
    if (offset_past_end == 0) {
      ASSERT_NE(built, nullptr) << reporter.reports[0];
      MutableOpResolver resolver;
      std::unique_ptr<Interpreter> interpreter;
      ASSERT_EQ(InterpreterBuilder(*built, resolver)(&interpreter), kTfLiteOk);
      EXPECT_EQ(interpreter->tensor(0)->data.f[1], 5.0f);
    } else {
      EXPECT_EQ(built, nullptr);
      EXPECT_THAT(reporter.reports,
                  ElementsAre(HasSubstr("buffer 1 lies outside")));
    }
  }
}

TEST(ModelCheckTest, OperatorCodesAtOrAbove127UseTheIntField) {
  ModelWriter writer;
  const int a = writer.AddTensor(TensorType_FLOAT32, {2, 2}, "a");
  const int b = writer.AddTensor(TensorType_FLOAT32, {2, 2}, "b");
  const int c = writer.AddTensor(TensorType_FLOAT32, {2, 2}, "c");
  writer.AddBuiltinOperator(BuiltinOperator_BATCH_MATMUL, {a, a}, {b});
  writer.AddBuiltinOperator(BuiltinOperator_BROADCAST_TO, {b, a}, {c});
  const std::string bytes = writer.Finish();
  CapturingReporter reporter;
  auto model = Build(bytes, &reporter);
  ASSERT_NE(model, nullptr);
  const auto* codes = model->GetModel()->operator_codes();
  ASSERT_EQ(codes->size(), 2u);
  EXPECT_EQ(codes->Get(0)->deprecated_builtin_code(), 126);
  EXPECT_EQ(codes->Get(1)->deprecated_builtin_code(), 127);
  ASSERT_OK_AND_ASSIGN(ModelSummary summary, SummarizeModel(*model));
  EXPECT_EQ(summary.operator_codes[0].builtin_code, 126);
  EXPECT_EQ(summary.operator_codes[1].builtin_code, 130);
  EXPECT_EQ(summary.operator_codes[1].name, "BROADCAST_TO");
}

}  // namespace
}  // namespace tflite
