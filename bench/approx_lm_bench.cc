// Back-off lookups of trigram windows in a writer-made language model of
// one million n-grams, read in place, against absl::flat_hash_map keyed by
// the same id triples with the same walk (newest word, then the two newest,
// then all three, stopping at the first miss), on the same windows.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "absl/container/flat_hash_map.h"
#include "absl/container/flat_hash_set.h"
#include "absl/flags/flag.h"
#include "absl/log/check.h"
#include "absl/log/globals.h"
#include "benchmark/benchmark.h"
#include "nlp/approx_map/public/approx_map_flags.h"
#include "nlp/approx_map/writer/approx_writer.h"
#include "nlp/prodlm/internal/offline_lm_approx_map.h"
#include "nlp/prodlm/writer/language_model_writer.h"
#include "util/random/mt_random.h"

namespace {

constexpr size_t kNumNGrams = 1000000;
constexpr uint32_t kVocabulary = 50000;
constexpr uint32_t kAbsent = 0xFFFFFFFF;

// A word of a skewed vocabulary: small ids are frequent.
uint32_t Word(MTRandom* rnd) {
  const uint32_t r = rnd->Rand32() % kVocabulary;
  return 5 + r * (r % 7 + 1) / 8;
}

// Stored n-grams (suffix-closed) drawn from a random text, and the text.
struct Corpus {
  std::vector<nlp::NGramScore> ngrams;
  std::vector<uint32_t> text;
};

const Corpus& TheCorpus() {
  static const Corpus* corpus = [] {
    auto* corpus = new Corpus;
    MTRandom rnd(11);
    absl::flat_hash_set<std::array<uint32_t, 3>> seen;
    auto add = [&](std::array<uint32_t, 3> key, int n) {
      if (seen.insert(key).second) {
        std::vector<uint32_t> ids(key.begin() + (3 - n), key.end());
        corpus->ngrams.emplace_back(ids, (rnd.Rand32() % 1000) / 100.0f);
      }
    };
    while (corpus->ngrams.size() < kNumNGrams) {
      const uint32_t c = Word(&rnd);
      corpus->text.push_back(c);
      const size_t t = corpus->text.size();
      add({kAbsent, kAbsent, c}, 1);
      if (t >= 2) add({kAbsent, corpus->text[t - 2], c}, 2);
      if (t >= 3) add({corpus->text[t - 3], corpus->text[t - 2], c}, 3);
    }
    // Windows also run over unseen words.
    for (int i = 0; i < 100000; ++i) {
      corpus->text.push_back(i % 5 == 0 ? 3 * kVocabulary + i : Word(&rnd));
    }
    return corpus;
  }();
  return *corpus;
}

struct LoadedModel {
  std::unique_ptr<nlp::AlignedImage> block;
  std::unique_ptr<OfflineLMApproxMap> model;
};

const LoadedModel& TheModel() {
  static const LoadedModel* loaded = [] {
    absl::SetMinLogLevel(absl::LogSeverityAtLeast::kWarning);
    absl::SetFlag(&FLAGS_approx_map_mlock_varwidtharray, false);
    nlp::LanguageModelOptions options;
    options.map.num_tables = 16;
    MTRandom rnd(12);
    absl::StatusOr<std::string> bytes =
        nlp::WriteLanguageModel(TheCorpus().ngrams, options, &rnd);
    CHECK(bytes.ok()) << bytes.status();
    auto* loaded = new LoadedModel;
    loaded->block = std::make_unique<nlp::AlignedImage>(*bytes);
    bool success = false;
    uint64_t used = 0;
    loaded->model = std::make_unique<OfflineLMApproxMap>(
        const_cast<char*>(loaded->block->data()), loaded->block->size(), 8,
        &success, &used);
    CHECK(success);
    // Stored n-grams are found whole: an approximate map never misses.
    for (size_t i = 0; i < 10000; ++i) {
      const std::vector<uint32_t>& ids = TheCorpus().ngrams[i].first;
      const int n = static_cast<int>(ids.size());
      int nfound = 0;
      float score = 0;
      CHECK(loaded->model->LookupWithBackoff(ids.data(), n, &nfound, &score));
      CHECK_EQ(nfound, n);
    }
    return loaded;
  }();
  return *loaded;
}

void BM_OfflineLMLookupWithBackoff(benchmark::State& state) {
  const OfflineLMApproxMap& lm = *TheModel().model;
  const std::vector<uint32_t>& text = TheCorpus().text;
  size_t i = 0;
  float sum = 0;
  int found_words = 0;
  for (auto _ : state) {
    int nfound = 0;
    float score = 0;
    if (lm.LookupWithBackoff(&text[i], 3, &nfound, &score)) sum += score;
    found_words += nfound;
    if (++i + 3 > text.size()) i = 0;
  }
  benchmark::DoNotOptimize(sum);
  state.counters["words_found"] =
      benchmark::Counter(found_words, benchmark::Counter::kAvgIterations);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_OfflineLMLookupWithBackoff);

void BM_FlatHashMapBackoffWalk(benchmark::State& state) {
  static const auto* map = [] {
    auto* map = new absl::flat_hash_map<std::array<uint32_t, 3>, float>();
    map->reserve(kNumNGrams);
    for (const nlp::NGramScore& ngram : TheCorpus().ngrams) {
      std::array<uint32_t, 3> key = {kAbsent, kAbsent, kAbsent};
      std::copy(ngram.first.begin(), ngram.first.end(),
                key.end() - ngram.first.size());
      map->emplace(key, ngram.second);
    }
    return map;
  }();
  const std::vector<uint32_t>& text = TheCorpus().text;
  size_t i = 0;
  float sum = 0;
  int found_words = 0;
  for (auto _ : state) {
    const uint32_t* w = &text[i];
    int nfound = 0;
    float score = 0;
    for (int n = 1; n <= 3; ++n) {
      std::array<uint32_t, 3> key = {kAbsent, kAbsent, w[2]};
      if (n >= 2) key[1] = w[1];
      if (n == 3) key[0] = w[0];
      const auto it = map->find(key);
      if (it == map->end()) break;
      nfound = n;
      score = it->second;
    }
    if (nfound > 0) sum += score;
    found_words += nfound;
    if (++i + 3 > text.size()) i = 0;
  }
  benchmark::DoNotOptimize(sum);
  state.counters["words_found"] =
      benchmark::Counter(found_words, benchmark::Counter::kAvgIterations);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FlatHashMapBackoffWalk);

}  // namespace
