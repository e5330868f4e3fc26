#include "tools/tflite_model/model_json.h"

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>

#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "platform/tflite/builtin_op_data.h"
#include "platform/tflite/interpreter_builder.h"
#include "platform/tflite/schema_generated.h"
#include "platform/tflite/writer/copy_networks.h"
#include "util/task/status_matchers.h"

namespace tflite {
namespace tools {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Pair;
using ::util::testing::StatusIs;

constexpr char kDescription[] = R"json({
  "description": "round trip",
  "tensors": [
    {"name": "x", "type": "FLOAT32", "shape": [2, 3], "shape_signature": [-1, 3]},
    {"name": "c", "type": "FLOAT32", "shape": [3], "data": [0.5, -1, 2]},
    {"name": "y", "type": "FLOAT32", "shape": [2, 3]},
    {"name": "w", "type": "INT8", "shape": [2, 1], "data": [-3, 7],
     "quantization": {"scale": [0.5, 0.25], "zero_point": [0, 1],
                      "quantized_dimension": 0}},
    {"name": "words", "type": "STRING", "shape": [2], "data": ["AB", ""]},
    {"name": "raw", "type": "INT16", "shape": [2], "data_hex": "0100ff7f"},
    {"name": "m", "type": "FLOAT32", "shape": [2, 2]},
    {"name": "p", "type": "FLOAT32", "shape": [2, 2]},
    {"name": "b", "type": "FLOAT32", "shape": [2, 2]},
    {"name": "r", "type": "FLOAT32", "shape": [3, 2]}
  ],
  "operators": [
    {"builtin": "ADD", "inputs": [0, 1], "outputs": [2],
     "options": {"AddOptions": {"fused_activation_function": "RELU6",
                                "pot_scale_int16": false}}},
    {"builtin": "BATCH_MATMUL", "inputs": [6, 6], "outputs": [7],
     "options": {"BatchMatMulOptions": {"adj_y": true}}},
    {"builtin": "BROADCAST_TO", "version": 2, "inputs": [6, 6], "outputs": [8]},
    {"builtin": "RESHAPE", "inputs": [0], "outputs": [9],
     "options": {"ReshapeOptions": {"new_shape": [3, 2]}}},
    {"custom": "Probe", "version": 3, "custom_options_hex": "0a0b",
     "inputs": [2, -1], "outputs": [6]}
  ],
  "inputs": [0],
  "outputs": [2],
  "signatures": [
    {"key": "encoder_0", "inputs": {"feeds:src_ids:00": 0},
     "outputs": {"fetches:src_encs:00": 2}}
  ]
})json";

const TfLiteRegistration* Noop() {
  static TfLiteRegistration registration = {};
  return &registration;
}

TEST(ModelJsonTest, RoundTrip) {
  ASSERT_OK_AND_ASSIGN(std::string bytes, WriteModelFromJson(kDescription));
  auto model = FlatBufferModel::VerifyAndBuildFromBuffer(bytes.data(), bytes.size());
  ASSERT_NE(model, nullptr);
  const auto* codes = model->GetModel()->operator_codes();
  ASSERT_EQ(codes->size(), 5u);
  EXPECT_EQ(codes->Get(1)->deprecated_builtin_code(), 126);
  EXPECT_EQ(codes->Get(1)->builtin_code(), BuiltinOperator_BATCH_MATMUL);
  EXPECT_EQ(codes->Get(2)->deprecated_builtin_code(), 127);
  EXPECT_EQ(codes->Get(2)->builtin_code(), 130);
  EXPECT_EQ(codes->Get(2)->version(), 2);

  MutableOpResolver resolver;
  for (auto op : {BuiltinOperator_ADD, BuiltinOperator_BATCH_MATMUL,
                  BuiltinOperator_BROADCAST_TO, BuiltinOperator_RESHAPE}) {
    resolver.AddBuiltin(op, Noop());
  }
  resolver.AddCustom("Probe", Noop(), 3);
  std::unique_ptr<Interpreter> interpreter;
  ASSERT_EQ(InterpreterBuilder(*model, resolver)(&interpreter), kTfLiteOk);
  ASSERT_EQ(interpreter->tensors_size(), 10u);
  const TfLiteTensor* x = interpreter->tensor(0);
  EXPECT_STREQ(x->name, "x");
  EXPECT_EQ(x->type, kTfLiteFloat32);
  EXPECT_TRUE(TfLiteIntArrayEqualsArray(x->dims, 2, std::vector<int>{2, 3}.data()));
  EXPECT_TRUE(TfLiteIntArrayEqualsArray(x->dims_signature, 2,
                                        std::vector<int>{-1, 3}.data()));
  const TfLiteTensor* c = interpreter->tensor(1);
  EXPECT_EQ(c->allocation_type, kTfLiteMmapRo);
  EXPECT_THAT(std::vector<float>(c->data.f, c->data.f + 3), ElementsAre(0.5f, -1, 2));
  const TfLiteTensor* w = interpreter->tensor(3);
  EXPECT_EQ(w->type, kTfLiteInt8);
  EXPECT_EQ(w->data.int8[0], -3);
  EXPECT_EQ(w->data.int8[1], 7);
  ASSERT_EQ(w->quantization.type, kTfLiteAffineQuantization);
  const auto* affine = static_cast<const TfLiteAffineQuantization*>(w->quantization.params);
  EXPECT_EQ(affine->scale->size, 2);
  EXPECT_EQ(affine->scale->data[1], 0.25f);
  EXPECT_EQ(affine->zero_point->data[1], 1);
  const TfLiteTensor* words = interpreter->tensor(4);
  EXPECT_EQ(words->bytes, 18u);
  EXPECT_EQ(std::string(words->data.raw + 16, 2), "AB");
  const TfLiteTensor* raw = interpreter->tensor(5);
  EXPECT_EQ(raw->data.i16[0], 1);
  EXPECT_EQ(raw->data.i16[1], 32767);

  const auto* add = static_cast<const TfLiteAddParams*>(
      interpreter->node_and_registration(0)->first.builtin_data);
  EXPECT_EQ(add->activation, kTfLiteActRelu6);
  EXPECT_FALSE(add->pot_scale_int16);
  const auto* matmul = static_cast<const TfLiteBatchMatMulParams*>(
      interpreter->node_and_registration(1)->first.builtin_data);
  EXPECT_FALSE(matmul->adj_x);
  EXPECT_TRUE(matmul->adj_y);
  const auto* reshape = static_cast<const TfLiteReshapeParams*>(
      interpreter->node_and_registration(3)->first.builtin_data);
  EXPECT_EQ(reshape->num_dimensions, 2);
  EXPECT_EQ(reshape->shape[0], 3);
  const auto& probe = interpreter->node_and_registration(4)->first;
  EXPECT_EQ(probe.custom_initial_data_size, 2);
  EXPECT_EQ(std::memcmp(probe.custom_initial_data, "\x0a\x0b", 2), 0);
  EXPECT_EQ(probe.inputs->data[1], -1);

  EXPECT_THAT(interpreter->signature_inputs("encoder_0"),
              ElementsAre(Pair("feeds:src_ids:00", 0u)));
  EXPECT_THAT(interpreter->signature_outputs("encoder_0"),
              ElementsAre(Pair("fetches:src_encs:00", 2u)));

  ASSERT_OK_AND_ASSIGN(std::string listing, ListModel(*model));
  EXPECT_THAT(listing, HasSubstr("  1 BATCH_MATMUL version 1 inputs [6,6] "
                                 "outputs [7] options BatchMatMulOptions\n"));
  EXPECT_THAT(listing, HasSubstr("  2 BROADCAST_TO version 2"));
  EXPECT_THAT(listing, HasSubstr("  4 custom Probe version 3 inputs [2,-1] "
                                 "outputs [6] custom options 2 bytes\n"));
  EXPECT_THAT(listing, HasSubstr("  3 \"w\" INT8 [2,1] constant 2 bytes "
                                 "quantised per axis\n"));
  EXPECT_THAT(listing, HasSubstr("signature \"encoder_0\" subgraph 0\n"
                                 "  input \"feeds:src_ids:00\": 0\n"));
}

// The committed descriptions of the copy networks write the library's bytes.
TEST(WriteModelFromJsonTest, CopyNetworkDescriptionsMatchTheLibrary) {
  const char* root = std::getenv("LW_SOURCE_DIR");
  const std::string dir = std::string(root != nullptr ? root : ".") +
                          "/tools/tflite_model/copy_networks/";
  const std::pair<const char*, std::string> cases[] = {
      {"encoder_0.json", copy_networks::EncoderModel()},
      {"decoder_init_0.json", copy_networks::DecoderInitModel()},
      {"decoder_step_0.json", copy_networks::DecoderStepModel()}};
  for (const auto& [file, want] : cases) {
    SCOPED_TRACE(file);
    std::ifstream in(dir + file, std::ios::binary);
    ASSERT_TRUE(in.good());
    const std::string json((std::istreambuf_iterator<char>(in)),
                           std::istreambuf_iterator<char>());
    ASSERT_OK_AND_ASSIGN(std::string bytes, WriteModelFromJson(json));
    EXPECT_TRUE(bytes == want);
  }
}

TEST(ListModelTest, ListsTheFixture) {
  const char* root = std::getenv("LW_SOURCE_DIR");
  const std::string path = std::string(root != nullptr ? root : ".") +
                           "/platform/tflite/testdata/selfie_segmentation.tflite";
  auto model = FlatBufferModel::VerifyAndBuildFromFile(path.c_str());
  ASSERT_NE(model, nullptr);
  ASSERT_OK_AND_ASSIGN(std::string listing, ListModel(*model));
  for (const char* line :
       {"version: 3\n", "subgraphs: 1\ntensors: 360\n", "  FLOAT16: 110\n",
        "operators: 246\noperator codes: 11\n",
        "  DEQUANTIZE version 2 count 110\n", "  CONV_2D version 1",
        "  HARD_SWISH version 1", "  RELU version 1", "  DEPTHWISE_CONV_2D version 1",
        "  AVERAGE_POOL_2D version 1", "  LOGISTIC version 1", "  MUL version 1",
        "  ADD version 1", "  RESIZE_BILINEAR version 1",
        "  custom Convolution2DTransposeBias version 1",
        "input: 0 \"input_1\" FLOAT32 [1,256,256,3]\n",
        "output: 249 \"activation_10\" FLOAT32 [1,256,256,1]\n",
        "  0 DEQUANTIZE version 2 inputs [1] outputs [318]\n"}) {
    EXPECT_THAT(listing, HasSubstr(line));
  }
}

TEST(ModelJsonTest, BadDescriptionsAreRefused) {
  struct Case {
    const char* json;
    const char* message;
  } cases[] = {
      {"{", "not valid JSON"},
      {"[]", "must be a JSON object"},
      {R"({"tensors": [{"type": "FLOAT33"}]})", "unknown tensor type FLOAT33"},
      {R"({"tensors": [{"shape": [1, "a"]}]})", "shape: expected an integer"},
      {R"({"tensors": [{"type": "INT4", "shape": [2], "data": [1, 2]}]})",
       "must be given as data_hex"},
      {R"({"tensors": [{"data_hex": "abc"}]})", "malformed hex"},
      {R"({"operators": [{"builtin": "NOT_AN_OP"}]})",
       "unknown builtin operator NOT_AN_OP"},
      {R"({"operators": [{"inputs": [0]}]})", "needs \"builtin\" or \"custom\""},
      {R"({"operators": [{"builtin": "ADD", "options": {"NopeOptions": {}}}]})",
       "unknown options table NopeOptions"},
      {R"({"operators": [{"builtin": "ADD", "options": {"AddOptions": {"x": 1}}}]})",
       "AddOptions has no field x"},
      {R"({"operators": [{"builtin": "ADD", "options": {"AddOptions":
          {"fused_activation_function": "RELU7"}}}]})",
       "RELU7 is not a value of tflite.ActivationFunctionType"},
      {R"({"signatures": [{"key": 5}]})", "key: expected a text"},
  };
  for (const Case& c : cases) {
    EXPECT_THAT(WriteModelFromJson(c.json),
                StatusIs(absl::StatusCode::kInvalidArgument, HasSubstr(c.message)))
        << c.json;
  }
}

}  // namespace
}  // namespace tools
}  // namespace tflite
