// The Japanese tokenizer's per-lookup costs beside plain references: the
// connection matrix (cached and uncached) against a dense int matrix, and
// the dictionary's prefix lookup against libmarisa's common-prefix search
// over the same keys (the values in a second marisa trie, as ours are in a
// second trie, or in plain strings) and an absl::flat_hash_map probed with
// every prefix.
#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "marisa/agent.h"
#include "marisa/keyset.h"
#include "marisa/trie.h"

#include "absl/base/attributes.h"
#include "absl/container/flat_hash_map.h"
#include "benchmark/benchmark.h"
#include "i18n/cjk/ja/i18n_yomira/converter/connector.h"
#include "i18n/cjk/ja/i18n_yomira/tokenizer/dictionary.h"
#include "i18n/cjk/ja/i18n_yomira/tokenizer/reverse_dictionary_codec.h"
#include "i18n/cjk/ja/i18n_yomira/writer/connection_writer.h"
#include "i18n/cjk/ja/i18n_yomira/writer/reverse_dictionary_writer.h"

namespace {

constexpr int kIds = 400;

struct Matrix {
  Matrix() {
    std::mt19937 random(3);
    values.assign(kIds, std::vector<int>(kIds, -1));
    for (auto& row : values) {
      for (int& value : row) {
        if (random() % 3 == 0) value = random() % 250;
      }
    }
    image = *i18n_yomira::writer::WriteConnectionImage(
        values, std::vector<uint16_t>(kIds, 7000), 10);
    connector = std::move(
        *i18n_yomira::Connector::Create(image.data(), image.size(), 1024));
    for (int i = 0; i < 4096; ++i) {
      // Tokenizer-like locality: a few dozen ids carry most transitions.
      pairs.emplace_back(random() % 40, random() % kIds);
    }
  }
  std::vector<std::vector<int>> values;
  std::string image;
  std::unique_ptr<i18n_yomira::Connector> connector;
  std::vector<std::pair<uint16_t, uint16_t>> pairs;
};

const Matrix& GetMatrix() {
  static const Matrix* const matrix = new Matrix();
  return *matrix;
}

// The timed bodies are functions of their own, so that callgrind can count
// the instructions of one pass (--toggle-collect='*SumOf*').
ABSL_ATTRIBUTE_NOINLINE int64_t SumOfTransitionCosts(const Matrix& m) {
  int64_t sum = 0;
  for (const auto& pair : m.pairs) {
    sum += m.connector->GetTransitionCost(pair.first, pair.second);
  }
  return sum;
}

ABSL_ATTRIBUTE_NOINLINE int64_t SumOfLookupCosts(const Matrix& m) {
  int64_t sum = 0;
  for (const auto& pair : m.pairs) {
    sum += m.connector->LookupCost(pair.first, pair.second);
  }
  return sum;
}

ABSL_ATTRIBUTE_NOINLINE int64_t SumOfDenseCosts(const Matrix& m,
                                                const std::vector<int>& dense) {
  int64_t sum = 0;
  for (const auto& pair : m.pairs) sum += dense[pair.first * kIds + pair.second];
  return sum;
}

void BM_ConnectorTransitionCost(benchmark::State& state) {
  const Matrix& m = GetMatrix();
  for (auto _ : state) benchmark::DoNotOptimize(SumOfTransitionCosts(m));
  state.SetItemsProcessed(state.iterations() * m.pairs.size());
}
BENCHMARK(BM_ConnectorTransitionCost);

void BM_ConnectorLookupCost(benchmark::State& state) {
  const Matrix& m = GetMatrix();
  for (auto _ : state) benchmark::DoNotOptimize(SumOfLookupCosts(m));
  state.SetItemsProcessed(state.iterations() * m.pairs.size());
}
BENCHMARK(BM_ConnectorLookupCost);

void BM_DenseMatrixReference(benchmark::State& state) {
  const Matrix& m = GetMatrix();
  std::vector<int> dense(kIds * kIds);
  for (int r = 0; r < kIds; ++r) {
    for (int l = 0; l < kIds; ++l) {
      const int v = m.values[r][l];
      dense[r * kIds + l] = v < 0 ? 7000 : 10 * v;
    }
  }
  for (auto _ : state) benchmark::DoNotOptimize(SumOfDenseCosts(m, dense));
  state.SetItemsProcessed(state.iterations() * m.pairs.size());
}
BENCHMARK(BM_DenseMatrixReference);

struct Words {
  Words() {
    std::mt19937 random(5);
    // Keys of 1 to 4 kanji from a small range, so prefixes share paths.
    std::vector<i18n_yomira::writer::ReverseDictionaryEntry> entries;
    for (int i = 0; i < 20000; ++i) {
      std::string key;
      const int length = 1 + random() % 4;
      for (int k = 0; k < length; ++k) {
        const char32_t c = 0x4E00 + random() % 200;
        key += static_cast<char>(0xE0 | (c >> 12));
        key += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        key += static_cast<char>(0x80 | (c & 0x3F));
      }
      entries.push_back({key, "よみ" + std::to_string(i % 50), 100, 1, 2});
      map[key].push_back(entries.back().value);
      if (i % 20 == 0) texts.push_back(key + key);
    }
    image = *i18n_yomira::writer::WriteReverseDictionary(entries, {0x10002});
    dictionary.Init(&codec, image.data(), image.size());
    BuildMarisa(entries);
  }

  // Keys and values in marisa tries; each key id's value ids in a vector.
  void BuildMarisa(
      const std::vector<i18n_yomira::writer::ReverseDictionaryEntry>& entries) {
    marisa::Keyset keys, values;
    for (const auto& entry : entries) {
      keys.push_back(entry.key.data(), entry.key.size());
      values.push_back(entry.value.data(), entry.value.size());
    }
    marisa_keys.build(keys);
    marisa_values.build(values);
    value_ids.resize(marisa_keys.num_keys());
    value_strings.resize(marisa_keys.num_keys());
    marisa::Agent agent;
    for (const auto& entry : entries) {
      agent.set_query(entry.key.data(), entry.key.size());
      marisa_keys.lookup(agent);
      const size_t key_id = agent.key().id();
      agent.set_query(entry.value.data(), entry.value.size());
      marisa_values.lookup(agent);
      value_ids[key_id].push_back(agent.key().id());
      value_strings[key_id].push_back(entry.value);
    }
  }
  i18n_yomira::tokenizer::ReverseDictionaryCodec codec;
  std::string image;
  i18n_yomira::tokenizer::Dictionary dictionary;
  absl::flat_hash_map<std::string, std::vector<std::string>> map;
  std::vector<std::string> texts;
  marisa::Trie marisa_keys;
  marisa::Trie marisa_values;
  std::vector<std::vector<size_t>> value_ids;
  std::vector<std::vector<std::string>> value_strings;
};

const Words& GetWords() {
  static const Words* const words = new Words();
  return *words;
}

class CountingCallback : public i18n_yomira::tokenizer::Dictionary::Callback {
 public:
  ResultType OnKey(absl::string_view) override { return TRAVERSE_CONTINUE; }
  ResultType OnToken(absl::string_view,
                     const i18n_yomira::dictionary::Token& token) override {
    count += token.value.size();
    return TRAVERSE_CONTINUE;
  }
  int64_t count = 0;
};

ABSL_ATTRIBUTE_NOINLINE int64_t SumOfPrefixValueSizes(const Words& w) {
  CountingCallback callback;
  for (const std::string& text : w.texts) {
    w.dictionary.LookupPrefix(text, &callback);
  }
  return callback.count;
}

ABSL_ATTRIBUTE_NOINLINE int64_t SumOfHashMapValueSizes(const Words& w) {
  int64_t count = 0;
  for (const std::string& text : w.texts) {
    for (size_t n = 3; n <= text.size(); n += 3) {
      const auto it = w.map.find(absl::string_view(text).substr(0, n));
      if (it == w.map.end()) continue;
      for (const std::string& value : it->second) count += value.size();
    }
  }
  return count;
}

ABSL_ATTRIBUTE_NOINLINE int64_t SumOfMarisaValueSizes(const Words& w) {
  marisa::Agent prefixes, value;
  int64_t count = 0;
  for (const std::string& text : w.texts) {
    prefixes.set_query(text.data(), text.size());
    while (w.marisa_keys.common_prefix_search(prefixes)) {
      for (const size_t id : w.value_ids[prefixes.key().id()]) {
        value.set_query(id);
        w.marisa_values.reverse_lookup(value);
        count += value.key().length();
      }
    }
  }
  return count;
}

ABSL_ATTRIBUTE_NOINLINE int64_t SumOfMarisaStringValueSizes(const Words& w) {
  marisa::Agent prefixes;
  int64_t count = 0;
  for (const std::string& text : w.texts) {
    prefixes.set_query(text.data(), text.size());
    while (w.marisa_keys.common_prefix_search(prefixes)) {
      for (const std::string& value : w.value_strings[prefixes.key().id()]) {
        count += value.size();
      }
    }
  }
  return count;
}

void BM_DictionaryLookupPrefix(benchmark::State& state) {
  const Words& w = GetWords();
  // Every side must see the same values.
  const int64_t expected = SumOfHashMapValueSizes(w);
  if (SumOfPrefixValueSizes(w) != expected ||
      SumOfMarisaValueSizes(w) != expected ||
      SumOfMarisaStringValueSizes(w) != expected) {
    state.SkipWithError("the dictionary and the hash map differ");
  }
  for (auto _ : state) benchmark::DoNotOptimize(SumOfPrefixValueSizes(w));
  state.SetItemsProcessed(state.iterations() * w.texts.size());
}
BENCHMARK(BM_DictionaryLookupPrefix);

// The reference: marisa's common-prefix search, each value restored from
// the value trie by its id.
void BM_MarisaPrefixReference(benchmark::State& state) {
  const Words& w = GetWords();
  for (auto _ : state) benchmark::DoNotOptimize(SumOfMarisaValueSizes(w));
  state.SetItemsProcessed(state.iterations() * w.texts.size());
}
BENCHMARK(BM_MarisaPrefixReference);

// The same search with the values held as strings, which costs their
// memory.
void BM_MarisaPrefixStringValues(benchmark::State& state) {
  const Words& w = GetWords();
  for (auto _ : state) {
    benchmark::DoNotOptimize(SumOfMarisaStringValueSizes(w));
  }
  state.SetItemsProcessed(state.iterations() * w.texts.size());
}
BENCHMARK(BM_MarisaPrefixStringValues);

void BM_HashMapPrefixReference(benchmark::State& state) {
  const Words& w = GetWords();
  for (auto _ : state) benchmark::DoNotOptimize(SumOfHashMapValueSizes(w));
  state.SetItemsProcessed(state.iterations() * w.texts.size());
}
BENCHMARK(BM_HashMapPrefixReference);

}  // namespace
