// Exact lookups of 100,000 keys in a LOUDS trie image (the Japanese
// engine's dictionary trie, without select samples or node caches as the
// engine opens it, and with them) and, over the same keys, in a marisa
// trie.
#include <algorithm>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "marisa/agent.h"
#include "marisa/keyset.h"
#include "marisa/trie.h"

#include "absl/base/attributes.h"
#include "benchmark/benchmark.h"
#include "i18n/cjk/ja/i18n_yomira/storage/louds/louds_trie.h"
#include "i18n/cjk/ja/i18n_yomira/writer/louds_writer.h"

namespace {

using ::i18n_yomira::storage::louds::LoudsTrie;

constexpr int kKeys = 100000;

// Dictionary-like keys: 1 to 8 kana or kanji of a small alphabet.
const std::vector<std::string>& Keys() {
  static const std::vector<std::string>* keys = [] {
    static const char* const kLetters[] = {"あ", "い", "う", "か", "き", "東",
                                           "京", "都", "ー", "ン"};
    std::mt19937 random(1);
    std::set<std::string> unique;
    while (unique.size() < kKeys) {
      std::string key;
      for (int n = 1 + random() % 8; n > 0; --n) key += kLetters[random() % 10];
      unique.insert(key);
    }
    return new std::vector<std::string>(unique.begin(), unique.end());
  }();
  return *keys;
}

// The keys in a fixed random order, so lookups do not walk the trie in
// key order.
std::vector<std::string> Queries() {
  std::vector<std::string> queries = Keys();
  std::shuffle(queries.begin(), queries.end(), std::mt19937(2));
  return queries;
}

// The timed bodies are functions of their own, so that callgrind can count
// the instructions of one pass (--toggle-collect='*SumOf*').
ABSL_ATTRIBUTE_NOINLINE int64_t SumOfLoudsKeyIds(
    const LoudsTrie& trie, const std::vector<std::string>& queries) {
  int64_t sum = 0;
  for (const std::string& query : queries) sum += trie.ExactSearch(query);
  return sum;
}

ABSL_ATTRIBUTE_NOINLINE int64_t SumOfMarisaKeyIds(
    const marisa::Trie& trie, const std::vector<std::string>& queries) {
  marisa::Agent agent;
  int64_t sum = 0;
  for (const std::string& query : queries) {
    agent.set_query(query.data(), query.size());
    if (trie.lookup(agent)) sum += agent.key().id();
  }
  return sum;
}

void BM_LoudsTrieExactSearch(benchmark::State& state) {
  const std::string image =
      ::i18n_yomira::writer::BuildLoudsTrie(Keys()).value().image;
  // Argument 0: as the engine opens it; 1: with select samples and node
  // caches, to show what they buy.
  const size_t samples = state.range(0) == 0 ? 0 : 1024;
  const size_t cache = state.range(0) == 0 ? 0 : 4096;
  LoudsTrie trie;
  if (!trie.Open(image.data(), image.size(), samples, samples, cache, cache,
                 samples)) {
    state.SkipWithError("the trie does not open");
    return;
  }
  const std::vector<std::string> queries = Queries();
  for (auto _ : state) benchmark::DoNotOptimize(SumOfLoudsKeyIds(trie, queries));
  state.SetItemsProcessed(state.iterations() * queries.size());
  state.counters["image_bytes"] = image.size();
}
BENCHMARK(BM_LoudsTrieExactSearch)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_MarisaLookup(benchmark::State& state) {
  marisa::Keyset keyset;
  for (const std::string& key : Keys()) keyset.push_back(key.data(), key.size());
  marisa::Trie trie;
  trie.build(keyset);
  const std::vector<std::string> queries = Queries();
  for (auto _ : state) benchmark::DoNotOptimize(SumOfMarisaKeyIds(trie, queries));
  state.SetItemsProcessed(state.iterations() * queries.size());
  state.counters["image_bytes"] = trie.io_size();
}
BENCHMARK(BM_MarisaLookup)->Unit(benchmark::kMillisecond);

}  // namespace
