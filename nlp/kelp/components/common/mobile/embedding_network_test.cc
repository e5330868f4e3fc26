#include "nlp/kelp/components/common/mobile/embedding_network.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "nlp/kelp/components/common/mobile/embedding_feature_extractor.h"
#include "nlp/kelp/components/common/mobile/embedding_network_testing.h"
#include "nlp/kelp/components/common/mobile/feature_extractor.h"
#include "nlp/kelp/components/common/mobile/sentence_features.h"
#include "nlp/kelp/components/common/mobile/task_context.h"
#include "nlp/kelp/components/common/mobile/task_spec.pb.h"

namespace nlp_kelp {
namespace mobile {
namespace {

using ::testing::ElementsAre;
using ::testing::FloatEq;
using network_testing::Bias;
using network_testing::Floats;
using network_testing::HandBuiltMatrix;
using network_testing::HandBuiltParams;

// One space of one feature type, embeddings of `cols` columns, output layer
// the identity, so the scores are the concatenation.
HandBuiltParams IdentityNetwork(HandBuiltMatrix embedding) {
  HandBuiltParams params;
  const int cols = embedding.cols;
  params.embeddings.push_back(std::move(embedding));
  params.num_features = {1};
  std::vector<float> identity(cols * cols, 0.0f);
  for (int i = 0; i < cols; ++i) identity[i * cols + i] = 1.0f;
  params.softmax.push_back(Floats(cols, cols, identity));
  params.softmax_bias.push_back(Bias(std::vector<float>(cols, 0.0f)));
  return params;
}

std::vector<float> Scores(const HandBuiltParams& params,
                          const std::vector<FeatureVector>& features) {
  EmbeddingNetwork network(&params);
  std::vector<float> scores;
  network.ComputeFinalScores(features, &scores);
  return scores;
}

// `n` values drawn uniformly from [-1, 1).
std::vector<float> UniformValues(int n, std::mt19937* random) {
  std::uniform_real_distribution<float> uniform(-1, 1);
  std::vector<float> v(n);
  for (float& x : v) x = uniform(*random);
  return v;
}

FeatureValue Continuous(int id, float weight) {
  uint32_t high;
  std::memcpy(&high, &weight, sizeof(high));
  return (static_cast<int64_t>(high) << 32) | static_cast<uint32_t>(id);
}

TEST(EmbeddingNetworkTest, DecodesQuantisedRows) {
  NumericFeatureType type("t", 1);
  std::vector<FeatureVector> features(1);
  features[0].add(&type, 0);

  HandBuiltMatrix uint8_matrix{1, 3, UINT8, {128, 129, 0}, {0x3F00}};
  EXPECT_THAT(Scores(IdentityNetwork(uint8_matrix), features),
              ElementsAre(0.0f, 0.5f, -64.0f));

  HandBuiltMatrix uint4_matrix{1, 2, UINT4, {0x1F}, {0x3F80}};
  EXPECT_THAT(Scores(IdentityNetwork(uint4_matrix), features),
              ElementsAre(-104.0f, 120.0f));

  // FLOAT16 embeddings add nothing.
  HandBuiltMatrix float16_matrix{1, 2, FLOAT16, {0x80, 0x3F, 0x80, 0x3F}, {}};
  EXPECT_THAT(Scores(IdentityNetwork(float16_matrix), features),
              ElementsAre(0.0f, 0.0f));
}

TEST(EmbeddingNetworkTest, WeighsContinuousFeaturesAndAddsBags) {
  const HandBuiltParams params = IdentityNetwork(
      Floats(4, 2, {0, 0, 0, 0, 0, 0, 4, -8}));
  NumericFeatureType plain("plain", 4);
  NumericFeatureType continuous("a_continuous_type", 4);
  ASSERT_TRUE(continuous.is_continuous());

  std::vector<FeatureVector> features(1);
  features[0].add(&continuous, Continuous(3, 0.25f));
  EXPECT_THAT(Scores(params, features), ElementsAre(1.0f, -2.0f));

  features[0].clear();
  features[0].add(&plain, 3);
  EXPECT_THAT(Scores(params, features), ElementsAre(4.0f, -8.0f));

  features[0].add(&plain, 3);
  EXPECT_THAT(Scores(params, features), ElementsAre(8.0f, -16.0f));
}

TEST(EmbeddingNetworkTest, PlacesTypesBySpaceAndBase) {
  HandBuiltParams params;
  params.embeddings = {Floats(2, 1, {10, 20}), Floats(1, 2, {1, 2})};
  params.num_features = {2, 1};
  // Output: one unit summing the 4 inputs with weights 1, 2, 3, 4.
  params.softmax.push_back(Floats(4, 1, {1, 2, 3, 4}));
  params.softmax_bias.push_back(Bias({0.5f}));
  NumericFeatureType a("a", 2), b("b", 2), c("c", 1);
  b.set_base(1);
  std::vector<FeatureVector> features(2);
  features[0].add(&b, 1);  // slot 1: 20
  features[1].add(&c, 0);  // slots 2, 3: 1, 2
  EmbeddingNetwork network(&params);
  EXPECT_EQ(network.concat_size(), 4);
  std::vector<float> concat;
  network.ConcatEmbeddings(features, &concat);
  EXPECT_THAT(concat, ElementsAre(0.0f, 20.0f, 1.0f, 2.0f));
  std::vector<float> scores;
  network.ComputeFinalScores(features, &scores);
  EXPECT_THAT(scores, ElementsAre(FloatEq(0.5f + 40 + 3 + 8)));
  // Extra inputs follow the embeddings.
  params.softmax[0] = Floats(5, 1, {1, 2, 3, 4, 100});
  EmbeddingNetwork with_extra(&params);
  with_extra.ComputeFinalScores(features, {2.0f}, &scores);
  EXPECT_THAT(scores, ElementsAre(FloatEq(0.5f + 40 + 3 + 8 + 200)));
}

TEST(EmbeddingNetworkTest, HiddenLayersFeedOnlyPositiveOutputs) {
  HandBuiltParams params;
  params.embeddings = {Floats(1, 1, {-3})};
  params.num_features = {1};
  // Hidden outputs: -1, 0, 2 (from bias alone, input weights 0).
  params.hidden.push_back(Floats(1, 3, {0, 0, 0}));
  params.hidden_bias.push_back(Bias({-1, 0, 2}));
  params.hidden.push_back(Floats(3, 1, {100, 1000, 5}));
  params.hidden_bias.push_back(Bias({0}));
  params.softmax.push_back(Floats(1, 2, {1, -1}));
  params.softmax_bias.push_back(Bias({0, 0}));
  NumericFeatureType type("t", 1);
  std::vector<FeatureVector> features(1);
  features[0].add(&type, 0);
  EXPECT_THAT(Scores(params, features), ElementsAre(10.0f, -10.0f));

  // No hidden layer: the output scores the raw (negative) embedding.
  HandBuiltParams direct;
  direct.embeddings = {Floats(1, 1, {-3})};
  direct.num_features = {1};
  direct.softmax.push_back(Floats(1, 1, {2}));
  direct.softmax_bias.push_back(Bias({1}));
  EXPECT_THAT(Scores(direct, features), ElementsAre(-5.0f));
}

// Each output is its own chain of multiplies and adds, rounded after each
// step, whatever vector width the processor offers and whether a row's few
// weights are added alone: the scores equal plain sequential arithmetic's
// to the bit (a fused multiply-add would not).
TEST(EmbeddingNetworkTest, ScoresEqualSequentialArithmeticToTheBit) {
  std::mt19937 random(20240607);
  auto values = [&](int n) { return UniformValues(n, &random); };
  // Widths that leave remainders for every vector width.
  constexpr int kInputs = 37, kHidden = 70, kOutputs = 3;
  const std::vector<float> embedding = values(2 * kInputs);
  std::vector<float> w0 = values(kInputs * kHidden);
  const std::vector<float> b0 = values(kHidden);
  // Sparse rows between dense ones: two weights, or one.
  for (int j = 1; j < kInputs; j += 3) {
    for (int k = 0; k < kHidden; ++k) {
      if (k != j && k != 2 * j + 1) w0[j * kHidden + k] = 0;
    }
  }
  const std::vector<float> w1 = values(kHidden * kOutputs),
                           b1 = values(kOutputs);
  HandBuiltParams params;
  params.embeddings = {Floats(2, kInputs, embedding)};
  params.num_features = {1};
  params.hidden.push_back(Floats(kInputs, kHidden, w0));
  params.hidden_bias.push_back(Bias(b0));
  params.softmax.push_back(Floats(kHidden, kOutputs, w1));
  params.softmax_bias.push_back(Bias(b1));
  NumericFeatureType type("t", 2);
  std::vector<FeatureVector> features(1);
  features[0].add(&type, 1);

  // One multiply and one add per statement, so nothing is fused here.
  std::vector<float> hidden = b0;
  for (int j = 0; j < kInputs; ++j) {
    for (int k = 0; k < kHidden; ++k) {
      const float product = embedding[kInputs + j] * w0[j * kHidden + k];
      hidden[k] = hidden[k] + product;
    }
  }
  std::vector<float> expected = b1;
  for (int j = 0; j < kHidden; ++j) {
    if (!(hidden[j] > 0)) continue;
    for (int k = 0; k < kOutputs; ++k) {
      const float product = hidden[j] * w1[j * kOutputs + k];
      expected[k] = expected[k] + product;
    }
  }
  const std::vector<float> scores = Scores(params, features);
  ASSERT_EQ(scores.size(), expected.size());
  for (int k = 0; k < kOutputs; ++k) {
    uint32_t got, want;
    std::memcpy(&got, &scores[k], sizeof(got));
    std::memcpy(&want, &expected[k], sizeof(want));
    EXPECT_EQ(got, want) << "output " << k;
  }
}

uint32_t Bits(float value) {
  uint32_t bits;
  std::memcpy(&bits, &value, sizeof(bits));
  return bits;
}

// Columns past the last weight keep their bias, inputs that no weight
// reads count only when not finite, and a batch scores each item as it
// scores alone: all to the bit of plain sequential arithmetic, for batches
// that are full, partial and longer than one pass, over float embeddings
// and UINT8 ones, with and without an infinite input (whose zeros count).
TEST(EmbeddingNetworkTest, BatchesAndLiveColumnsScoreAsSequentialArithmetic) {
  enum Embeddings { kFloats, kBytes, kBytesWithInfinity };
  for (const Embeddings kind : {kFloats, kBytes, kBytesWithInfinity}) {
    std::mt19937 random(20240202);
    auto values = [&](int n) { return UniformValues(n, &random); };
    constexpr int kRows = 12, kInputs = 37, kReadInputs = 30, kHidden = 70,
                  kLive = 41, kOutputs = 3;
    std::vector<float> embedding = values(kRows * kInputs);
    embedding[5 * kInputs + 3] = std::numeric_limits<float>::infinity();
    HandBuiltMatrix embedding_matrix = Floats(kRows, kInputs, embedding);
    if (kind != kFloats) {
      // Scale 2^-7, or infinity in row 5.
      embedding_matrix = HandBuiltMatrix{kRows, kInputs, UINT8, {}, {}};
      for (int r = 0; r < kRows; ++r) {
        const uint16_t scale =
            r == 5 && kind == kBytesWithInfinity ? 0x7F80 : 0x3C00;
        embedding_matrix.scales.push_back(scale);
        for (int c = 0; c < kInputs; ++c) {
          const uint8_t byte = random() % 256;
          embedding_matrix.bytes.push_back(byte);
          embedding[r * kInputs + c] =
              Float16To32(scale) * (static_cast<int>(byte) - 128);
        }
      }
    }
    const std::vector<float> b0 = values(kHidden);
    std::vector<float> w0 = values(kInputs * kHidden),
                       w1 = values(kHidden * kHidden);
    for (int j = 0; j < kInputs; ++j) {
      for (int k = 0; k < kHidden; ++k) {
        if (k >= kLive || j >= kReadInputs) w0[j * kHidden + k] = 0;
      }
    }
    const std::vector<float> b1 = values(kHidden),
                             w2 = values(kHidden * kOutputs),
                             b2 = values(kOutputs);
    HandBuiltParams params;
    params.embeddings = {embedding_matrix};
    params.num_features = {1};
    params.hidden = {Floats(kInputs, kHidden, w0),
                     Floats(kHidden, kHidden, w1)};
    params.hidden_bias = {Bias(b0), Bias(b1)};
    params.softmax.push_back(Floats(kHidden, kOutputs, w2));
    params.softmax_bias.push_back(Bias(b2));
    EmbeddingNetwork network(&params);

    // One multiply and one add per statement, so nothing is fused here.
    auto layer = [](const std::vector<float>& x, const std::vector<float>& w,
                    const std::vector<float>& bias, bool relu) {
      std::vector<float> y = bias;
      for (size_t j = 0; j < x.size(); ++j) {
        if (relu && !(x[j] > 0)) continue;
        for (size_t k = 0; k < y.size(); ++k) {
          const float product = x[j] * w[j * y.size() + k];
          y[k] = y[k] + product;
        }
      }
      return y;
    };
    NumericFeatureType type("t", kRows);
    for (const int count : {1, 5, 8, 13, 17}) {
      std::vector<std::vector<FeatureVector>> items(count);
      std::vector<const std::vector<FeatureVector>*> batch;
      for (int i = 0; i < count; ++i) {
        items[i].resize(1);
        items[i][0].add(&type, (i * 7) % kRows);
        batch.push_back(&items[i]);
      }
      std::vector<std::vector<float>> scores;
      network.ComputeFinalScoresBatch(batch, &scores);
      ASSERT_EQ(scores.size(), static_cast<size_t>(count));
      for (int i = 0; i < count; ++i) {
        const int id = (i * 7) % kRows;
        const std::vector<float> input(embedding.begin() + id * kInputs,
                                       embedding.begin() + (id + 1) * kInputs);
        const std::vector<float> expected = layer(
            layer(layer(input, w0, b0, false), w1, b1, true), w2, b2, true);
        ASSERT_EQ(scores[i].size(), expected.size());
        std::vector<float> alone;
        network.ComputeFinalScores(items[i], &alone);
        for (int k = 0; k < kOutputs; ++k) {
          if (std::isnan(expected[k])) {
            EXPECT_TRUE(std::isnan(scores[i][k])) << count << " " << i;
            EXPECT_TRUE(std::isnan(alone[k])) << count << " " << i;
          } else {
            EXPECT_EQ(Bits(scores[i][k]), Bits(expected[k]))
                << count << " " << i;
            EXPECT_EQ(Bits(alone[k]), Bits(expected[k])) << count << " " << i;
          }
        }
      }
    }
  }
}

// Rows and weights of zero are skipped, but not for an infinite input,
// whose product with zero is NaN as in plain arithmetic: neither one from
// the embeddings nor one that the few weights of a row make overflow.
TEST(EmbeddingNetworkTest, ZerosOfNonFiniteInputsStillCount) {
  NumericFeatureType type("t", 1);
  std::vector<FeatureVector> features(1);
  features[0].add(&type, 0);
  const float infinity = std::numeric_limits<float>::infinity();
  for (const float input : {1.5f, infinity}) {
    HandBuiltParams params;
    params.embeddings = {Floats(1, 2, {input, 2})};
    params.num_features = {1};
    params.softmax.push_back(Floats(2, 1, {0, 3}));
    params.softmax_bias.push_back(Bias({1}));
    const std::vector<float> scores = Scores(params, features);
    ASSERT_EQ(scores.size(), 1u);
    if (std::isinf(input)) {
      EXPECT_TRUE(std::isnan(scores[0]));
    } else {
      EXPECT_EQ(scores[0], 7.0f);
    }
  }
  // The hidden layer's row has one weight, 16, in column 1 of 16; the
  // output layer reads hidden column 0 alone. 3e38 * 16 overflows.
  for (const float input : {1.5f, 3e38f, infinity}) {
    HandBuiltParams params;
    params.embeddings = {Floats(1, 1, {input})};
    params.num_features = {1};
    std::vector<float> hidden(16, 0.0f);
    hidden[1] = 16;
    params.hidden.push_back(Floats(1, 16, hidden));
    params.hidden_bias.push_back(Bias(std::vector<float>(16, 1.0f)));
    std::vector<float> output(16, 0.0f);
    output[0] = 2;
    params.softmax.push_back(Floats(16, 1, output));
    params.softmax_bias.push_back(Bias({0}));
    const std::vector<float> scores = Scores(params, features);
    ASSERT_EQ(scores.size(), 1u);
    if (input > 1e38f) {
      EXPECT_TRUE(std::isnan(scores[0])) << input;
    } else {
      EXPECT_EQ(scores[0], 2.0f);
    }
  }
}

TEST(EmbeddingNetworkTest, Float16HiddenWeights) {
  HandBuiltParams params = IdentityNetwork(Floats(1, 1, {3}));
  params.softmax[0] = HandBuiltMatrix{1, 1, FLOAT16, {0x00, 0x40}, {}};  // 2.0
  NumericFeatureType type("t", 1);
  std::vector<FeatureVector> features(1);
  features[0].add(&type, 0);
  EXPECT_THAT(Scores(params, features), ElementsAre(6.0f));
}

TEST(EmbeddingNetworkTest, ParsesQuantizationTypes) {
  EXPECT_EQ(ParseQuantizationType("NONE"), NONE);
  EXPECT_EQ(ParseQuantizationType("UINT8"), UINT8);
  EXPECT_EQ(ParseQuantizationType("UINT4"), 2);
  EXPECT_EQ(ParseQuantizationType("FLOAT16"), FLOAT16);
}

TEST(EmbeddingNetworkDeathTest, FatalReports) {
  EXPECT_EXIT(ParseQuantizationType("uint4"), ::testing::ExitedWithCode(1),
              "Unsupported quantization type: uint4");
  HandBuiltParams no_softmax = IdentityNetwork(Floats(1, 1, {1}));
  no_softmax.softmax.clear();
  EXPECT_EXIT(EmbeddingNetwork network(&no_softmax),
              ::testing::ExitedWithCode(1), "model_->HasSoftmax\\(\\)");
  HandBuiltParams out_of_range = IdentityNetwork(Floats(1, 1, {1}));
  NumericFeatureType type("t", 2);
  std::vector<FeatureVector> features(1);
  features[0].add(&type, 1);
  EXPECT_EXIT(Scores(out_of_range, features), ::testing::ExitedWithCode(1),
              "\\(feature_id\\) < \\(embedding_matrix.rows\\)");
}

// The model check refuses what the forward pass would stop on.
TEST(CheckEmbeddingNetworkModelTest, RefusesInconsistentModels) {
  NumericFeatureType type("t", 2);
  const std::vector<std::vector<const FeatureType*>> types = {{&type}};
  const auto consistent = [] {
    HandBuiltParams params;
    params.embeddings = {Floats(2, 2, {1, 2, 3, 4})};
    params.num_features = {1};
    params.hidden.push_back(Floats(2, 3, std::vector<float>(6, 1)));
    params.hidden_bias.push_back(Bias({0, 0, 0}));
    params.softmax.push_back(Floats(3, 2, std::vector<float>(6, 1)));
    params.softmax_bias.push_back(Bias({0, 0}));
    return params;
  };
  EXPECT_TRUE(CheckEmbeddingNetworkModel(consistent(), types).ok());

  struct Case {
    const char* condition;
    void (*spoil)(HandBuiltParams*);
  };
  const Case cases[] = {
      {"(weights.rows) == (x_size)",
       [](HandBuiltParams* p) { p->hidden[0] = Floats(1, 3, {1, 1, 1}); }},
      {"(1) == (bias.cols)",
       [](HandBuiltParams* p) { p->hidden_bias[0] = Floats(3, 2, {0, 0, 0, 0, 0, 0}); }},
      {"Unsupported weights quantization type: 1",
       [](HandBuiltParams* p) { p->hidden[0].type = UINT8; }},
      {"(feature_id) < (embedding_matrix.rows)",
       [](HandBuiltParams* p) { p->embeddings[0] = Floats(1, 2, {1, 2}); }},
      {"No softmax layer.", [](HandBuiltParams* p) { p->softmax.clear(); }},
      {"(weights.cols) == (y_size)",
       [](HandBuiltParams* p) { p->softmax_bias[0] = Bias({0, 0, 0}); }},
      {"Unsupported embedding quantization type: 3",
       [](HandBuiltParams* p) { p->embeddings[0].type = FLOAT16; }},
      {"(embedding_num_features(i)) == (feature_types(i))",
       [](HandBuiltParams* p) { p->num_features[0] = 2; }},
      {"(model_->hidden_size()) == (model_->hidden_bias_size())",
       [](HandBuiltParams* p) { p->hidden_bias.clear(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.condition);
    HandBuiltParams params = consistent();
    c.spoil(&params);
    const absl::Status status = CheckEmbeddingNetworkModel(params, types);
    EXPECT_EQ(std::string(status.message()), c.condition);
  }
}

TEST(EmbeddingNetworkParamsWithSpecTest, CopiesTaskSpecParameters) {
  HandBuiltParams params;
  TaskContext context;
  EXPECT_FALSE(params.UpdateTaskContextParameters(&context));
  TaskSpec spec;
  auto* parameter = spec.add_parameter();
  parameter->set_name("a");
  parameter->set_value("1");
  params.spec = &spec;
  EXPECT_TRUE(params.UpdateTaskContextParameters(&context));
  EXPECT_EQ(context.Get("a", ""), "1");
}

TEST(EmbeddingFeatureExtractorTest, ReadsPrefixedParameters) {
  TaskContext context;
  context.SetParameter("bin_segmenter_features", "a;b");
  context.SetParameter("bin_segmenter_embedding_names", "x;y");
  context.SetParameter("bin_segmenter_embedding_dims", "16;x");
  EmbeddingFeatureExtractor<SentenceExtractor, Sentence, int> extractor(
      "bin_segmenter");
  EXPECT_EQ(extractor.GetParamName("features"), "bin_segmenter_features");
  EXPECT_FALSE(extractor.GenericEmbeddingFeatureExtractor::Setup(&context));
  EXPECT_THAT(extractor.embedding_fml(), ElementsAre("a", "b"));
  EXPECT_THAT(extractor.embedding_names(), ElementsAre("x", "y"));
  EXPECT_THAT(extractor.embedding_dims(), ElementsAre(16));
}

}  // namespace
}  // namespace mobile
}  // namespace nlp_kelp
