// Building a 100,000-key trie, mapping its image, and exact lookups and
// predictive searches on that one image, with the LOUDS trie library and
// with Debian's libmarisa, which share the image format.
#include <marisa.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "benchmark/benchmark.h"
#include "louds_trie/agent.h"
#include "louds_trie/keyset.h"
#include "louds_trie/trie.h"

namespace {

constexpr int kKeys = 100000;

// Word-like keys of 3 to 14 letters over a small alphabet, so that keys
// share prefixes and suffixes.
const std::vector<std::string>& Keys() {
  static const std::vector<std::string>* keys = [] {
    std::mt19937 random(1);
    std::set<std::string> unique;
    while (unique.size() < kKeys) {
      std::string key;
      for (int n = 3 + random() % 12; n > 0; --n) {
        key.push_back(static_cast<char>('a' + random() % 12));
      }
      unique.insert(key);
    }
    return new std::vector<std::string>(unique.begin(), unique.end());
  }();
  return *keys;
}

// The image, in 8-byte words as the engine hands it to map.
std::vector<std::uint64_t> Aligned(const std::string& image) {
  std::vector<std::uint64_t> words((image.size() + 7) / 8);
  std::memcpy(words.data(), image.data(), image.size());
  return words;
}

const std::string& Image() {
  static const std::string* image = [] {
    marisa_quillon::Keyset keyset;
    for (const std::string& key : Keys()) keyset.push_back(key.data(), key.size());
    marisa_quillon::Trie trie;
    trie.build(keyset);
    std::ostringstream out;
    marisa_quillon::write(out, trie);
    return new std::string(out.str());
  }();
  return *image;
}

void BM_LoudsTrieBuild(benchmark::State& state) {
  for (auto _ : state) {
    marisa_quillon::Keyset keyset;
    for (const std::string& key : Keys()) keyset.push_back(key.data(), key.size());
    marisa_quillon::Trie trie;
    trie.build(keyset);
    benchmark::DoNotOptimize(trie.io_size());
  }
  state.SetItemsProcessed(state.iterations() * kKeys);
}
BENCHMARK(BM_LoudsTrieBuild)->Unit(benchmark::kMillisecond);

void BM_LibmarisaBuild(benchmark::State& state) {
  for (auto _ : state) {
    marisa::Keyset keyset;
    for (const std::string& key : Keys()) keyset.push_back(key.data(), key.size());
    marisa::Trie trie;
    trie.build(keyset);
    benchmark::DoNotOptimize(trie.io_size());
  }
  state.SetItemsProcessed(state.iterations() * kKeys);
}
BENCHMARK(BM_LibmarisaBuild)->Unit(benchmark::kMillisecond);

void BM_LoudsTrieMap(benchmark::State& state) {
  const std::vector<std::uint64_t> image = Aligned(Image());
  for (auto _ : state) {
    marisa_quillon::Trie trie;
    trie.map(image.data(), Image().size());
    benchmark::DoNotOptimize(trie.size());
  }
  state.SetLabel(std::to_string(Image().size()) + " bytes");
}
BENCHMARK(BM_LoudsTrieMap);

void BM_LibmarisaMap(benchmark::State& state) {
  const std::vector<std::uint64_t> image = Aligned(Image());
  for (auto _ : state) {
    marisa::Trie trie;
    trie.map(image.data(), Image().size());
    benchmark::DoNotOptimize(trie.size());
  }
  state.SetLabel(std::to_string(Image().size()) + " bytes");
}
BENCHMARK(BM_LibmarisaMap);

// Queries in a fixed shuffled order: every key, and for the predictive
// searches the first three letters of every hundredth key.
const std::vector<std::string>& LookupQueries() {
  static const std::vector<std::string>* queries = [] {
    auto* shuffled = new std::vector<std::string>(Keys());
    std::shuffle(shuffled->begin(), shuffled->end(), std::mt19937(2));
    return shuffled;
  }();
  return *queries;
}

const std::vector<std::string>& PrefixQueries() {
  static const std::vector<std::string>* queries = [] {
    auto* prefixes = new std::vector<std::string>;
    for (size_t i = 0; i < LookupQueries().size(); i += 100) {
      prefixes->push_back(LookupQueries()[i].substr(0, 3));
    }
    return prefixes;
  }();
  return *queries;
}

template <typename Trie, typename Agent>
void ExactLookups(benchmark::State& state) {
  const std::vector<std::uint64_t> image = Aligned(Image());
  Trie trie;
  trie.map(image.data(), Image().size());
  Agent agent;
  std::size_t found = 0;
  for (auto _ : state) {
    for (const std::string& key : LookupQueries()) {
      agent.set_query(key.data(), key.size());
      found += trie.lookup(agent);
    }
  }
  if (found != state.iterations() * LookupQueries().size()) {
    state.SkipWithError("a key was not found");
  }
  state.SetItemsProcessed(state.iterations() * LookupQueries().size());
}

template <typename Trie, typename Agent>
void PredictiveSearches(benchmark::State& state) {
  const std::vector<std::uint64_t> image = Aligned(Image());
  Trie trie;
  trie.map(image.data(), Image().size());
  Agent agent;
  std::size_t keys = 0;
  for (auto _ : state) {
    for (const std::string& prefix : PrefixQueries()) {
      agent.set_query(prefix.data(), prefix.size());
      while (trie.predictive_search(agent)) ++keys;
    }
  }
  state.counters["keys"] = benchmark::Counter(
      static_cast<double>(keys), benchmark::Counter::kIsRate);
}

void BM_LoudsTrieLookup(benchmark::State& state) {
  ExactLookups<marisa_quillon::Trie, marisa_quillon::Agent>(state);
}
BENCHMARK(BM_LoudsTrieLookup)->Unit(benchmark::kMillisecond);

void BM_LibmarisaLookup(benchmark::State& state) {
  ExactLookups<marisa::Trie, marisa::Agent>(state);
}
BENCHMARK(BM_LibmarisaLookup)->Unit(benchmark::kMillisecond);

void BM_LoudsTriePredictiveSearch(benchmark::State& state) {
  PredictiveSearches<marisa_quillon::Trie, marisa_quillon::Agent>(state);
}
BENCHMARK(BM_LoudsTriePredictiveSearch)->Unit(benchmark::kMillisecond);

void BM_LibmarisaPredictiveSearch(benchmark::State& state) {
  PredictiveSearches<marisa::Trie, marisa::Agent>(state);
}
BENCHMARK(BM_LibmarisaPredictiveSearch)->Unit(benchmark::kMillisecond);

}  // namespace
