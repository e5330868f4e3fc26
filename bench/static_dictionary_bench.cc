// Exact-key lookups in the read-only dictionaries: push a key, then read
// every value, over 100,000 generated keys with one to three values each, in
// a single-trie dictionary (basic and compact form) and a two-trie
// dictionary, against absl::flat_hash_map<std::string,
// std::vector<std::string>> lookups of the same keys.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "absl/container/flat_hash_map.h"
#include "benchmark/benchmark.h"
#include "i18n/input/engine/hmm/internal/storage/dictionary_interface.h"
#include "i18n/input/engine/hmm/internal/storage/static_dictionary_testing.h"

namespace {

namespace hmm = ::i18n_input::engine::hmm;
namespace st = ::i18n_input::engine::hmm::static_dictionary_testing;

constexpr int kKeys = 100000;
constexpr int kLookups = 1 << 14;

// Keys of 4 to 9 lower-case letters; each key's values name it and their
// index.
struct LookupFixture {
  std::vector<st::TestEntry> entries;
  std::vector<std::string> keys;
  std::vector<std::string> lookups;
  absl::flat_hash_map<std::string, std::vector<std::string>> map;
  std::unique_ptr<hmm::DictionaryInterface> single_trie_basic;
  std::unique_ptr<hmm::DictionaryInterface> single_trie_compact;
  std::unique_ptr<hmm::DictionaryInterface> two_trie;

  LookupFixture() {
    std::mt19937 random(23);
    while (static_cast<int>(keys.size()) < kKeys) {
      std::string key(4 + random() % 6, 'a');
      for (char& c : key) c = static_cast<char>('a' + random() % 26);
      if (map.contains(key)) continue;
      std::vector<std::string>& values = map[key];
      for (int i = 0, n = 1 + random() % 3; i < n; ++i) {
        values.push_back(key.substr(0, 3) + std::to_string(i));
        entries.push_back({key, values.back(), static_cast<uint8_t>(i)});
      }
      keys.push_back(key);
    }
    for (int i = 0; i < kLookups; ++i) {
      lookups.push_back(keys[random() % keys.size()]);
    }
    st::TestDictionaryOptions compact;
    compact.compact = true;
    single_trie_basic = st::MakeSingleTrieStaticDictionary(entries);
    single_trie_compact = st::MakeSingleTrieStaticDictionary(entries, compact);
    two_trie = st::MakeStaticDictionary(entries);
    if (single_trie_basic == nullptr || single_trie_compact == nullptr ||
        two_trie == nullptr) {
      std::fprintf(stderr, "cannot build the dictionaries\n");
      std::exit(1);
    }
  }
};

const LookupFixture& Lookups() {
  static const LookupFixture* const fixture = new LookupFixture();
  return *fixture;
}

void LookUpInDictionary(benchmark::State& state,
                        const hmm::DictionaryInterface& dictionary) {
  const LookupFixture& fixture = Lookups();
  st::DictionaryIteratorPtr iterator(
      dictionary.GetKeyIterator(hmm::DictionaryInterface::kExactMatch));
  std::string value;
  for (auto _ : state) {
    size_t bytes = 0;
    for (const std::string& key : fixture.lookups) {
      iterator->Reset();
      if (!iterator->Push(key)) std::abort();
      for (; !iterator->Done(); iterator->Next()) {
        if (iterator->GetValue(&value)) bytes += value.size();
      }
    }
    benchmark::DoNotOptimize(bytes);
  }
  state.SetItemsProcessed(state.iterations() * kLookups);
  state.counters["image_bytes"] =
      static_cast<double>(dictionary.GetSerializedSizeInBytes());
}

void BM_SingleTrieBasicLookup(benchmark::State& state) {
  LookUpInDictionary(state, *Lookups().single_trie_basic);
}
BENCHMARK(BM_SingleTrieBasicLookup);

void BM_SingleTrieCompactLookup(benchmark::State& state) {
  LookUpInDictionary(state, *Lookups().single_trie_compact);
}
BENCHMARK(BM_SingleTrieCompactLookup);

void BM_StaticDictionaryLookup(benchmark::State& state) {
  LookUpInDictionary(state, *Lookups().two_trie);
}
BENCHMARK(BM_StaticDictionaryLookup);

void BM_FlatHashMapLookup(benchmark::State& state) {
  const LookupFixture& fixture = Lookups();
  for (auto _ : state) {
    size_t bytes = 0;
    for (const std::string& key : fixture.lookups) {
      const auto found = fixture.map.find(key);
      if (found == fixture.map.end()) std::abort();
      // The values are copied out, as the dictionaries' GetValue does.
      for (const std::string& stored : found->second) {
        std::string value = stored;
        bytes += value.size();
      }
    }
    benchmark::DoNotOptimize(bytes);
  }
  state.SetItemsProcessed(state.iterations() * kLookups);
}
BENCHMARK(BM_FlatHashMapLookup);

}  // namespace
