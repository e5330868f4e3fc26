#include "i18n/input/engine/hmm/internal/storage/dictionary_interface.h"

#include <memory>
#include <string>
#include <vector>

#include "absl/log/capture_sink.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "i18n/input/engine/hmm/internal/storage/bfs_testing.h"
#include "i18n/input/engine/hmm/internal/storage/static_dictionary_testing.h"
#include "i18n/input/engine/lib/internal/memory_chunk.h"
#include "util/task/status_matchers.h"

namespace i18n_input {
namespace engine {
namespace hmm {
namespace {

using ::testing::ElementsAre;
using ::util::testing::StatusIs;

// Overrides only what the interface leaves open.
class BareDictionary : public DictionaryInterface {
 public:
  bool Persist(StoragePersisterInterface* /*persister*/) const override {
    return false;
  }
  size_t GetSerializedSizeInBytes() const override { return 0; }
  using DictionaryInterface::GetSerializedSizeInBytes;
  size_t Size() const override { return 0; }
  int32_t GetSupportedTokenCategory() const override { return 0; }
  Iterator* GetKeyIterator(LookupType /*lookup_type*/) const override {
    return nullptr;
  }
  Iterator* GetValueIterator(LookupType /*lookup_type*/) const override {
    return nullptr;
  }
  BFSIterator* GetBFSKeyIterator(
      const BFSIteratorOptions& /*options*/) const override {
    return nullptr;
  }
  bool GetKey(uint64_t /*entry_id*/, std::string* /*key*/) const override {
    return false;
  }
  bool GetValue(uint64_t /*entry_id*/, std::string* /*value*/) const override {
    return false;
  }
  bool GetKeyValuePayload(uint64_t /*entry_id*/,
                          MemoryChunk* /*payload*/) const override {
    return false;
  }
  bool GetValuePayload(uint64_t /*entry_id*/,
                       MemoryChunk* /*payload*/) const override {
    return false;
  }
  bool GetValueFingerprint(uint64_t /*entry_id*/,
                           uint16_t* /*fingerprint*/) const override {
    return false;
  }
  Editor* Edit() const override { return nullptr; }
};

TEST(DictionaryInterfaceTest, DefaultsOfTheOptionalOperations) {
  BareDictionary dictionary;
  absl::CaptureLogSink capture;
  EXPECT_EQ(dictionary.GetSerializedSizeInBytes(DataVersionHeader()), 0u);
  EXPECT_THAT(capture.Messages(),
              ElementsAre("Get size by version is not supported by the "
                          "dictionary."));
  EXPECT_TRUE(dictionary.ValuesAreFullWords());
  EXPECT_EQ(dictionary.GetBFSValueIterator({}), nullptr);
  MemoryChunk payload;
  EXPECT_FALSE(dictionary.GetPropertyPayload(&payload));
  EXPECT_EQ(dictionary.GetTraversableLexiconInterface(nullptr), nullptr);
  EXPECT_THAT(dictionary.LoadFromFile("/any", ""),
              StatusIs(absl::StatusCode::kUnimplemented,
                       "LoadFromFile is not implemented for this data model."));
}

TEST(DictionaryInterfaceTest, EntryIdsPackNodeOffsetAndKind) {
  const uint64_t id = DictionaryInterface::KeyEntryId(0xABCDEF01, 0x1FF);
  EXPECT_EQ(id, 0x0000'81FF'ABCD'EF01u);
  EXPECT_TRUE(DictionaryInterface::IsKeyEntryId(id));
  EXPECT_EQ(DictionaryInterface::NodeOfEntryId(id), 0xABCDEF01u);
  EXPECT_EQ(DictionaryInterface::OffsetOfEntryId(id), 511u);
  EXPECT_FALSE(DictionaryInterface::IsKeyEntryId(0xABCDEF01));
}

TEST(ToTrieBFSIteratorOptionsTest, CopiesEveryFieldInOrder) {
  const bfs_testing::ScriptedArbiter scripted;
  const BFSPathArbiterInterface* const arbiter = &scripted;
  DictionaryInterface::BFSIteratorOptions options;
  options.allow_epsilon = false;
  options.allow_duplicate = true;
  options.trie_search_option_1 = 3;
  options.lookup_type = DictionaryInterface::kPrefixMatch;
  options.push_from_root = true;
  options.trie_search_option_2 = '?';
  options.trie_search_option_3 = 'a';
  options.trie_search_option_4 = 'z';
  options.trie_pointer_option = arbiter;
  const TrieInterface::BFSIteratorOptions trie =
      ToTrieBFSIteratorOptions(options);
  EXPECT_FALSE(trie.allow_epsilon);
  EXPECT_TRUE(trie.allow_duplicate);
  EXPECT_EQ(trie.min_prefix_match_input_count, 3u);
  EXPECT_EQ(trie.lookup_type, TrieInterface::kPrefixMatch);
  EXPECT_TRUE(trie.no_restart_on_continuation);
  EXPECT_EQ(trie.wildcard, '?');
  EXPECT_EQ(trie.first_label, 'a');
  EXPECT_EQ(trie.last_label, 'z');
  EXPECT_EQ(trie.arbiter, arbiter);

  // The dictionary's defaults are the trie's.
  const TrieInterface::BFSIteratorOptions defaults =
      ToTrieBFSIteratorOptions({});
  const TrieInterface::BFSIteratorOptions trie_defaults;
  EXPECT_EQ(defaults.allow_epsilon, trie_defaults.allow_epsilon);
  EXPECT_EQ(defaults.allow_duplicate, trie_defaults.allow_duplicate);
  EXPECT_EQ(defaults.min_prefix_match_input_count,
            trie_defaults.min_prefix_match_input_count);
  EXPECT_EQ(defaults.lookup_type, trie_defaults.lookup_type);
  EXPECT_EQ(defaults.no_restart_on_continuation,
            trie_defaults.no_restart_on_continuation);
  EXPECT_EQ(defaults.wildcard, trie_defaults.wildcard);
  EXPECT_EQ(defaults.first_label, trie_defaults.first_label);
  EXPECT_EQ(defaults.last_label, trie_defaults.last_label);
  EXPECT_EQ(defaults.arbiter, nullptr);
}

// Any other lookup type is logged and matches exactly.
TEST(ToTrieBFSIteratorOptionsTest, UnknownLookupTypesMatchExactly) {
  const auto dictionary =
      static_dictionary_testing::MakeSingleTrieStaticDictionary(
          {{"ab", "v", 0}, {"abc", "w", 0}});
  ASSERT_NE(dictionary, nullptr);
  for (const int type : {2, -1}) {
    SCOPED_TRACE(type);
    DictionaryInterface::BFSIteratorOptions options;
    options.lookup_type = static_cast<DictionaryInterface::LookupType>(type);
    absl::CaptureLogSink capture;
    static_dictionary_testing::DictionaryBFSIteratorPtr iterator(
        dictionary->GetBFSKeyIterator(options));
    ASSERT_NE(iterator, nullptr);
    EXPECT_THAT(capture.Messages(), ElementsAre("Unknown BFSIterator Type : " +
                                                std::to_string(type)));
    iterator->Add(bfs_testing::Edge(0, 1, "ab"));
    std::vector<std::string> keys;
    for (iterator->PrepareEntries(1); !iterator->Done(); iterator->Next()) {
      std::string key;
      ASSERT_TRUE(iterator->GetKey(&key));
      keys.push_back(key);
      EXPECT_TRUE(iterator->IsKeyExactMatch());
    }
    EXPECT_THAT(keys, ElementsAre("ab"));
  }
}

}  // namespace
}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input
