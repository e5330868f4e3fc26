#include "i18n/input/engine/hmm/internal/storage/static_dictionary_builder.h"

#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "absl/log/capture_sink.h"
#include "absl/strings/str_format.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "i18n/input/engine/hmm/internal/storage/dictionary_builder_testing.h"
#include "i18n/input/engine/hmm/internal/storage/flat_vector.h"
#include "i18n/input/engine/hmm/internal/storage/static_dictionary.h"
#include "i18n/input/engine/hmm/internal/storage/storage_testing.h"

namespace i18n_input {
namespace engine {
namespace hmm {
namespace {

using ::i18n_input::engine::hmm::dictionary_builder_testing::BuilderEntry;
using ::i18n_input::engine::hmm::dictionary_builder_testing::BuilderOptions;
using ::i18n_input::engine::hmm::dictionary_builder_testing::Bytes;
using ::i18n_input::engine::hmm::dictionary_builder_testing::EntryList;
using ::i18n_input::engine::hmm::dictionary_builder_testing::
    ExpectEntriesAnswered;
using ::i18n_input::engine::hmm::dictionary_builder_testing::kHorse;
using ::i18n_input::engine::hmm::dictionary_builder_testing::kMa;
using ::i18n_input::engine::hmm::dictionary_builder_testing::kMother;
using ::i18n_input::engine::hmm::dictionary_builder_testing::ReloadByClassName;
using ::i18n_input::engine::hmm::storage_testing::ChunkOfBytes;
using ::i18n_input::engine::hmm::storage_testing::StoredBytes;
using ::i18n_input::engine::hmm::storage_testing::ValueBytesOfKey;
using ::testing::Contains;
using ::testing::HasSubstr;

BuilderOptions TwoTrieOptions(bool compact = false) {
  BuilderOptions options;
  options.key_set_options.trie_type = "MarisaTrie";
  options.value_set_options.trie_type = "MarisaTrie";
  options.build_compact_dictionary = compact;
  return options;
}

std::unique_ptr<StaticDictionary> BuildTwoTrie(const BuilderOptions& options,
                                               EntryList* list) {
  StaticDictionaryBuilder builder;
  DictionaryInterface* built = builder.Build(options, &list->entries());
  auto* dictionary = dynamic_cast<StaticDictionary*>(built);
  EXPECT_EQ(dictionary == nullptr, built == nullptr);
  return std::unique_ptr<StaticDictionary>(dictionary);
}

struct TwoTrieParts {
  StaticDictionary::MetaData meta_data;
  std::unique_ptr<TrieInterface> key_trie;
  std::unique_ptr<TrieInterface> value_trie;
  MemoryChunk nodes, payloads, fingerprints;
  std::unique_ptr<StaticDictionary::KeyValueTableIndex> index;
  size_t stored_size = 0;
};

TwoTrieParts TwoTriePartsOf(const StaticDictionary& dictionary) {
  TwoTrieParts parts;
  const std::string bytes = StoredBytes(dictionary);
  parts.stored_size = bytes.size();
  const auto loaded = StaticDictionary::InternalLoad(
      ChunkOfBytes(bytes), &parts.meta_data, &parts.key_trie, &parts.value_trie,
      &parts.nodes, &parts.payloads, &parts.fingerprints, &parts.index);
  EXPECT_TRUE(loaded.ok()) << loaded.status();
  return parts;
}

TEST(StaticDictionaryBuilderTest, BasicTablesAndValuePayloads) {
  EntryList list;
  list.Add(kMa, kMother, "\x03", std::string("\x0A\x00", 2))
      .Add(kMa, kHorse, "\x04", "\x0B");
  const auto dictionary = BuildTwoTrie(TwoTrieOptions(), &list);
  ASSERT_NE(dictionary, nullptr);
  const TwoTrieParts parts = TwoTriePartsOf(*dictionary);
  ASSERT_NE(parts.key_trie, nullptr);
  ASSERT_NE(parts.value_trie, nullptr);
  EXPECT_EQ(ValueBytesOfKey(*parts.key_trie, kMa),
            std::string("\x02\x00\x00\x00", 4));
  EXPECT_EQ(ValueBytesOfKey(*parts.value_trie, kMother), "\x0A");
  EXPECT_EQ(ValueBytesOfKey(*parts.value_trie, kHorse), "\x0B");
  EXPECT_EQ(Bytes(parts.payloads), "\x03\x04");
  EXPECT_TRUE(parts.meta_data.has_value_fingerprint);
  EXPECT_FALSE(parts.meta_data.has_key_value_index);
  EXPECT_EQ(parts.meta_data.size, 2);
  ExpectEntriesAnswered(*dictionary, list.entries(), 1, true);
}

TEST(StaticDictionaryBuilderTest, CompactIndexListsKeysWithSeveralRows) {
  // The key trie numbers the keys in an order of its own: learn it first,
  // then give the keys at nodes 0, 1 and 2 one, three and one values.
  std::map<uint32_t, std::string> key_of_node;
  {
    EntryList probe;
    probe.Add("a", "x", "\x01").Add("b", "x", "\x01").Add("c", "x", "\x01");
    const auto dictionary = BuildTwoTrie(TwoTrieOptions(true), &probe);
    ASSERT_NE(dictionary, nullptr);
    for (const BuilderEntry& entry : probe.entries()) {
      key_of_node[DictionaryInterface::NodeOfEntryId(entry.entry_id)] =
          std::string(entry.key.data(), entry.key.size());
    }
  }
  ASSERT_EQ(key_of_node.size(), 3u);
  EntryList list;
  list.Add(key_of_node[0], "p", "\x01");
  for (const char* value : {"q", "r", "s"}) {
    list.Add(key_of_node[1], value, "\x02");
  }
  list.Add(key_of_node[2], "t", "\x03");
  const auto dictionary = BuildTwoTrie(TwoTrieOptions(true), &list);
  ASSERT_NE(dictionary, nullptr);
  const TwoTrieParts parts = TwoTriePartsOf(*dictionary);
  ASSERT_NE(parts.index, nullptr);
  EXPECT_EQ(StoredBytes(*parts.index), StoredBytes(FlatVector<32>({1, 3})) +
                                           StoredBytes(FlatVector<32>({1, 5})));
  FlatVector<32> rows;
  ASSERT_NE(rows.Load(parts.nodes), 0u);
  EXPECT_EQ(rows.size(), 5u);
  EXPECT_EQ(Bytes(parts.payloads), "\x01\x02\x02\x02\x03");
  struct Range {
    uint32_t start;
    uint32_t count;
  };
  const Range expected[] = {{0, 1}, {1, 3}, {4, 1}};
  for (uint32_t node = 0; node < 3; ++node) {
    uint32_t start = 0;
    uint32_t count = 0;
    ASSERT_TRUE(dictionary->RangeFromKeyTrieNodeId(node, &start, &count));
    EXPECT_EQ(start, expected[node].start);
    EXPECT_EQ(count, expected[node].count);
  }
  ExpectEntriesAnswered(*dictionary, list.entries(), 0, true);
}

TEST(StaticDictionaryBuilderTest, ValueOnlyCompactBuildsValueSideOnly) {
  EntryList list;
  list.Add(kMa, kMother, "", "\x0A").Add(kMa, kHorse, "", "\x0B");
  BuilderOptions options = TwoTrieOptions(/*compact=*/true);
  options.build_value_only = true;
  const auto dictionary = BuildTwoTrie(options, &list);
  ASSERT_NE(dictionary, nullptr);
  const TwoTrieParts parts = TwoTriePartsOf(*dictionary);
  EXPECT_TRUE(parts.meta_data.build_value_only);
  EXPECT_FALSE(parts.meta_data.has_key_value_index);
  EXPECT_TRUE(parts.meta_data.has_value_fingerprint);
  EXPECT_EQ(parts.key_trie, nullptr);
  EXPECT_EQ(parts.index, nullptr);
  EXPECT_EQ(parts.nodes.GetSize(), 0u);
  EXPECT_EQ(parts.payloads.GetSize(), 0u);
  ASSERT_NE(parts.value_trie, nullptr);
  EXPECT_EQ(parts.fingerprints.GetSize(), 2 * parts.value_trie->Size());
  // The metadata, the value trie and the fingerprints, each padded to 8.
  const auto padded = [](uint64_t size) { return (size + 7) / 8 * 8; };
  EXPECT_EQ(parts.stored_size,
            parts.meta_data.GetSerializedSizeInBytes() +
                padded(parts.value_trie->GetSerializedSizeInBytes()) +
                padded(parts.fingerprints.GetSize()));
  const auto reloaded =
      ReloadByClassName(*dictionary, StaticDictionary::kClassName);
  ASSERT_NE(reloaded, nullptr);
  ExpectEntriesAnswered(*reloaded, list.entries(), 1, true,
                        /*value_only=*/true);
}

TEST(StaticDictionaryBuilderTest, RefusesWhatTheFormCannotHold) {
  struct Case {
    const char* name;
    bool compact;
    std::string value_trie;
    std::vector<std::vector<std::string>> entries;  // key, value, payloads
    std::string message;
  };
  const std::string four_bytes = "\x01\x02\x03\x04";
  const std::vector<Case> cases = {
      {"empty pair payload",
       false,
       "MarisaTrie",
       {{kMa, kMother, ""}},
       "Failed to build the key value table."},
      {"empty pair payload, compact",
       true,
       "MarisaTrie",
       {{kMa, kMother, "\x01"}, {kMa, kHorse, ""}},
       "Failed to build the key value table and index."},
      {"two-byte pair payload",
       false,
       "MarisaTrie",
       {{kMa, kMother, "\x01\x02"}},
       "Failed to build the key value table."},
      {"no fingerprints without a marisa value trie",
       false,
       "DATrie",
       {{kMa, kMother, "\x01", four_bytes}},
       "Failed to build the fingerprint table."},
      {"no value builder for darts-clone",
       false,
       "DartsCloneTrie",
       {{kMa, kMother, "\x01"}},
       "Failed to build the trie for value set."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EntryList list;
    for (const auto& e : c.entries) {
      list.Add(e[0], e[1], e[2], e.size() > 3 ? e[3] : "");
    }
    BuilderOptions options = TwoTrieOptions(c.compact);
    options.value_set_options.trie_type = c.value_trie;
    absl::CaptureLogSink capture;
    EXPECT_EQ(BuildTwoTrie(options, &list), nullptr);
    EXPECT_THAT(capture.Messages(), Contains(c.message));
  }
}

TEST(StaticDictionaryBuilderTest, PerKeyLimitInBasicFormOnly) {
  EntryList list;
  for (int i = 0; i < 512; ++i) {
    list.Add("k", absl::StrFormat("v%03d", i), "\x01");
  }
  {
    absl::CaptureLogSink capture;
    EXPECT_EQ(BuildTwoTrie(TwoTrieOptions(), &list), nullptr);
    EXPECT_THAT(capture.Messages(),
                Contains(HasSubstr("Bits::Log2Ceiling(kv_size + 1) <= "
                                   "dictionary_utils::kNumValuesPerKeyBits")));
  }
  const auto dictionary = BuildTwoTrie(TwoTrieOptions(true), &list);
  ASSERT_NE(dictionary, nullptr);
  EXPECT_EQ(list.entries()[511].entry_id, 0u);
  std::string value;
  ASSERT_TRUE(dictionary->GetValue(list.entries()[510].entry_id, &value));
  EXPECT_EQ(value, "v510");
}

TEST(StaticDictionaryBuilderTest, KeysOutOfOrderAfterCustomOrder) {
  for (const bool compact : {false, true}) {
    EntryList list;
    list.Add("a", "x", "\x01").Add("b", "y", "\x01");
    BuilderOptions options = TwoTrieOptions(compact);
    options.entry_compare_func = [](const BuilderEntry& a,
                                    const BuilderEntry& b) {
      return a.key > b.key;
    };
    absl::CaptureLogSink capture;
    EXPECT_EQ(BuildTwoTrie(options, &list), nullptr);
    EXPECT_THAT(capture.Messages(),
                Contains("The input entries should be sorted by using key "
                         "string as the primary key. Error is a after b"));
  }
}

TEST(StaticDictionaryBuilderTest, EveryFormRoundTrips) {
  for (const bool compact : {false, true}) {
    SCOPED_TRACE(compact);
    EntryList list;
    list.Add(kMa, kMother, "\x03", "\x0A")
        .Add(kMa, kHorse, "\x04", "\x0B\x0C")
        .Add("mu", kHorse, "\x05", "\x0B\x0C")
        .Add(kHorse, kHorse, "\x06", "\x0B\x0C")
        .Add("zz", "lone", "\x07")
        // No key node and, in the compact form, no row, yet `size` counts it.
        .Add("", "solo", "\x08", "\x0D");
    BuilderOptions options = TwoTrieOptions(compact);
    options.supported_token_category = 6;
    options.values_are_full_words = false;
    const auto dictionary = BuildTwoTrie(options, &list);
    ASSERT_NE(dictionary, nullptr);
    const auto reloaded =
        ReloadByClassName(*dictionary, StaticDictionary::kClassName);
    ASSERT_NE(reloaded, nullptr);
    EXPECT_EQ(reloaded->Size(), list.entries().size());
    EXPECT_EQ(reloaded->GetSupportedTokenCategory(), 6);
    EXPECT_FALSE(reloaded->ValuesAreFullWords());
    ExpectEntriesAnswered(*reloaded, list.entries(), 2, true);
  }
}

TEST(StaticDictionaryBuilderRealDataTest, HunspellKoWordsByKey) {
  dictionary_builder_testing::ExpectHunspellKoWordsFoundByKey(
      StaticDictionary::kClassName, TwoTrieOptions());
}

}  // namespace
}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input
