// The toolkit network's forward pass on the word segmenter's shapes
// (4 x 16 + 7 x 32 inputs from UINT8 tables, two hidden layers of 256,
// 2 outputs), beside the same dense layers as Eigen matrix-vector products.
#include <Eigen/Core>
#include <cstdint>
#include <random>
#include <vector>

#include "benchmark/benchmark.h"
#include "nlp/kelp/components/common/mobile/embedding_network.h"
#include "nlp/kelp/components/common/mobile/embedding_network_testing.h"
#include "nlp/kelp/components/common/mobile/feature_extractor.h"
#include "nlp/kelp/components/common/mobile/feature_types.h"

namespace {

using nlp_kelp::mobile::EmbeddingNetwork;
using nlp_kelp::mobile::FeatureVector;
using nlp_kelp::mobile::NumericFeatureType;
using nlp_kelp::mobile::network_testing::Bias;
using nlp_kelp::mobile::network_testing::Floats;
using nlp_kelp::mobile::network_testing::HandBuiltMatrix;
using nlp_kelp::mobile::network_testing::HandBuiltParams;

constexpr int kHidden = 256;
constexpr int kOutputs = 2;
constexpr int kRows = 5000;
constexpr int kFeatures[2] = {4, 7};
constexpr int kDims[2] = {16, 32};

// Random weights of the segmenter's shapes.
HandBuiltParams SegmenterShapedParams() {
  std::mt19937 random(7);
  std::uniform_real_distribution<float> value(-0.1f, 0.1f);
  HandBuiltParams params;
  int concat = 0;
  for (int i = 0; i < 2; ++i) {
    HandBuiltMatrix table{kRows, kDims[i], nlp_kelp::UINT8, {}, {}};
    table.bytes.resize(kRows * kDims[i]);
    for (auto& b : table.bytes) b = random() & 0xFF;
    table.scales.assign(kRows, 0x3C00);  // 2^-7
    params.embeddings.push_back(std::move(table));
    params.num_features.push_back(kFeatures[i]);
    concat += kFeatures[i] * kDims[i];
  }
  const int sizes[] = {concat, kHidden, kHidden, kOutputs};
  for (int l = 0; l < 3; ++l) {
    std::vector<float> weights(sizes[l] * sizes[l + 1]);
    for (float& w : weights) w = value(random);
    std::vector<float> bias(sizes[l + 1]);
    for (float& b : bias) b = value(random);
    const bool output = l == 2;
    (output ? params.softmax : params.hidden)
        .push_back(Floats(sizes[l], sizes[l + 1], weights));
    (output ? params.softmax_bias : params.hidden_bias).push_back(Bias(bias));
  }
  return params;
}

struct Fixture {
  HandBuiltParams params = SegmenterShapedParams();
  std::vector<std::unique_ptr<NumericFeatureType>> types;
  std::vector<FeatureVector> features{2};

  Fixture() {
    for (int i = 0; i < 2; ++i) {
      for (int f = 0; f < kFeatures[i]; ++f) {
        types.push_back(std::make_unique<NumericFeatureType>("f", kRows));
        types.back()->set_base(f);
        features[i].add(types.back().get(), (f * 977 + i * 131) % kRows);
      }
    }
  }
};

void BM_ComputeFinalScores(benchmark::State& state) {
  Fixture fixture;
  EmbeddingNetwork network(&fixture.params);
  std::vector<float> scores;
  for (auto _ : state) {
    network.ComputeFinalScores(fixture.features, &scores);
    benchmark::DoNotOptimize(scores.data());
  }
}
BENCHMARK(BM_ComputeFinalScores);

// The same dense layers on the concatenation, as Eigen products with the
// rectified-linear activation between them.
void BM_DenseLayersEigen(benchmark::State& state) {
  using RowMatrix =
      Eigen::Matrix<float, Eigen::Dynamic, Eigen::Dynamic, Eigen::RowMajor>;
  Fixture fixture;
  EmbeddingNetwork network(&fixture.params);
  std::vector<float> concat;
  network.ConcatEmbeddings(fixture.features, &concat);
  std::vector<Eigen::Map<const RowMatrix>> weights;
  std::vector<Eigen::Map<const Eigen::RowVectorXf>> biases;
  for (int l = 0; l < 3; ++l) {
    const bool output = l == 2;
    const HandBuiltMatrix& layer =
        output ? fixture.params.softmax[0] : fixture.params.hidden[l];
    const HandBuiltMatrix& bias =
        output ? fixture.params.softmax_bias[0] : fixture.params.hidden_bias[l];
    weights.emplace_back(reinterpret_cast<const float*>(layer.bytes.data()),
                         layer.rows, layer.cols);
    biases.emplace_back(reinterpret_cast<const float*>(bias.bytes.data()),
                        bias.rows);
  }
  const Eigen::Map<const Eigen::RowVectorXf> input(concat.data(),
                                                   concat.size());
  Eigen::RowVectorXf x, y;
  for (auto _ : state) {
    y.noalias() = input * weights[0];
    y += biases[0];
    for (int l = 1; l < 3; ++l) {
      x = y.cwiseMax(0.0f);
      y.noalias() = x * weights[l];
      y += biases[l];
    }
    benchmark::DoNotOptimize(y.data());
  }
}
BENCHMARK(BM_DenseLayersEigen);

}  // namespace
