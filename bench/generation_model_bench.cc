// Exact token lookups of 10,000 generated keys through the generation
// model's token iterator over a system and a user dictionary, against the
// same lookups through the system dictionary's own key iterator.
#include <cstdio>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "benchmark/benchmark.h"
#include "i18n/input/engine/hmm/internal/storage/generation_model.h"
#include "i18n/input/engine/hmm/internal/storage/generation_model_testing.h"
#include "i18n/input/engine/hmm/internal/storage/setting_manager.h"
#include "i18n/input/engine/hmm/internal/storage/static_dictionary_testing.h"
#include "i18n/input/engine/hmm/internal/storage/user_dictionary.h"
#include "i18n/input/engine/hmm/internal/storage/user_dictionary_testing.h"
#include "i18n/input/engine/lib/internal/model_bytes_testing.h"

namespace {

namespace hmm = ::i18n_input::engine::hmm;
namespace gt = ::i18n_input::engine::hmm::generation_model_testing;
namespace st = ::i18n_input::engine::hmm::static_dictionary_testing;

constexpr int kKeys = 10000;

// Keys of 4 to 8 lower-case letters with one value each; every tenth key
// also in the user dictionary.
struct LookupFixture {
  std::vector<std::string> keys;
  gt::InMemoryDataManager data_manager;
  hmm::SettingManager setting_manager;
  std::unique_ptr<i18n_input::engine::MemoryChunk> user_chunk;
  const hmm::DictionaryInterface* system = nullptr;
  std::unique_ptr<hmm::GenerationModel> model;

  LookupFixture() {
    std::mt19937 random(31);
    std::vector<st::TestEntry> entries;
    while (static_cast<int>(keys.size()) < kKeys) {
      std::string key(4 + random() % 5, 'a');
      for (char& c : key) c = static_cast<char>('a' + random() % 26);
      keys.push_back(key);
      entries.push_back({key, key + "!", 10});
    }
    auto dictionary = st::MakeSingleTrieStaticDictionary(entries);
    if (dictionary == nullptr) {
      std::fprintf(stderr, "building the system dictionary failed\n");
      std::abort();
    }
    system = dictionary.get();
    data_manager.Add("sys", std::move(dictionary));
    auto user = hmm::user_dictionary_testing::NewUserDictionary(
        "DoubleTrieUserDictionary");
    user_chunk = std::make_unique<i18n_input::engine::MemoryChunk>(
        i18n_input::engine::engine_testing::ChunkOfBytes(
            hmm::user_dictionary_testing::UserDictionaryFile(
                "DoubleTrieUserDictionary", {})));
    if (user == nullptr || !user->LoadFromMemoryChunk(*user_chunk, "").ok()) {
      std::fprintf(stderr, "loading the user dictionary failed\n");
      std::abort();
    }
    for (size_t i = 0; i < keys.size(); i += 10) {
      user->InsertOrUpdate(keys[i], keys[i] + "!", 2, true, true, false, 0);
    }
    data_manager.Add("user", std::move(user));
    model = std::make_unique<hmm::GenerationModel>(
        &data_manager, &setting_manager, "E", "u",
        hmm::proto::DECODING_DICTIONARY_DATA_SETTING);
    model->OnSettingChanged(
        hmm::proto::DECODING_DICTIONARY_DATA_SETTING,
        gt::DictionarySettingOf(
            {{"sys", hmm::proto::DictionaryDataSetting::SYSTEM_DICTIONARY,
              hmm::proto::SYSTEM_DICTIONARY},
             {"user", hmm::proto::DictionaryDataSetting::USER_DICTIONARY,
              hmm::proto::USER_DICTIONARY}}));
    model->UpdateInterpolationQuota();
  }
};

LookupFixture& Fixture() {
  static LookupFixture* const fixture = new LookupFixture();
  return *fixture;
}

void BM_GenerationModelTokenLookup(benchmark::State& state) {
  LookupFixture& fixture = Fixture();
  auto iterator =
      fixture.model->GetTokenIterator(hmm::DictionaryInterface::kExactMatch);
  hmm::GenerationModelInterface::EntryData entry;
  for (auto _ : state) {
    for (const std::string& key : fixture.keys) {
      if (iterator->PushTokenString(-1, key)) {
        for (; !iterator->Done(); iterator->Next()) {
          iterator->GetEntryData(&entry);
          benchmark::DoNotOptimize(entry.word_score);
        }
        iterator->Pop();
      }
    }
  }
  state.SetItemsProcessed(state.iterations() * kKeys);
}
BENCHMARK(BM_GenerationModelTokenLookup);

void BM_SystemDictionaryKeyLookup(benchmark::State& state) {
  LookupFixture& fixture = Fixture();
  st::DictionaryIteratorPtr iterator(
      fixture.system->GetKeyIterator(hmm::DictionaryInterface::kExactMatch));
  i18n_input::engine::MemoryChunk payload;
  for (auto _ : state) {
    for (const std::string& key : fixture.keys) {
      if (iterator->Push(key)) {
        for (; !iterator->Done(); iterator->Next()) {
          uint64_t id = 0;
          iterator->GetEntryId(&id);
          iterator->GetValuePayload(&payload);
          benchmark::DoNotOptimize(id);
        }
        iterator->Pop();
      }
    }
  }
  state.SetItemsProcessed(state.iterations() * kKeys);
}
BENCHMARK(BM_SystemDictionaryKeyLookup);

}  // namespace
