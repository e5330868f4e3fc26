#include "i18n/input/engine/hmm/internal/storage/single_trie_static_dictionary_builder.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "absl/log/capture_sink.h"
#include "absl/strings/str_format.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "i18n/input/engine/hmm/internal/storage/dictionary_builder_testing.h"
#include "i18n/input/engine/hmm/internal/storage/flat_vector.h"
#include "i18n/input/engine/hmm/internal/storage/single_trie_static_dictionary.h"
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

BuilderOptions SingleTrieOptions(bool compact = false,
                                 const std::string& trie_type = "MarisaTrie") {
  BuilderOptions options;
  options.key_set_options.trie_type = trie_type;
  options.value_set_options.trie_type = "MarisaTrie";
  options.build_compact_dictionary = compact;
  return options;
}

std::unique_ptr<SingleTrieStaticDictionary> BuildSingleTrie(
    const BuilderOptions& options, EntryList* list) {
  SingleTrieStaticDictionaryBuilder builder;
  DictionaryInterface* built = builder.Build(options, &list->entries());
  auto* dictionary = dynamic_cast<SingleTrieStaticDictionary*>(built);
  EXPECT_EQ(dictionary == nullptr, built == nullptr);
  return std::unique_ptr<SingleTrieStaticDictionary>(dictionary);
}

// The parts of the dictionary's stored form.
struct SingleTrieParts {
  SingleTrieStaticDictionary::MetaData meta_data;
  std::unique_ptr<TrieInterface> trie;
  MemoryChunk node_flags, nodes, payloads, fingerprints, values;
  std::unique_ptr<SingleTrieStaticDictionary::KeyValueTableIndex> index;

  uint32_t NodeFlag(absl::string_view key) const {
    FlatVector<32> flags;
    uint32_t node = 0;
    if (flags.Load(node_flags) == 0 || !trie->GetNodeId(key, &node) ||
        node >= flags.size()) {
      return 99;
    }
    return flags.at(node);
  }
};

SingleTrieParts SingleTriePartsOf(
    const SingleTrieStaticDictionary& dictionary) {
  SingleTrieParts parts;
  const auto loaded = SingleTrieStaticDictionary::InternalLoad(
      ChunkOfBytes(StoredBytes(dictionary)), &parts.meta_data, &parts.trie,
      &parts.node_flags, &parts.nodes, &parts.payloads, &parts.fingerprints,
      &parts.values, &parts.index);
  EXPECT_TRUE(loaded.ok()) << loaded.status();
  return parts;
}

std::string TrieValueBytes(uint32_t value) {
  std::string bytes(4, '\0');
  std::memcpy(&bytes[0], &value, 4);
  return bytes;
}

TEST(SingleTrieStaticDictionaryBuilderTest, AddsIdentityEntriesAndRanges) {
  EntryList list;
  list.Add(kMa, kMother, "\x03").Add(kMa, kHorse, "\x04");
  const auto dictionary = BuildSingleTrie(SingleTrieOptions(), &list);
  ASSERT_NE(dictionary, nullptr);
  const SingleTrieParts parts = SingleTriePartsOf(*dictionary);
  ASSERT_NE(parts.trie, nullptr);
  EXPECT_EQ(parts.trie->Size(), 3u);
  // ma holds rows 0 and 1; 妈 and 马 their identity rows 2 and 3.
  EXPECT_EQ(ValueBytesOfKey(*parts.trie, kMa), TrieValueBytes(2));
  EXPECT_EQ(ValueBytesOfKey(*parts.trie, kMother), TrieValueBytes(2 << 9 | 1));
  EXPECT_EQ(ValueBytesOfKey(*parts.trie, kHorse), TrieValueBytes(3 << 9 | 1));
  EXPECT_EQ(parts.NodeFlag(kMa), 0u);
  EXPECT_EQ(parts.NodeFlag(kMother), 1u);
  EXPECT_EQ(parts.NodeFlag(kHorse), 1u);
  EXPECT_EQ(parts.meta_data.size, 4);
  EXPECT_EQ(Bytes(parts.payloads), std::string("\x03\x04\x00\x00", 4));

  const std::vector<BuilderEntry>& entries = list.entries();
  uint32_t ma_node = 0;
  ASSERT_TRUE(parts.trie->GetNodeId(kMa, &ma_node));
  EXPECT_EQ(entries[0].entry_id, DictionaryInterface::KeyEntryId(ma_node, 0));
  EXPECT_EQ(entries[1].entry_id, DictionaryInterface::KeyEntryId(ma_node, 1));
  uint32_t horse_node = 0;
  ASSERT_TRUE(parts.trie->GetNodeId(kHorse, &horse_node));
  EXPECT_EQ(entries[1].value_node_id, horse_node);
  ExpectEntriesAnswered(*dictionary, entries, 0, false);
}

TEST(SingleTrieStaticDictionaryBuilderTest, EmptyKeyGetsOnlyValueNode) {
  EntryList list;
  list.Add("", kMother).Add(kMa, kHorse);
  const auto dictionary = BuildSingleTrie(SingleTrieOptions(), &list);
  ASSERT_NE(dictionary, nullptr);
  // Sorted: the empty key last.
  const BuilderEntry& empty_key = list.entries()[1];
  ASSERT_TRUE(empty_key.key.empty());
  EXPECT_EQ(empty_key.entry_id, 0u);
  const SingleTrieParts parts = SingleTriePartsOf(*dictionary);
  uint32_t mother_node = 0;
  ASSERT_TRUE(parts.trie->GetNodeId(kMother, &mother_node));
  EXPECT_EQ(empty_key.value_node_id, mother_node);
  EXPECT_EQ(parts.NodeFlag(kMother), 1u);
  ExpectEntriesAnswered(*dictionary, list.entries(), 0, false);
}

TEST(SingleTrieStaticDictionaryBuilderTest, ValuePayloadsCutToCommonLength) {
  EntryList list;
  list.Add("a", "x", "\x01", std::string("\x01\x02\x00", 3))
      .Add("b", "y", "\x01", std::string("\x01\x00", 2));
  const auto dictionary = BuildSingleTrie(SingleTrieOptions(), &list);
  ASSERT_NE(dictionary, nullptr);
  MemoryChunk payload;
  ASSERT_TRUE(
      dictionary->GetValuePayload(list.entries()[0].value_node_id, &payload));
  EXPECT_EQ(Bytes(payload), "\x01\x02");
  ASSERT_TRUE(
      dictionary->GetValuePayload(list.entries()[1].value_node_id, &payload));
  EXPECT_EQ(Bytes(payload), std::string("\x01\x00", 2));
}

TEST(SingleTrieStaticDictionaryBuilderTest, CompactRowOfIdentityEntry) {
  struct Case {
    std::string payload;
    int32_t size;  // rows + 1
  };
  for (const Case& c :
       std::vector<Case>{{"\x07", 3}, {"", 2}, {std::string(1, '\0'), 2}}) {
    SCOPED_TRACE(c.size);
    EntryList list;
    list.Add(kMa, kMother, "\x01").Add(kMother, kMother, c.payload);
    const auto dictionary =
        BuildSingleTrie(SingleTrieOptions(/*compact=*/true), &list);
    ASSERT_NE(dictionary, nullptr);
    EXPECT_EQ(dictionary->meta_data().size, c.size);
    ExpectEntriesAnswered(*dictionary, list.entries(), 0, false);
  }
}

TEST(SingleTrieStaticDictionaryBuilderTest, PerKeyLimitInBasicFormOnly) {
  EntryList list;
  for (int i = 0; i < 513; ++i) list.Add("k", absl::StrFormat("v%03d", i));
  {
    absl::CaptureLogSink capture;
    EXPECT_EQ(BuildSingleTrie(SingleTrieOptions(), &list), nullptr);
    EXPECT_THAT(capture.Messages(),
                Contains(HasSubstr("Bits::Log2Ceiling(kv_size + 1) <= "
                                   "dictionary_utils::kNumValuesPerKeyBits")));
  }
  const auto dictionary =
      BuildSingleTrie(SingleTrieOptions(/*compact=*/true), &list);
  ASSERT_NE(dictionary, nullptr);
  // Indexes past 510 have no id: 511 is the marker of a key without rows,
  // and 512 would wrap to the id of the key's first pair.
  const std::vector<BuilderEntry>& entries = list.entries();
  EXPECT_EQ(DictionaryInterface::OffsetOfEntryId(entries[510].entry_id), 510u);
  EXPECT_EQ(entries[511].entry_id, 0u);
  EXPECT_EQ(entries[512].entry_id, 0u);
  std::string value;
  ASSERT_TRUE(dictionary->GetValue(entries[510].entry_id, &value));
  EXPECT_EQ(value, "v510");
  ASSERT_TRUE(dictionary->GetValue(entries[512].value_node_id, &value));
  EXPECT_EQ(value, "v512");
}

TEST(SingleTrieStaticDictionaryBuilderTest, RefusesWhatTheFormCannotHold) {
  struct Case {
    const char* name;
    bool compact;
    // Key, value, pair payload and, when given, value payload.
    std::vector<std::vector<std::string>> entries;
    std::string message;
  };
  const std::vector<Case> cases = {
      {"two-byte pair payload",
       false,
       {{kMa, kMother, "\x01\x02"}},
       "Failed to build the key value table."},
      {"two-byte pair payload, compact",
       true,
       {{kMa, kMother, "\x01\x02"}},
       "Failed to build the key value table and index."},
      {"repeated pair",
       false,
       {{kMa, kMother, "\x01"}, {kMa, kMother, "\x02"}},
       "Duplicated entry detected: <ma, \xE5\xA6\x88>."},
      {"value is a key without its identity entry",
       false,
       {{kMa, kMother, "\x01"}, {kMother, "hao", "\x01"}},
       "<V, V> entry \"\xE5\xA6\x88, \xE5\xA6\x88\" is conflict with existing "
       "entries."},
      {"empty value",
       true,
       {{kMa, "", "\x01"}},
       "Empty value detected: <ma, >."},
      // Value payloads are cut to the longest one, never filled up.
      {"value payload shorter than another",
       false,
       {{kMa, kMother, "\x01", "\x0A\x0B"}, {kMa, kHorse, "\x01", "\x0C"}},
       "The size of all memory chunk objects must be identical"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EntryList list;
    for (const auto& e : c.entries) {
      list.Add(e[0], e[1], e[2], e.size() > 3 ? e[3] : "");
    }
    absl::CaptureLogSink capture;
    EXPECT_EQ(BuildSingleTrie(SingleTrieOptions(c.compact), &list), nullptr);
    EXPECT_THAT(capture.Messages(), Contains(c.message));
  }
}

// The checks before a build, shared by both static builders.
TEST(StaticDictionaryBuildersPreCheckTest, RefusesOptionsBeforeBuilding) {
  struct Case {
    std::string key_trie;
    std::string value_trie;
    bool compact;
    std::string message;
  };
  for (const Case& c : std::vector<Case>{
           {"Marisa", "MarisaTrie", false,
            "Invalid underlying trie type for keys: Marisa"},
           {"MarisaTrie", "", false,
            "Invalid underlying trie type for values: "},
           {"DATrie", "MarisaTrie", true,
            "Invalid underlying trie type for compacted dictionary."},
           {"VariableValueLengthTrie", "MarisaTrie", true,
            "Invalid underlying trie type for compacted dictionary."},
       }) {
    SCOPED_TRACE(c.message);
    BuilderOptions options = SingleTrieOptions(c.compact, c.key_trie);
    options.value_set_options.trie_type = c.value_trie;
    for (const char* name :
         {"SingleTrieStaticDictionary", "StaticDictionary"}) {
      EntryList list;
      list.Add(kMa, kMother, "\x01");
      absl::CaptureLogSink capture;
      EXPECT_EQ(dictionary_builder_utils::BuildDictionary(name, options,
                                                          &list.entries()),
                nullptr);
      EXPECT_THAT(capture.Messages(), Contains(c.message)) << name;
      EXPECT_EQ(list.entries()[0].entry_id, 0u);
    }
  }
}

TEST(SingleTrieStaticDictionaryBuilderTest, KeysOutOfOrderAfterCustomOrder) {
  EntryList list;
  list.Add("a", "a").Add("b", "b");
  BuilderOptions options = SingleTrieOptions();
  options.entry_compare_func = [](const BuilderEntry& a,
                                  const BuilderEntry& b) {
    return a.key > b.key;
  };
  absl::CaptureLogSink capture;
  EXPECT_EQ(BuildSingleTrie(options, &list), nullptr);
  EXPECT_THAT(capture.Messages(),
              Contains("The input entries should be sorted by using key "
                       "string as the primary key. Error is a after b"));
}

// A double-array trie numbers its nodes by their cells, far past the number
// of keys; the node flags and the value fingerprints must still reach every
// node.
TEST(SingleTrieStaticDictionaryBuilderTest, DoubleArrayDataTrieNodeFlags) {
  for (const bool fingerprints : {false, true}) {
    SCOPED_TRACE(absl::StrFormat("fingerprints %d", fingerprints));
    EntryList list;
    for (int i = 0; i < 40; ++i) {
      list.Add(absl::StrFormat("key%02d", i), absl::StrFormat("value%02d", i),
               std::string(1, static_cast<char>(i + 1)));
    }
    BuilderOptions options = SingleTrieOptions(false, "DATrie");
    options.enable_value_fingerprint = fingerprints;
    const auto dictionary = BuildSingleTrie(options, &list);
    ASSERT_NE(dictionary, nullptr);
    uint32_t largest_node = 0;
    for (const BuilderEntry& entry : list.entries()) {
      largest_node = std::max<uint32_t>(
          largest_node, DictionaryInterface::NodeOfEntryId(entry.entry_id));
      largest_node = std::max<uint32_t>(largest_node, entry.value_node_id);
    }
    const SingleTrieParts parts = SingleTriePartsOf(*dictionary);
    FlatVector<32> flags;
    ASSERT_NE(flags.Load(parts.node_flags), 0u);
    EXPECT_GT(largest_node, parts.trie->Size());
    EXPECT_EQ(flags.size(), largest_node + 1);
    const auto reloaded =
        ReloadByClassName(*dictionary, SingleTrieStaticDictionary::kClassName);
    ASSERT_NE(reloaded, nullptr);
    ExpectEntriesAnswered(*reloaded, list.entries(), 0, fingerprints);
  }
}

// Values only: the tables are built but not kept.
TEST(SingleTrieStaticDictionaryBuilderTest, ValueOnlyKeepsTheValueSide) {
  EntryList list;
  list.Add(kMa, kMother, "\x03", "\x0A").Add(kMa, kHorse, "\x04", "\x0B");
  BuilderOptions options = SingleTrieOptions();
  options.build_value_only = true;
  options.enable_value_fingerprint = true;
  const auto dictionary = BuildSingleTrie(options, &list);
  ASSERT_NE(dictionary, nullptr);
  const SingleTrieParts parts = SingleTriePartsOf(*dictionary);
  EXPECT_TRUE(parts.meta_data.build_value_only);
  EXPECT_EQ(parts.nodes.GetSize(), 0u);
  EXPECT_EQ(parts.payloads.GetSize(), 0u);
  const auto reloaded =
      ReloadByClassName(*dictionary, SingleTrieStaticDictionary::kClassName);
  ASSERT_NE(reloaded, nullptr);
  std::string key;
  EXPECT_FALSE(reloaded->GetKey(list.entries()[0].entry_id, &key));
  ExpectEntriesAnswered(*reloaded, list.entries(), 1, true,
                        /*value_only=*/true);
}

TEST(SingleTrieStaticDictionaryBuilderTest, EveryFormRoundTrips) {
  for (const bool compact : {false, true}) {
    for (const bool fingerprints : {false, true}) {
      SCOPED_TRACE(
          absl::StrFormat("compact %d fingerprints %d", compact, fingerprints));
      EntryList list;
      // A value's payload is that of its identity entry, so each value
      // gets one; shorter ones than the longest would refuse the set.
      list.Add(kMa, kMother, "\x03", "\x0A\x01")
          .Add(kMa, kHorse, "\x04", "\x0B\x0C")
          .Add("mu", kHorse, "", "\x0B\x0C")
          .Add(kHorse, kHorse, "\x05", "\x0B\x0C")
          .Add("", "lone", "\x06", std::string("\x0D\x00", 2));
      BuilderOptions options = SingleTrieOptions(compact);
      options.enable_value_fingerprint = fingerprints;
      options.supported_token_category = 6;
      options.values_are_full_words = false;
      const auto dictionary = BuildSingleTrie(options, &list);
      ASSERT_NE(dictionary, nullptr);
      const auto reloaded = ReloadByClassName(
          *dictionary, SingleTrieStaticDictionary::kClassName);
      ASSERT_NE(reloaded, nullptr);
      EXPECT_EQ(reloaded->GetSupportedTokenCategory(), 6);
      EXPECT_FALSE(reloaded->ValuesAreFullWords());
      ExpectEntriesAnswered(*reloaded, list.entries(), 2, fingerprints);
    }
  }
}

TEST(SingleTrieStaticDictionaryBuilderRealDataTest, HunspellKoWordsByKey) {
  dictionary_builder_testing::ExpectHunspellKoWordsFoundByKey(
      SingleTrieStaticDictionary::kClassName, SingleTrieOptions());
}

}  // namespace
}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input
