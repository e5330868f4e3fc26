#include "nlp/kelp/components/common/mobile/embedding_network_params_from_proto.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "nlp/kelp/components/common/mobile/embedding_network.h"
#include "nlp/kelp/components/common/mobile/embedding_network.pb.h"
#include "nlp/kelp/components/common/mobile/feature_extractor.h"
#include "nlp/kelp/components/common/mobile/feature_types.h"
#include "nlp/kelp/components/common/mobile/task_context.h"
#include "nlp/kelp/components/common/mobile/task_spec.pb.h"

namespace nlp_kelp {
namespace mobile {
namespace {

using ::testing::ElementsAre;
using ::testing::FloatEq;
using ::testing::HasSubstr;
using ::testing::internal::CaptureStderr;
using ::testing::internal::GetCapturedStderr;

void SetFloats(MatrixParams* matrix, int rows, int cols,
               const std::vector<float>& values) {
  matrix->set_rows(rows);
  matrix->set_cols(cols);
  for (const float v : values) matrix->add_value(v);
}

void SetQuantized(MatrixParams* matrix, QuantizationType type, int rows,
                  int cols, const std::string& weights,
                  const std::string& scales) {
  matrix->set_rows(rows);
  matrix->set_cols(cols);
  matrix->set_quant_type(type);
  matrix->set_quant_weights(weights);
  matrix->set_col_scales(scales);
}

// A scale unit of 1.0 per row.
std::string OneScales(int rows) {
  std::string scales;
  for (int r = 0; r < rows; ++r) scales += std::string("\x80\x3f", 2);
  return scales;
}

// One embedding space of one feature whose embedding is the output.
std::unique_ptr<EmbeddingNetworkProto> IdentityNetwork(int cols) {
  auto proto = std::make_unique<EmbeddingNetworkProto>();
  proto->add_embedding_num_features(1);
  std::vector<float> identity(cols * cols, 0.0f);
  for (int i = 0; i < cols; ++i) identity[i * cols + i] = 1.0f;
  SetFloats(proto->mutable_softmax(), cols, cols, identity);
  SetFloats(proto->mutable_softmax_bias(), cols, 1,
            std::vector<float>(cols, 0.0f));
  return proto;
}

// Builds the weights, logging to a string.
struct Built {
  std::unique_ptr<EmbeddingNetworkParamsFromProto> params;
  std::string log;
};

Built Build(std::unique_ptr<EmbeddingNetworkProto> proto) {
  CaptureStderr();
  auto params = std::make_unique<EmbeddingNetworkParamsFromProto>(
      std::move(proto));
  return {std::move(params), GetCapturedStderr()};
}

std::vector<float> Scores(const EmbeddingNetworkParams& params,
                          FeatureValue row, int rows) {
  NumericFeatureType type("t", rows);
  const std::vector<std::vector<const FeatureType*>> types = {{&type}};
  EXPECT_TRUE(CheckEmbeddingNetworkModel(params, types).ok());
  EmbeddingNetwork network(&params);
  std::vector<FeatureVector> features(1);
  features[0].add(&type, row);
  std::vector<float> scores;
  network.ComputeFinalScores(features, &scores);
  return scores;
}

TEST(MatrixParamsTest, QuantizationTypeRule) {
  MatrixParams matrix;
  EXPECT_EQ(GetQuantizationType(matrix), NONE);
  matrix.set_is_quantized(true);
  EXPECT_EQ(GetQuantizationType(matrix), UINT8);
  matrix.set_quant_type(0);
  EXPECT_EQ(GetQuantizationType(matrix), NONE);
  matrix.set_quant_type(7);
  MatrixParams reread;
  ASSERT_TRUE(reread.ParseFromString(matrix.SerializeAsString()));
  EXPECT_EQ(reread.quant_type(), 7);
  EXPECT_EQ(reread.SerializeAsString(), matrix.SerializeAsString());
}

TEST(MatrixParamsTest, PackedAndPerElementFormsParseAlike) {
  // 1.0f is 00 00 80 3f; 2.0f is 00 00 00 40.
  const std::string one("\x00\x00\x80\x3f", 4), two("\x00\x00\x00\x40", 4);
  const std::string per_element = "\x1d" + one + "\x1d" + two +
                                  "\x28\x05\x28\x06" + "\x35" + one;
  const std::string packed = "\x1a\x08" + one + two + "\x2a\x02\x05\x06" +
                             "\x32\x04" + one;
  MatrixParams a, b;
  ASSERT_TRUE(a.ParseFromString(per_element));
  ASSERT_TRUE(b.ParseFromString(packed));
  EXPECT_THAT(a.value(), ElementsAre(1.0f, 2.0f));
  EXPECT_THAT(a.opaque_ints_5(), ElementsAre(5, 6));
  EXPECT_THAT(a.opaque_floats_6(), ElementsAre(1.0f));
  // Field 3 is written packed, fields 5 and 6 one record per element.
  const std::string written = "\x1a\x08" + one + two + "\x28\x05\x28\x06" +
                              "\x35" + one;
  EXPECT_EQ(a.SerializeAsString(), written);
  EXPECT_EQ(b.SerializeAsString(), written);
}

TEST(EmbeddingNetworkProtoTest, KeepsUnknownFieldsAndReadsTheTaskSpec) {
  EmbeddingNetworkProto proto;
  TaskSpec* spec = proto.MutableExtension(task_spec_in_embedding_network_proto);
  TaskSpec::Parameter* parameter = spec->add_parameter();
  parameter->set_name("language");
  parameter->set_value("de");
  // Field 200, an extension nobody registered: a varint 1.
  const std::string bytes = proto.SerializeAsString() + "\xc0\x0c\x01";

  // Parsing fills the registered extension from field 129692954.
  auto parsed = std::make_unique<EmbeddingNetworkProto>();
  ASSERT_TRUE(parsed->ParseFromString(bytes));
  EXPECT_EQ(parsed->SerializeAsString(), bytes);
  Built built = Build(std::move(parsed));
  ASSERT_TRUE(built.params->is_valid());
  ASSERT_NE(built.params->GetTaskSpec(), nullptr);
  TaskContext context;
  EXPECT_TRUE(built.params->UpdateTaskContextParameters(&context));
  EXPECT_EQ(context.Get("language", ""), "de");

  Built bare = Build(std::make_unique<EmbeddingNetworkProto>());
  EXPECT_TRUE(bare.params->is_valid());
  EXPECT_EQ(bare.params->embeddings_size(), 0);
  CaptureStderr();
  EXPECT_EQ(bare.params->GetTaskSpec(), nullptr);
  EXPECT_FALSE(bare.params->UpdateTaskContextParameters(&context));
  const std::string log = GetCapturedStderr();
  EXPECT_THAT(log, HasSubstr("Unable to get TaskSpec from "
                             "EmbeddingNetworkProto\n"));
  EXPECT_THAT(log, HasSubstr(": Unable to get TaskSpec\n"));
}

TEST(EmbeddingNetworkParamsFromProtoTest, DecodesQuantisedEmbeddings) {
  {
    // UINT8: 200 stands for 72 at scale 1.
    auto proto = IdentityNetwork(2);
    MatrixParams* embedding = proto->add_embeddings();
    SetQuantized(embedding, UINT8, 2, 2, std::string("\x80\x80\xc8\x00", 4),
                 OneScales(2));
    Built built = Build(std::move(proto));
    ASSERT_TRUE(built.params->is_valid()) << built.log;
    // The bytes are held once: the message's fields are emptied.
    EXPECT_FALSE(embedding->has_quant_weights());
    EXPECT_FALSE(embedding->has_col_scales());
    EXPECT_EQ(built.params->embeddings_quant_scales(0)[1], 0x3F80);
    EXPECT_THAT(Scores(*built.params, 1, 2),
                ElementsAre(FloatEq(72), FloatEq(-128)));
    EXPECT_THAT(Scores(*built.params, 0, 2), ElementsAre(0, 0));
  }
  {
    // UINT4: 0x3C stands for -72 and 72; the flag alone means UINT8.
    auto proto = IdentityNetwork(4);
    SetQuantized(proto->add_embeddings(), UINT4, 3, 4,
                 std::string("\x3c\x3c\x00\x00\xff\x88", 6), OneScales(3));
    Built built = Build(std::move(proto));
    ASSERT_TRUE(built.params->is_valid()) << built.log;
    EXPECT_THAT(Scores(*built.params, 0, 3),
                ElementsAre(-72, 72, -72, 72));
    EXPECT_THAT(Scores(*built.params, 2, 3), ElementsAre(120, 120, 8, 8));
  }
  auto flagged = std::make_unique<EmbeddingNetworkProto>();
  MatrixParams* embedding = flagged->add_embeddings();
  embedding->set_rows(1);
  embedding->set_cols(1);
  embedding->set_is_quantized(true);
  embedding->set_quant_weights("\x81");
  embedding->set_col_scales(OneScales(1));
  Built built = Build(std::move(flagged));
  ASSERT_TRUE(built.params->is_valid());
  EXPECT_EQ(built.params->embeddings_quant_type(0), UINT8);
  EXPECT_EQ(*static_cast<const uint8_t*>(built.params->embeddings_weights(0)),
            0x81);
}

TEST(EmbeddingNetworkParamsFromProtoTest, RefusesBadEmbeddings) {
  const struct {
    const char* name;
    QuantizationType type;
    int rows, cols;
    int weight_bytes, scale_bytes;
    std::vector<const char*> messages;
  } cases[] = {
      {"odd UINT4", UINT4, 3, 5, 0, 6, {"UINT4 quantization with odd #cols"}},
      {"short UINT4", UINT4, 3, 4, 5, 6,
       {"Wrong number of bytes: actual 5 vs expected 6 elements of "
        "sizeof(element) = 1 bytes each ; will fill vector with zeros",
        "Problem decoding quant_weights for embeddings #0"}},
      {"short UINT8", UINT8, 3, 4, 11, 6,
       {"Wrong number of bytes: actual 11 vs expected 12 elements of "
        "sizeof(element) = 1 bytes each ; will fill vector with zeros",
        "Problem decoding quant_weights for embeddings #0"}},
      {"long scales", UINT8, 3, 4, 12, 8,
       {"Wrong number of bytes: actual 8 vs expected 3 elements of "
        "sizeof(element) = 2 bytes each ; will fill vector with zeros",
        "Problem decoding col_scales for embeddings #0"}},
      {"type 7", static_cast<QuantizationType>(7), 3, 4, 12, 6,
       {"Unsupported quantization type: 7"}},
      {"FLOAT16", FLOAT16, 3, 4, 24, 6, {"Unsupported quantization type: 3"}},
      {"negative", UINT8, -3, 4, 0, 0, {"Bad shape of embeddings #0: -3 x 4"}},
      {"overflow", UINT8, 65536, 32768, 0, 0,
       {"Bad shape of embeddings #0: 65536 x 32768"}},
  };
  for (const auto& c : cases) {
    auto proto = IdentityNetwork(4);
    SetQuantized(proto->add_embeddings(), c.type, c.rows, c.cols,
                 std::string(c.weight_bytes, '\x80'),
                 std::string(c.scale_bytes, '\x3f'));
    Built built = Build(std::move(proto));
    EXPECT_FALSE(built.params->is_valid()) << c.name;
    size_t at = 0;
    for (const char* message : c.messages) {
      at = built.log.find(std::string(message) + "\n", at);
      EXPECT_NE(at, std::string::npos) << c.name << ": " << built.log;
    }
  }
  // Both forms of the matrix must be right for a 3 x 4 UINT4 matrix.
  auto proto = IdentityNetwork(4);
  SetQuantized(proto->add_embeddings(), UINT4, 3, 4, std::string(6, 'a'),
               OneScales(3));
  EXPECT_TRUE(Build(std::move(proto)).params->is_valid());
}

TEST(EmbeddingNetworkParamsFromProtoTest, RefusesUnusableLayers) {
  const struct {
    const char* name;
    void (*spoil)(EmbeddingNetworkProto*);
    const char* message;
  } cases[] = {
      {"short hidden",
       [](EmbeddingNetworkProto* p) {
         SetFloats(p->add_hidden(), 2, 3, {1, 2, 3, 4, 5});
         SetFloats(p->add_hidden_bias(), 3, 1, {0, 0, 0});
       },
       "Wrong number of values for hidden #0: 5 vs expected 2 x 3"},
      {"quantised softmax",
       [](EmbeddingNetworkProto* p) {
         p->mutable_softmax()->set_quant_type(UINT8);
       },
       "Unsupported quantization type: 1"},
      {"flagged hidden bias",
       [](EmbeddingNetworkProto* p) {
         SetFloats(p->add_hidden(), 2, 2, {1, 0, 0, 1});
         SetFloats(p->add_hidden_bias(), 2, 1, {0, 0});
         p->mutable_hidden_bias(0)->set_is_quantized(true);
       },
       "Unsupported quantization type: 1"},
      {"long softmax bias",
       [](EmbeddingNetworkProto* p) {
         p->mutable_softmax_bias()->add_value(1);
       },
       "Wrong number of values for softmax bias #0: 3 vs expected 2 x 1"},
      {"long unquantised embedding",
       [](EmbeddingNetworkProto* p) {
         p->mutable_embeddings(0)->add_value(1);
       },
       "Wrong number of values for embeddings #0: 5 vs expected 2 x 2"},
      {"negative hidden",
       [](EmbeddingNetworkProto* p) {
         SetFloats(p->add_hidden(), -2, -2, {});
       },
       "Bad shape of hidden #0: -2 x -2"},
  };
  for (const auto& c : cases) {
    auto proto = IdentityNetwork(2);
    SetFloats(proto->add_embeddings(), 2, 2, {1, 2, 3, 4});
    Built good = Build(std::make_unique<EmbeddingNetworkProto>(*proto));
    ASSERT_TRUE(good.params->is_valid()) << good.log;
    c.spoil(proto.get());
    Built built = Build(std::move(proto));
    EXPECT_FALSE(built.params->is_valid()) << c.name;
    EXPECT_THAT(built.log, HasSubstr(std::string(c.message) + "\n")) << c.name;
  }
}

TEST(EmbeddingNetworkParamsFromProtoTest, AbsentSoftmaxHasNoShape) {
  auto proto = std::make_unique<EmbeddingNetworkProto>();
  SetFloats(proto->add_embeddings(), 1, 1, {1});
  proto->add_embedding_num_features(1);
  Built built = Build(std::move(proto));
  ASSERT_TRUE(built.params->is_valid());
  const EmbeddingNetworkParams& params = *built.params;
  EXPECT_EQ(params.softmax_size(), 0);
  EXPECT_EQ(params.softmax_num_rows(0), 0);
  EXPECT_EQ(params.softmax_num_cols(0), 0);
  EXPECT_EQ(params.softmax_weights(0), nullptr);
  EXPECT_EQ(params.softmax_bias_size(), 0);
  EXPECT_EQ(params.softmax_bias_num_rows(0), 0);
  EXPECT_EQ(params.softmax_bias_num_cols(0), 0);
  EXPECT_EQ(params.softmax_bias_weights(0), nullptr);
  EXPECT_EQ(params.embeddings_quant_scales(0), nullptr);
  EXPECT_FALSE(params.has_is_precomputed());
  // The network check refuses it before anything builds a network.
  NumericFeatureType type("t", 1);
  EXPECT_FALSE(CheckEmbeddingNetworkModel(params, {{&type}}).ok());
}

TEST(EmbeddingNetworkParamsFromProtoDeathTest, IndexesAreChecked) {
  auto proto = IdentityNetwork(1);
  SetFloats(proto->add_embeddings(), 1, 1, {1});
  Built built = Build(std::move(proto));
  ASSERT_TRUE(built.params->is_valid());
  const EmbeddingNetworkParams& params = *built.params;
  EXPECT_EXIT(params.embeddings_num_rows(5), ::testing::ExitedWithCode(1),
              "check failed: \"\\(index\\) < \\(size\\)Out-of-range index for "
              "embedding num rows: 5");
  EXPECT_EXIT(params.hidden_weights(-1), ::testing::ExitedWithCode(1),
              "\\(index\\) >= \\(0\\)Out-of-range index for hidden weights: "
              "-1");
  EXPECT_EXIT(params.softmax_bias_weights(1), ::testing::ExitedWithCode(1),
              "Out-of-range index for softmax bias weights: 1");
  EXPECT_EXIT(params.embedding_num_features(1), ::testing::ExitedWithCode(1),
              "Out-of-range index for embedding num features: 1");
}

}  // namespace
}  // namespace mobile
}  // namespace nlp_kelp
