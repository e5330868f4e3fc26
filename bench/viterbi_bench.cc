// The n-best Viterbi search over a synthetic state lattice of 300 vertices
// with 10 states ending at each (spanning one to three vertices), scored by
// a bigram table: n-best 5 and n-best 1, against a plain dynamic-programming
// best path over the same lattice and scores.
#include <algorithm>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

#include "benchmark/benchmark.h"
#include "i18n/input/engine/lib/viterbi/node.h"
#include "i18n/input/engine/lib/viterbi/viterbi_decoder.h"
#include "i18n/input/engine/lib/viterbi/viterbi_decoder_delegate.h"
#include "i18n/input/engine/lib/viterbi/viterbi_decoder_options.h"

namespace {

namespace viterbi = ::i18n_input::engine::lib::viterbi;

constexpr int kVertices = 300;
constexpr int kStatesPerVertex = 10;
constexpr int kWords = 64;  // word ids; kWords stands for the sentence start

struct BenchState {
  int start;
  int end;
  int word;
  float word_score;
};

struct BenchLattice {
  std::vector<BenchState> states;  // in increasing end vertex
  std::vector<float> bigrams;      // (kWords + 1) x kWords
  float Bigram(int previous, int word) const {
    return bigrams[previous * kWords + word];
  }
};

const BenchLattice& Lattice() {
  static const BenchLattice* lattice = [] {
    auto* result = new BenchLattice;
    std::mt19937 random(5);
    std::uniform_real_distribution<float> score(-8.f, 0.f);
    std::uniform_int_distribution<int> word(0, kWords - 1);
    std::uniform_int_distribution<int> span(1, 3);
    for (int end = 1; end <= kVertices; ++end) {
      for (int i = 0; i < kStatesPerVertex; ++i) {
        const int start = std::max(0, end - span(random));
        result->states.push_back({start, end, word(random), score(random)});
      }
    }
    for (int i = 0; i < (kWords + 1) * kWords; ++i) {
      result->bigrams.push_back(score(random));
    }
    return result;
  }();
  return *lattice;
}

class BigramTableDelegate : public viterbi::ViterbiDecoderDelegate<BenchState> {
 public:
  float GetHmmScore(const viterbi::NGram<BenchState>& ngram, uint64_t* history,
                    uint64_t* context) override {
    const BenchState* state = viterbi::NodeState<BenchState>(ngram.node);
    const BenchState* previous =
        viterbi::NodeState<BenchState>(ngram.node->prev);
    return state->word_score +
           Lattice().Bigram(previous == nullptr ? kWords : previous->word,
                            state->word);
  }
  int GetBeamWidth(int vertex) override { return 20; }
  bool PrecheckNGram(const viterbi::NGram<BenchState>& ngram) override {
    return true;
  }
  uint64_t SentenceStartHistory() override { return 0; }
  bool IsHistorySupported() override { return false; }
  int GetNgramOrder() override { return 2; }
  bool IsFinalState(const BenchState* state) override { return false; }
};

void BM_ViterbiDecoder(benchmark::State& state) {
  const BenchLattice& lattice = Lattice();
  BigramTableDelegate delegate;
  viterbi::ViterbiDecoder<BenchState> decoder;
  viterbi::ViterbiDecoderOptions options;
  options.n_best_size = static_cast<int32_t>(state.range(0));
  decoder.Initialize(options, &delegate);
  std::vector<viterbi::Path<BenchState>> paths;
  for (auto _ : state) {
    decoder.ResetFrom(0);
    for (const BenchState& s : lattice.states) {
      decoder.AddState(s.start, s.end, &s);
    }
    decoder.FinishAddState(kVertices);
    decoder.GetBestPaths(kVertices, &paths);
    benchmark::DoNotOptimize(paths.data());
  }
  state.counters["best"] = paths.empty() ? 0 : paths.front().score;
}
BENCHMARK(BM_ViterbiDecoder)->Arg(5)->Arg(1);

// The best path by dynamic programming over the states: the best score of
// a path ending in each state, from the states ending at its start.
void BM_PlainDynamicProgramming(benchmark::State& state) {
  const BenchLattice& lattice = Lattice();
  const size_t count = lattice.states.size();
  std::vector<float> best(count);
  std::vector<int> back(count);
  std::vector<int> path;
  float best_score = 0;
  for (auto _ : state) {
    for (size_t i = 0; i < count; ++i) {
      const BenchState& s = lattice.states[i];
      best[i] = -std::numeric_limits<float>::infinity();
      back[i] = -1;
      if (s.start == 0) {
        best[i] = lattice.Bigram(kWords, s.word) + s.word_score;
        continue;
      }
      const size_t first = (s.start - 1) * kStatesPerVertex;
      for (size_t p = first; p < first + kStatesPerVertex; ++p) {
        const float score = best[p] +
                            lattice.Bigram(lattice.states[p].word, s.word) +
                            s.word_score;
        if (score > best[i]) {
          best[i] = score;
          back[i] = static_cast<int>(p);
        }
      }
    }
    int last = static_cast<int>(count - kStatesPerVertex);
    for (size_t i = last + 1; i < count; ++i) {
      if (best[i] > best[last]) last = static_cast<int>(i);
    }
    best_score = best[last];
    path.clear();
    for (int i = last; i >= 0; i = back[i]) path.push_back(i);
    benchmark::DoNotOptimize(path.data());
  }
  state.counters["best"] = best_score;
}
BENCHMARK(BM_PlainDynamicProgramming);

}  // namespace
