// Word lookup in a merged dictionary's word segment (hash-class binary
// search with the nearby cost walk) beside a plain hash-map lookup of the
// same words.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "absl/container/flat_hash_map.h"
#include "benchmark/benchmark.h"
#include "translating/native_app/dictionary/mergeddictstate.h"
#include "translating/native_app/dictionary/mergeddicttrans.h"
#include "translating/native_app/dictionary/writer/mergeddictbodies.h"
#include "translating/native_app/dictionary/writer/mergeddictwriter.h"

namespace {

namespace md = translating::native_app::mergeddict;

constexpr int kWords = 100000;

std::vector<std::string> MakeWords() {
  std::vector<std::string> words;
  uint32_t x = 12345;
  absl::flat_hash_map<std::string, int> seen;
  while (static_cast<int>(words.size()) < kWords) {
    x = x * 1103515245u + 12345u;
    std::string w;
    const int length = 3 + (x >> 8) % 8;
    uint32_t y = x;
    for (int i = 0; i < length; ++i) {
      y = y * 1664525u + 1013904223u;
      w.push_back(static_cast<char>('a' + (y >> 16) % 26));
    }
    if (seen.emplace(w, 0).second) words.push_back(w);
  }
  return words;
}

struct Fixture {
  Fixture() {
    words = MakeWords();
    encoding = md::writer::LatinOneByteEncoding();
    auto segment = md::writer::WordBody(md::kSegSharedWordsLangA, 2, encoding,
                                        words);
    files.Add(segment->segment.bytes());
    numbers = segment->numbers;
    state.src_encoding = &encoding;
    state.src_word_segments.push_back(
        reinterpret_cast<const md::GenericSegment*>(files.areas()[0].data));
    for (const auto& [word, number] : numbers) map.emplace(word, number);
  }
  std::vector<std::string> words;
  md::EncodingSegment encoding;
  md::writer::DictionaryFiles files;
  std::map<std::string, uint32_t> numbers;
  md::MergedDictState state;
  absl::flat_hash_map<std::string, uint32_t> map;
};

Fixture& GetFixture() {
  static Fixture* fixture = new Fixture;
  return *fixture;
}

void BM_LookupSrc(benchmark::State& state) {
  Fixture& f = GetFixture();
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(md::LookupSrc(f.state, f.words[i]));
    if (++i == f.words.size()) i = 0;
  }
}
BENCHMARK(BM_LookupSrc);

void BM_FlatHashMapLookup(benchmark::State& state) {
  Fixture& f = GetFixture();
  size_t i = 0;
  for (auto _ : state) {
    auto it = f.map.find(f.words[i]);
    benchmark::DoNotOptimize(it->second);
    if (++i == f.words.size()) i = 0;
  }
}
BENCHMARK(BM_FlatHashMapLookup);

}  // namespace


