// Scoring a word after a one-word history in one backoff bigram model held
// three ways: the 16-bit LOUDS n-gram model, the bigram model reader and an
// absl::flat_hash_map from n-gram to score (bigram scores, with unigram and
// backoff scores for the misses). Half of the queries are stored bigrams.
#include <cstdint>
#include <map>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "absl/container/flat_hash_map.h"
#include "absl/log/check.h"
#include "benchmark/benchmark.h"
#include "i18n/input/engine/hmm/internal/storage/bigram_model_reader.h"
#include "i18n/input/engine/hmm/internal/storage/language_model_testing.h"
#include "i18n/input/engine/hmm/internal/storage/louds_ngram_model_reader.h"
#include "i18n/input/engine/hmm/internal/storage/quantizer.h"
#include "i18n/input/engine/hmm/internal/storage/simple_array.h"
#include "i18n/input/engine/lib/internal/model_bytes_testing.h"

namespace {

namespace hmm = ::i18n_input::engine::hmm;
namespace lm_testing = ::i18n_input::engine::hmm::language_model_testing;
using ::i18n_input::engine::engine_testing::ChunkOfBytes;

constexpr uint32_t kWords = 4000;
constexpr int kSuccessors = 12;
constexpr int kQueries = 1 << 14;

uint64_t BigramKey(uint32_t first, uint32_t second) {
  return uint64_t{first} << 32 | second;
}

struct LookupFixture {
  hmm::Louds16NgramModelReader louds;
  hmm::BigramModelReader bigram;
  absl::flat_hash_map<uint64_t, float> bigram_scores;
  std::vector<float> unigram_scores;
  std::vector<float> backoff_scores;
  std::vector<std::pair<uint32_t, uint32_t>> queries;

  LookupFixture() {
    std::mt19937 random(29);
    lm_testing::WordIdTableDescription words;
    words.max_term_id = kWords - 1;
    words.sentence_start_id = 0;
    words.sentence_end_id = 1;
    words.unknown_word_id = 2;
    words.none_word_id = kWords;
    words.unknown_not_in_test_vocabulary_id = kWords + 1;
    lm_testing::LoudsNgramModelDescription louds_model;
    louds_model.words = words;
    lm_testing::BigramModelDescription bigram_model;
    bigram_model.entry_count = kWords;
    const hmm::Quantizer quantizer;
    for (uint32_t word = 0; word < kWords; ++word) {
      const uint8_t unigram = 40 + random() % 200;
      const uint8_t backoff = random() % 60;
      louds_model.ngram_codes[{word}] = unigram;
      louds_model.backoff_codes[{word}] = backoff;
      bigram_model.unigram_codes[word] = unigram;
      bigram_model.backoff_codes[word] = backoff;
      unigram_scores.push_back(-quantizer.Decode(unigram));
      backoff_scores.push_back(-quantizer.Decode(backoff));
      for (int i = 0; i < kSuccessors; ++i) {
        const uint32_t next = random() % kWords;
        const uint8_t code = random() % 120;
        louds_model.ngram_codes[{word, next}] = code;
        bigram_model.bigram_codes[{word, static_cast<uint16_t>(next)}] = code;
        bigram_scores[BigramKey(word, next)] = -quantizer.Decode(code);
      }
    }
    CHECK(louds
              .LoadFromMemoryChunk(
                  ChunkOfBytes(lm_testing::LoudsNgramModelBytes<
                               hmm::SimpleArray<uint16_t>>(
                      lm_testing::MakeLoudsNgramModelImage(louds_model))),
                  "")
              .ok());
    CHECK(bigram
              .LoadFromMemoryChunk(ChunkOfBytes(lm_testing::BigramModelBytes(
                                       words, bigram_model)),
                                   "")
              .ok());
    std::vector<std::pair<uint32_t, uint32_t>> stored;
    for (const auto& [ngram, code] : louds_model.ngram_codes) {
      if (ngram.size() == 2) stored.emplace_back(ngram[0], ngram[1]);
    }
    for (int i = 0; i < kQueries; ++i) {
      if (i % 2 == 0) {
        queries.push_back(stored[random() % stored.size()]);
      } else {
        const uint32_t first = random() % kWords;
        queries.emplace_back(first, static_cast<uint32_t>(random() % kWords));
      }
    }
  }
};

// Lookup() is not const in the readers' interface.
LookupFixture& Lookups() {
  static LookupFixture* const fixture = new LookupFixture();
  return *fixture;
}

void BM_Louds16NgramModelLookup(benchmark::State& state) {
  LookupFixture& fixture = Lookups();
  for (auto _ : state) {
    float sum = 0.0f;
    for (const auto& [first, second] : fixture.queries) {
      // The unigram of `first` is node first + 1.
      sum += fixture.louds.Lookup(first + 1, second, nullptr, nullptr);
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * kQueries);
}
BENCHMARK(BM_Louds16NgramModelLookup);

void BM_BigramModelReaderLookup(benchmark::State& state) {
  LookupFixture& fixture = Lookups();
  for (auto _ : state) {
    float sum = 0.0f;
    for (const auto& [first, second] : fixture.queries) {
      sum += fixture.bigram.Lookup(first, second, nullptr, nullptr);
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * kQueries);
}
BENCHMARK(BM_BigramModelReaderLookup);

void BM_FlatHashMapLookup(benchmark::State& state) {
  const LookupFixture& fixture = Lookups();
  for (auto _ : state) {
    float sum = 0.0f;
    for (const auto& [first, second] : fixture.queries) {
      const auto found = fixture.bigram_scores.find(BigramKey(first, second));
      sum += found != fixture.bigram_scores.end()
                 ? found->second
                 : fixture.backoff_scores[first] +
                       fixture.unigram_scores[second];
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * kQueries);
}
BENCHMARK(BM_FlatHashMapLookup);

}  // namespace
