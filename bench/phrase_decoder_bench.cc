// Decoding one sentence with the phrase-based beam search (monotone, beam
// 100, four one-token and two two-token options per position) against an
// exhaustive monotone dynamic program over the same options, which finds
// the same best score with no hypotheses, groups or feature calls.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "benchmark/benchmark.h"
#include "nlp/corvin/mt/decoder.h"
#include "nlp/corvin/mt/search_testing.h"

namespace {

using corvin_mt::testing::Option;

std::vector<Option> Options(int tokens) {
  std::vector<Option> options;
  uint64_t x = 88172645463325252ull;
  const auto cost = [&x] {
    x ^= x << 13;
    x ^= x >> 7;
    x ^= x << 17;
    return 0.5 + (x % 1000) / 250.0;
  };
  for (int i = 0; i < tokens; ++i) {
    const std::string w = "w" + std::to_string(i);
    for (int k = 0; k < 4; ++k) {
      options.push_back({{w}, {w + "_" + std::to_string(k)}, cost()});
    }
    if (i + 1 < tokens) {
      const std::string v = "w" + std::to_string(i + 1);
      for (int k = 0; k < 2; ++k) {
        options.push_back({{w, v}, {w + v + "_" + std::to_string(k)}, cost()});
      }
    }
  }
  return options;
}

std::vector<std::string> Words(int tokens) {
  std::vector<std::string> words;
  for (int i = 0; i < tokens; ++i) words.push_back("w" + std::to_string(i));
  return words;
}

struct Arc {
  int begin;
  float score;
};

// Per end position, the options ending there.
std::vector<std::vector<Arc>> ArcsByEnd(int tokens,
                                        const std::vector<Option>& options) {
  std::vector<std::vector<Arc>> arcs(tokens + 1);
  for (const Option& option : options) {
    const int begin = std::stoi(option.source.front().substr(1));
    arcs[begin + option.source.size()].push_back(
        {begin, static_cast<float>(-option.cost)});
  }
  return arcs;
}

// best[i]: the best score of translating the first i tokens.
float MonotoneBest(const std::vector<std::vector<Arc>>& arcs,
                   std::vector<float>* best) {
  best->assign(arcs.size(), -std::numeric_limits<float>::infinity());
  (*best)[0] = 0;
  for (size_t end = 1; end < arcs.size(); ++end) {
    for (const Arc& arc : arcs[end]) {
      (*best)[end] = std::max((*best)[end], (*best)[arc.begin] + arc.score);
    }
  }
  return best->back();
}

void BM_BeamSearch(benchmark::State& state) {
  const int tokens = static_cast<int>(state.range(0));
  const std::vector<Option> options = Options(tokens);
  const auto chart = corvin_mt::testing::MakeChart(
      Words(tokens), options, corvin_mt::testing::PhraseFeatures());
  corvin_mt::DecoderSpec spec =
      corvin_mt::testing::MakeSpec(corvin_mt::testing::PhraseFeatures());
  spec.mutable_configs(0)->set_max_jump_width(0);
  spec.mutable_configs(0)->set_beamsize_cardinality(100);
  corvin_mt::Decoder decoder(spec);
  std::vector<float> best;
  const float expected = MonotoneBest(ArcsByEnd(tokens, options), &best);
  for (auto _ : state) {
    decoder.Reset(*chart, nullptr);
    decoder.Decode();
    benchmark::DoNotOptimize(decoder.final_group()->front().score);
  }
  if (std::abs(decoder.final_group()->front().score - expected) > 1e-3) {
    state.SkipWithError("the beam search missed the best monotone path");
  }
}
BENCHMARK(BM_BeamSearch)->Arg(10)->Arg(40);

void BM_MonotoneDynamicProgram(benchmark::State& state) {
  const int tokens = static_cast<int>(state.range(0));
  const std::vector<std::vector<Arc>> arcs = ArcsByEnd(tokens, Options(tokens));
  std::vector<float> best;
  for (auto _ : state) {
    benchmark::DoNotOptimize(MonotoneBest(arcs, &best));
  }
}
BENCHMARK(BM_MonotoneDynamicProgram)->Arg(10)->Arg(40);

}  // namespace
