// Building the editable dictionaries through their editors: add 100,000
// generated (key, value) pairs to an empty two-trie and an empty
// single-trie dictionary, then read every key's values with an exact-match
// key iterator; against the same inserts and lookups on
// absl::flat_hash_map<std::string, std::vector<std::string>>.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "absl/container/flat_hash_map.h"
#include "benchmark/benchmark.h"
#include "i18n/input/engine/hmm/internal/storage/mutable_dictionary_testing.h"
#include "i18n/input/engine/hmm/internal/storage/static_dictionary_testing.h"

namespace {

namespace hmm = ::i18n_input::engine::hmm;
namespace mt = ::i18n_input::engine::hmm::mutable_dictionary_testing;
namespace st = ::i18n_input::engine::hmm::static_dictionary_testing;

constexpr int kPairs = 100000;

// Keys of 4 to 9 lower-case letters with one to three values each, named
// after the key and their index; keys in generation order.
struct PairFixture {
  std::vector<std::pair<std::string, std::string>> pairs;
  std::vector<std::string> keys;

  PairFixture() {
    std::mt19937 random(29);
    absl::flat_hash_map<std::string, int> seen;
    while (static_cast<int>(pairs.size()) < kPairs) {
      std::string key(4 + random() % 6, 'a');
      for (char& c : key) c = static_cast<char>('a' + random() % 26);
      if (!seen.emplace(key, 0).second) continue;
      keys.push_back(key);
      for (int i = 0, n = 1 + random() % 3; i < n && (int)pairs.size() < kPairs;
           ++i) {
        pairs.emplace_back(key, key.substr(0, 3) + std::to_string(i));
      }
    }
  }
};

const PairFixture& Pairs() {
  static const PairFixture* const fixture = new PairFixture();
  return *fixture;
}

void AddAndRead(benchmark::State& state, bool single_trie) {
  const PairFixture& fixture = Pairs();
  const mt::CountPayloadEncoder encoder;
  for (auto _ : state) {
    std::unique_ptr<hmm::MutableDictionaryInterface> dictionary;
    if (single_trie) {
      dictionary = mt::MakeEmptySingleTrieMutableDictionary();
    } else {
      dictionary = mt::MakeEmptyMutableDictionary();
    }
    if (dictionary == nullptr) std::abort();
    hmm::DictionaryInterface::Editor* editor = dictionary->Edit();
    const i18n_input::engine::MemoryChunk payload = mt::CountPayload(1);
    const i18n_input::engine::MemoryChunk value_payload =
        single_trie ? i18n_input::engine::MemoryChunk()
                    : mt::BytesPayload(2, 0);
    for (const auto& [key, value] : fixture.pairs) {
      if (!editor->Add(key, value, payload, value_payload)) std::abort();
    }
    editor->Destroy();
    st::DictionaryIteratorPtr iterator(
        dictionary->GetKeyIterator(hmm::DictionaryInterface::kExactMatch));
    std::string value;
    size_t bytes = 0;
    for (const std::string& key : fixture.keys) {
      iterator->Reset();
      if (!iterator->Push(key)) std::abort();
      for (; !iterator->Done(); iterator->Next()) {
        if (iterator->GetValue(&value)) bytes += value.size();
      }
    }
    benchmark::DoNotOptimize(bytes);
    state.counters["image_bytes"] =
        static_cast<double>(dictionary->GetSerializedSizeInBytes());
  }
  state.SetItemsProcessed(state.iterations() * kPairs);
}

void BM_MutableDictionaryAddAndRead(benchmark::State& state) {
  AddAndRead(state, /*single_trie=*/false);
}
BENCHMARK(BM_MutableDictionaryAddAndRead)->Unit(benchmark::kMillisecond);

void BM_SingleTrieMutableDictionaryAddAndRead(benchmark::State& state) {
  AddAndRead(state, /*single_trie=*/true);
}
BENCHMARK(BM_SingleTrieMutableDictionaryAddAndRead)
    ->Unit(benchmark::kMillisecond);

void BM_FlatHashMapAddAndRead(benchmark::State& state) {
  const PairFixture& fixture = Pairs();
  for (auto _ : state) {
    absl::flat_hash_map<std::string, std::vector<std::string>> map;
    for (const auto& [key, value] : fixture.pairs) map[key].push_back(value);
    size_t bytes = 0;
    for (const std::string& key : fixture.keys) {
      const auto found = map.find(key);
      if (found == map.end()) std::abort();
      // The values are copied out, as the dictionaries' GetValue does.
      for (const std::string& stored : found->second) {
        std::string value = stored;
        bytes += value.size();
      }
    }
    benchmark::DoNotOptimize(bytes);
  }
  state.SetItemsProcessed(state.iterations() * kPairs);
}
BENCHMARK(BM_FlatHashMapAddAndRead)->Unit(benchmark::kMillisecond);

}  // namespace
