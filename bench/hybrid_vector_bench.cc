// Scoring one phrase: the dot product of a 20-entry sparse feature vector
// with a sorted 100,000-entry sparse weight vector, against looking the 20
// ids up in an absl::flat_hash_map of the weights.
#include <cstdint>
#include <utility>
#include <vector>

#include "absl/container/flat_hash_map.h"
#include "benchmark/benchmark.h"
#include "nlp/corvin/base/hybrid_vector.h"

namespace {

using Vector = corvin_base::HybridVectorT<unsigned long long, double>;

constexpr int kWeights = 100000;
constexpr int kFeatures = 20;

// Weight ids spread over the sparse id space (above 65535), ascending.
std::vector<std::pair<unsigned long long, double>> Weights() {
  std::vector<std::pair<unsigned long long, double>> weights;
  uint64_t id = 65536;
  uint64_t x = 88172645463325252ull;
  for (int i = 0; i < kWeights; ++i) {
    x ^= x << 13;
    x ^= x >> 7;
    x ^= x << 17;
    id += 1 + x % 1000;
    weights.emplace_back(id, 1.0 + (x % 7) * 0.25);
  }
  return weights;
}

// Every other feature has a weight; ids arrive unsorted, as a feature
// function produces them.
std::vector<std::pair<unsigned long long, double>> Features(
    const std::vector<std::pair<unsigned long long, double>>& weights) {
  std::vector<std::pair<unsigned long long, double>> features;
  for (int i = 0; i < kFeatures; ++i) {
    const auto& weight = weights[(i * 7919) % kWeights];
    features.emplace_back(weight.first + (i % 2), 0.5 + i);
  }
  return features;
}

void BM_HybridDotProduct(benchmark::State& state) {
  const auto weight_entries = Weights();
  Vector weights;
  for (const auto& entry : weight_entries) weights.PushBackSparse(entry);
  weights.Sort();
  const auto feature_entries = Features(weight_entries);
  for (auto _ : state) {
    Vector features(0, kFeatures);
    for (const auto& entry : feature_entries) features.PushBackSparse(entry);
    benchmark::DoNotOptimize(features.DotProduct(weights));
  }
}
BENCHMARK(BM_HybridDotProduct);

// The product alone, the feature vector built and sorted beforehand.
void BM_HybridIntersection(benchmark::State& state) {
  const auto weight_entries = Weights();
  Vector weights;
  for (const auto& entry : weight_entries) weights.PushBackSparse(entry);
  weights.Sort();
  Vector features(0, kFeatures);
  for (const auto& entry : Features(weight_entries)) {
    features.PushBackSparse(entry);
  }
  features.Sort();
  for (auto _ : state) {
    benchmark::DoNotOptimize(features.DotProduct(weights));
  }
}
BENCHMARK(BM_HybridIntersection);

void BM_FlatHashMapLookups(benchmark::State& state) {
  const auto weight_entries = Weights();
  const absl::flat_hash_map<unsigned long long, double> weights(
      weight_entries.begin(), weight_entries.end());
  const auto feature_entries = Features(weight_entries);
  for (auto _ : state) {
    double score = 0;
    for (const auto& entry : feature_entries) {
      const auto it = weights.find(entry.first);
      if (it != weights.end()) score += entry.second * it->second;
    }
    benchmark::DoNotOptimize(score);
  }
}
BENCHMARK(BM_FlatHashMapLookups);

}  // namespace
