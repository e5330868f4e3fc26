// Entries for the dictionary builders with the bytes they point at, and the
// round trip of a built dictionary through its stored form, for tests.
#ifndef I18N_INPUT_ENGINE_HMM_INTERNAL_STORAGE_DICTIONARY_BUILDER_TESTING_H_
#define I18N_INPUT_ENGINE_HMM_INTERNAL_STORAGE_DICTIONARY_BUILDER_TESTING_H_

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "i18n/input/engine/hmm/internal/storage/dictionary_builder_interface.h"
#include "i18n/input/engine/hmm/internal/storage/dictionary_utils.h"
#include "i18n/input/engine/hmm/internal/storage/hunspell_ko_testing.h"
#include "i18n/input/engine/hmm/internal/storage/registerer_model_factory.h"
#include "i18n/input/engine/hmm/internal/storage/static_dictionary_testing.h"
#include "i18n/input/engine/hmm/internal/storage/storage_testing.h"

namespace i18n_input {
namespace engine {
namespace hmm {
namespace dictionary_builder_testing {

using BuilderEntry = DictionaryBuilderInterface::Entry;
using BuilderOptions = DictionaryBuilderInterface::Options;

// A key with two values, 妈 and 马.
constexpr char kMa[] = "ma";
constexpr char kMother[] = "\xE5\xA6\x88";
constexpr char kHorse[] = "\xE9\xA9\xAC";

// Owns the strings that entries view; the views stay valid while it lives.
class EntryList {
 public:
  // A payload of "" is an empty chunk.
  EntryList& Add(const std::string& key, const std::string& value,
                 const std::string& key_value_payload = std::string(1, '\0'),
                 const std::string& value_payload = "") {
    strings_.push_back(key);
    const std::string& stored_key = strings_.back();
    strings_.push_back(value);
    const std::string& stored_value = strings_.back();
    entries_.emplace_back(stored_key, stored_value, ChunkOf(key_value_payload),
                          ChunkOf(value_payload));
    return *this;
  }
  std::vector<BuilderEntry>& entries() { return entries_; }

 private:
  static MemoryChunk ChunkOf(const std::string& bytes) {
    return bytes.empty() ? MemoryChunk() : storage_testing::ChunkOfBytes(bytes);
  }

  std::deque<std::string> strings_;  // never moves its elements
  std::vector<BuilderEntry> entries_;
};

inline std::string Bytes(const MemoryChunk& chunk) {
  return storage_testing::BytesOfChunk(chunk);
}

// The dictionary's stored form, loaded into a new dictionary made by class
// name through the data-model registry; null (with a test failure) when
// either step fails.
inline std::unique_ptr<DictionaryInterface> ReloadByClassName(
    const DictionaryInterface& built, const std::string& class_name) {
  const std::string bytes = storage_testing::StoredBytes(built);
  EXPECT_FALSE(bytes.empty());
  std::unique_ptr<DataModelInterface> model(
      ::i18n_input::engine::storage_utils::DataModelFactory::CreateByTypeName(
          class_name));
  auto* dictionary = dynamic_cast<DictionaryInterface*>(model.get());
  EXPECT_NE(dictionary, nullptr);
  if (dictionary == nullptr || bytes.empty()) return nullptr;
  const auto loaded =
      dictionary->LoadFromMemoryChunk(storage_testing::ChunkOfBytes(bytes), "");
  EXPECT_TRUE(loaded.ok()) << loaded.status();
  if (!loaded.ok()) return nullptr;
  model.release();
  return std::unique_ptr<DictionaryInterface>(dictionary);
}

// What the dictionary answers through the ids written into each entry: its
// key and value with the pair's one payload byte (an empty payload reads as
// 0), and its value's payload (`value_payload_length` bytes, cut or
// zero-filled) and fingerprint when kept.
inline void ExpectEntriesAnswered(const DictionaryInterface& dictionary,
                                  const std::vector<BuilderEntry>& entries,
                                  int value_payload_length, bool fingerprints,
                                  bool value_only = false) {
  for (const BuilderEntry& entry : entries) {
    const std::string key(entry.key.data(), entry.key.size());
    const std::string value(entry.value.data(), entry.value.size());
    SCOPED_TRACE("<" + key + ", " + value + ">");
    std::string text;
    MemoryChunk payload;
    if (entry.key.empty()) {
      EXPECT_EQ(entry.entry_id, 0u);
    } else if (!value_only) {
      ASSERT_TRUE(DictionaryInterface::IsKeyEntryId(entry.entry_id));
      EXPECT_TRUE(dictionary.GetKey(entry.entry_id, &text));
      EXPECT_EQ(text, key);
      EXPECT_TRUE(dictionary.GetValue(entry.entry_id, &text));
      EXPECT_EQ(text, value);
      std::string pair_payload = Bytes(entry.key_value_payload);
      if (pair_payload.empty()) pair_payload.push_back('\0');
      EXPECT_TRUE(dictionary.GetKeyValuePayload(entry.entry_id, &payload));
      EXPECT_EQ(Bytes(payload), pair_payload);
    }
    EXPECT_TRUE(dictionary.GetValue(entry.value_node_id, &text));
    EXPECT_EQ(text, value);
    std::string value_payload = Bytes(entry.value_payload);
    value_payload.resize(value_payload_length, '\0');
    // Some dictionaries keep no payload of length 0.
    if (dictionary.GetValuePayload(entry.value_node_id, &payload)) {
      EXPECT_EQ(Bytes(payload), value_payload);
    } else {
      EXPECT_EQ(value_payload_length, 0);
    }
    uint16_t fingerprint = 0;
    EXPECT_EQ(dictionary.GetValueFingerprint(entry.value_node_id, &fingerprint),
              fingerprints);
    if (fingerprints) {
      EXPECT_EQ(fingerprint, dictionary_utils::ValueFingerprint(value));
    }
  }
}

// Builds a dictionary of the hunspell-ko words (key: the word as stored,
// in conjoining jamo; value: its NFC form; one-byte pair payloads), loads
// it back by class name and looks every word up by its key.
inline void ExpectHunspellKoWordsFoundByKey(const std::string& class_name,
                                            const BuilderOptions& options) {
  const absl::StatusOr<std::vector<hunspell_ko_testing::HunspellKoWord>> words =
      hunspell_ko_testing::ReadHunspellKoWords();
  ASSERT_TRUE(words.ok()) << words.status();
  ASSERT_GT(words->size(), 10000u);
  std::vector<BuilderEntry> entries;
  for (const auto& word : *words) {
    entries.emplace_back(word.stored, word.composed,
                         storage_testing::ChunkOfBytes("\x01"), MemoryChunk());
  }
  std::unique_ptr<DictionaryInterface> built(
      dictionary_builder_utils::BuildDictionary(class_name, options, &entries));
  ASSERT_NE(built, nullptr);
  const std::unique_ptr<DictionaryInterface> reloaded =
      ReloadByClassName(*built, class_name);
  ASSERT_NE(reloaded, nullptr);
  for (const auto& word : *words) {
    ASSERT_THAT(
        static_dictionary_testing::KeyEntries(
            *reloaded, DictionaryInterface::kExactMatch, word.stored),
        ::testing::Contains(::testing::HasSubstr("=" + word.composed + "@")))
        << word.composed;
  }
}

}  // namespace dictionary_builder_testing
}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input

#endif  // I18N_INPUT_ENGINE_HMM_INTERNAL_STORAGE_DICTIONARY_BUILDER_TESTING_H_
