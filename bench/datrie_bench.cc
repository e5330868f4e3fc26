// Exact lookups of 100,000 keys: the input engine's double-array trie
// against std::unordered_map and std::map over the same keys.
#include <cstdint>
#include <map>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

#include "benchmark/benchmark.h"
#include "i18n/input/engine/hmm/internal/storage/da_trie.h"

namespace {

using ::i18n_input::engine::hmm::DATrie;

constexpr int kKeys = 100000;

const std::vector<std::string>& Keys() {
  static const std::vector<std::string>* keys = [] {
    auto* result = new std::vector<std::string>;
    std::mt19937 random(3);
    std::uniform_int_distribution<int> length(3, 12);
    std::uniform_int_distribution<int> letter('a', 'z');
    while (result->size() < kKeys) {
      std::string key;
      for (int i = length(random); i > 0; --i) key += static_cast<char>(letter(random));
      result->push_back(key);
    }
    return result;
  }();
  return *keys;
}

void BM_DATrieExactLookup(benchmark::State& state) {
  DATrie trie;
  std::vector<uint8_t> alphabet;
  for (uint8_t c = 'a'; c <= 'z'; ++c) alphabet.push_back(c);
  trie.Initialize(alphabet, '?');
  for (size_t i = 0; i < Keys().size(); ++i) {
    trie.AddKeyValue(Keys()[i], static_cast<int32_t>(i), nullptr, nullptr);
  }
  for (auto _ : state) {
    int64_t sum = 0;
    for (const std::string& key : Keys()) {
      int32_t value = 0;
      trie.GetValue(key, &value);
      sum += value;
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * Keys().size());
}

template <typename Map>
void MapExactLookup(benchmark::State& state) {
  Map map;
  for (size_t i = 0; i < Keys().size(); ++i) {
    map[Keys()[i]] = static_cast<int>(i);
  }
  for (auto _ : state) {
    int64_t sum = 0;
    for (const std::string& key : Keys()) sum += map.find(key)->second;
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * Keys().size());
}

void BM_UnorderedMapExactLookup(benchmark::State& state) {
  MapExactLookup<std::unordered_map<std::string, int>>(state);
}

void BM_MapExactLookup(benchmark::State& state) {
  MapExactLookup<std::map<std::string, int>>(state);
}

BENCHMARK(BM_DATrieExactLookup);
BENCHMARK(BM_UnorderedMapExactLookup);
BENCHMARK(BM_MapExactLookup);

}  // namespace
