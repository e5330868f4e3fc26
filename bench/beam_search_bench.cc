// One beam-search step over 8 beams x 4 hypotheses and a 32,000-token
// vocabulary, against the naive reference: every row's candidates fully
// materialised and partially sorted.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "benchmark/benchmark.h"
#include "wordferry/device/ops/beam_search/beam_search.h"

namespace {

using wordferry::device::ops::BeamSearch;
using wordferry::device::ops::BeamSearchParams;

constexpr int kBeams = 8;
constexpr int kHypsPerBeam = 4;
constexpr int kRows = kBeams * kHypsPerBeam;
constexpr int kVocab = 32000;
constexpr int kSrcLen = 32;

// Log-softmax rows of random logits: realistic, mostly tiny probabilities.
std::vector<float> RandomLogProbs() {
  std::mt19937 rng(1234);
  std::normal_distribution<float> logit(0.0f, 3.0f);
  std::vector<float> log_probs(static_cast<size_t>(kRows) * kVocab);
  for (int r = 0; r < kRows; ++r) {
    float* row = log_probs.data() + static_cast<size_t>(r) * kVocab;
    double sum = 0;
    for (int j = 0; j < kVocab; ++j) {
      row[j] = logit(rng);
      sum += std::exp(row[j]);
    }
    const float log_sum = static_cast<float>(std::log(sum));
    for (int j = 0; j < kVocab; ++j) row[j] -= log_sum;
  }
  return log_probs;
}

BeamSearchParams Params() {
  BeamSearchParams params;
  params.set_batch_size(kBeams);
  params.set_num_hyps_per_beam(kHypsPerBeam);
  params.set_eos_id(2);
  params.set_masked_end_id(-1);
  params.set_eos_score_margin(2.0f);
  return params;
}

void BM_BeamSearchStep(benchmark::State& state) {
  const std::vector<float> log_probs = RandomLogProbs();
  const std::vector<float> atten(kRows * kSrcLen, 1.0f / kSrcLen);
  const std::vector<int> lengths(kBeams, kSrcLen);
  const std::vector<bool> end_allowed(kRows, false);
  std::vector<int> next_ids, parent_ids;
  BeamSearch search;
  if (!search.Initialize(kSrcLen, 2, Params()).ok() ||
      !search.Step(0, lengths, end_allowed, log_probs, atten, &next_ids,
                   &parent_ids)
           .ok()) {
    state.SkipWithError("set-up failed");
    return;
  }
  for (auto _ : state) {
    // Step 1 expands every row; repeating it rewrites the same tables.
    auto done = search.Step(1, lengths, end_allowed, log_probs, atten,
                            &next_ids, &parent_ids);
    benchmark::DoNotOptimize(done);
    benchmark::DoNotOptimize(next_ids.data());
  }
  state.SetItemsProcessed(state.iterations() * kRows * kVocab);
}
BENCHMARK(BM_BeamSearchStep);

struct Candidate {
  float score;
  int32_t token;
  int32_t row;
};

void BM_NaivePartialSortReference(benchmark::State& state) {
  const std::vector<float> log_probs = RandomLogProbs();
  std::vector<float> row_scores(kRows, -1.0f);
  std::vector<Candidate> candidates(kVocab);
  std::vector<std::vector<Candidate>> beams(kBeams);
  std::vector<int> next_ids(kRows), parent_ids(kRows);
  auto better = [](const Candidate& a, const Candidate& b) {
    if (a.score != b.score) return a.score > b.score;
    if (a.token != b.token) return a.token < b.token;
    return a.row < b.row;
  };
  for (auto _ : state) {
    for (auto& beam : beams) beam.clear();
    for (int r = 0; r < kRows; ++r) {
      const float* row = log_probs.data() + static_cast<size_t>(r) * kVocab;
      for (int j = 0; j < kVocab; ++j) {
        candidates[j] = {row[j] + row_scores[r], j, r};
      }
      std::partial_sort(candidates.begin(),
                        candidates.begin() + kHypsPerBeam + 1,
                        candidates.end(), better);
      auto& beam = beams[r % kBeams];
      beam.insert(beam.end(), candidates.begin(),
                  candidates.begin() + kHypsPerBeam + 1);
    }
    for (int b = 0; b < kBeams; ++b) {
      std::partial_sort(beams[b].begin(), beams[b].begin() + kHypsPerBeam,
                        beams[b].end(), better);
      for (int q = 0; q < kHypsPerBeam; ++q) {
        next_ids[b + kBeams * q] = beams[b][q].token;
        parent_ids[b + kBeams * q] = beams[b][q].row;
      }
    }
    benchmark::DoNotOptimize(next_ids.data());
    benchmark::DoNotOptimize(parent_ids.data());
  }
  state.SetItemsProcessed(state.iterations() * kRows * kVocab);
}
BENCHMARK(BM_NaivePartialSortReference);

}  // namespace
