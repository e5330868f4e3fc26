// Bilingual dictionary lookups against the bare trie work they stand on: one
// marisa lookup plus one reverse lookup per target phrase, on the same file.
#include <memory>
#include <string>
#include <vector>

#include "absl/strings/str_cat.h"
#include "benchmark/benchmark.h"
#include "flatbuffers/flatbuffers.h"
#include "marisa/agent.h"
#include "marisa/trie.h"
#include "tools/bilingual_dictionary/dictionary_writer.h"
#include "translating/offline/dictionary/bidirection_dictionary_generated.h"
#include "translating/offline/dictionary/dictionary.h"
#include "translating/offline/dictionary/part_of_speech.pb.h"
#include "wordferry/device/mt/embedded/string_file_handle.h"

namespace translating::offline::dictionary {
namespace {

constexpr int kWords = 20000;

using ::wordferry::device::mt::embedded::StringFileHandle;

struct Fixture {
  Fixture() {
    std::vector<DictionaryEntry> entries;
    for (int i = 0; i < kWords; ++i) {
      const std::string word = absl::StrCat("word", i * 7919 % 100003);
      entries.push_back({word, absl::StrCat("Wort", i), nlp_lex::NOUN});
      entries.push_back({word, absl::StrCat("wortlich", i), nlp_lex::ADJECTIVE});
      entries.push_back({word, absl::StrCat("worten", i), nlp_lex::VERB});
      queries.push_back(word);
    }
    file = StringFileHandle::Create(SerializeDictionary(
        *BuildDictionaryContents("en", "de", "2026-12-12", entries)));
    dictionary = *Dictionary::Create("en", "de", file);
    const BiDirectionDictionaryFb* root =
        GetBiDirectionDictionaryFb(file->data());
    source_trie.map(root->x_trie()->data(), root->x_trie()->size());
    target_trie.map(root->y_trie()->data(), root->y_trie()->size());
    mapping = root->x_to_y();
  }
  std::vector<std::string> queries;
  std::shared_ptr<const Dictionary::FileHandle> file;
  std::unique_ptr<Dictionary> dictionary;
  marisa::Trie source_trie;
  marisa::Trie target_trie;
  const IndexAndContentVectorFb* mapping = nullptr;
};

Fixture& GetFixture() {
  static Fixture* fixture = new Fixture();
  return *fixture;
}

void BM_DictionaryLookup(benchmark::State& state) {
  Fixture& f = GetFixture();
  size_t i = 0;
  for (auto _ : state) {
    auto result = f.dictionary->Lookup(f.queries[i++ % f.queries.size()]);
    benchmark::DoNotOptimize(result);
  }
}
BENCHMARK(BM_DictionaryLookup);

// The reference: the same trie lookups with no grouping or checks.
void BM_BareMarisaLookups(benchmark::State& state) {
  Fixture& f = GetFixture();
  const auto& starts = *f.mapping->index_vector()->starts();
  const auto& counts = *f.mapping->index_vector()->counts();
  const auto& encodings = *f.mapping->content_vector()->phrase_encodings();
  marisa::Agent agent;
  size_t i = 0;
  for (auto _ : state) {
    const std::string& query = f.queries[i++ % f.queries.size()];
    agent.set_query(query.data(), query.size());
    if (!f.source_trie.lookup(agent)) continue;
    const size_t id = agent.key().id();
    std::vector<std::string> phrases;
    for (uint32_t p = starts.Get(id); p < starts.Get(id) + counts.Get(id); ++p) {
      agent.set_query(static_cast<size_t>(encodings.Get(p)));
      f.target_trie.reverse_lookup(agent);
      phrases.emplace_back(agent.key().ptr(), agent.key().length());
    }
    benchmark::DoNotOptimize(phrases);
  }
}
BENCHMARK(BM_BareMarisaLookups);

}  // namespace
}  // namespace translating::offline::dictionary
