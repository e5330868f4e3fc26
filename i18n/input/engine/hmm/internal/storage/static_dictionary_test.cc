#include "i18n/input/engine/hmm/internal/storage/static_dictionary.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "i18n/input/engine/hmm/internal/storage/bfs_testing.h"
#include "i18n/input/engine/hmm/internal/storage/dictionary_interface.h"
#include "i18n/input/engine/hmm/internal/storage/dictionary_utils.h"
#include "i18n/input/engine/hmm/internal/storage/flat_vector.h"
#include "i18n/input/engine/hmm/internal/storage/static_dictionary_testing.h"
#include "i18n/input/engine/hmm/internal/storage/storage_testing.h"
#include "i18n/input/engine/lib/internal/memory_chunk.h"
#include "util/task/status_matchers.h"

namespace i18n_input {
namespace engine {
namespace hmm {
namespace {

using static_dictionary_testing::DescribeBFSEntry;
using static_dictionary_testing::DictionaryBFSIteratorPtr;
using static_dictionary_testing::DictionaryIteratorPtr;
using static_dictionary_testing::KeyEntries;
using static_dictionary_testing::MakeStaticDictionary;
using static_dictionary_testing::TestDictionaryOptions;
using static_dictionary_testing::TestEntry;
using static_dictionary_testing::ValueEntries;
using dictionary_utils::ValueFingerprint;
using storage_testing::ChunkOfBytes;
using storage_testing::StoredBytes;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::UnorderedElementsAreArray;
using ::util::testing::StatusIs;

constexpr uint64_t kKeyEntryMark = uint64_t{1} << 47;

const std::vector<TestEntry>& TwoTrieEntries() {
  static const auto* const entries =
      new std::vector<TestEntry>{{"ka", "apple", 1},
                                 {"ka", "apricot", 2},
                                 {"kb", "banana", 3},
                                 {"kc", "apple", 4}};
  return *entries;
}

TestDictionaryOptions TwoTrieForm(bool compact, bool fingerprints = false) {
  TestDictionaryOptions options;
  options.compact = compact;
  options.fingerprints = fingerprints;
  options.value_payloads = {{"apple", "AP"}, {"banana", "B"}};
  return options;
}

std::unique_ptr<StaticDictionary> ReloadedTwoTrie(
    const StaticDictionary& dictionary) {
  const std::string stored = StoredBytes(dictionary);
  auto loaded = std::make_unique<StaticDictionary>();
  const absl::StatusOr<size_t> used =
      loaded->LoadFromMemoryChunk(ChunkOfBytes(stored), "");
  if (stored.empty() || !used.ok() || *used != stored.size()) return nullptr;
  return loaded;
}

// The range of each node 0..11 under the index, "start+count" or "-".
std::vector<std::string> IndexRanges(
    const StaticDictionary::KeyValueTableIndex& index) {
  std::vector<std::string> ranges;
  for (uint32_t node = 0; node < 12; ++node) {
    uint32_t start = 0;
    uint32_t count = 0;
    ranges.push_back(index.RangeFromKeyTrieNodeId(node, &start, &count)
                         ? std::to_string(start) + "+" + std::to_string(count)
                         : "-");
  }
  return ranges;
}

// Ten key nodes; node 3 has three rows, node 7 two, the others one.
TEST(StaticDictionaryIndexTest, ExceptionsGiveEveryKeysRows) {
  const StaticDictionary::KeyValueTableIndex index({3, 7, 10}, {3, 9, 13});
  EXPECT_THAT(IndexRanges(index),
              ElementsAre("0+1", "1+1", "2+1", "3+3", "6+1", "7+1", "8+1",
                          "9+2", "11+1", "12+1", "-", "-"));
  // Stored and read back.
  StaticDictionary::KeyValueTableIndex loaded;
  const std::string stored = StoredBytes(index);
  ASSERT_EQ(loaded.Load(ChunkOfBytes(stored)), stored.size());
  EXPECT_EQ(IndexRanges(loaded), IndexRanges(index));
}

TEST(StaticDictionaryIndexTest, DamagedExceptionsGiveNoRange) {
  // Starts that fall behind their nodes would make rows negative.
  const StaticDictionary::KeyValueTableIndex behind({3, 10}, {1, 2});
  EXPECT_THAT(IndexRanges(behind),
              ElementsAre("0+1", "1+1", "2+1", "-", "-", "-", "-", "-", "0+1",
                          "1+1", "-", "-"));
  const StaticDictionary::KeyValueTableIndex empty;
  EXPECT_THAT(IndexRanges(empty), ::testing::Each("-"));

  // Vectors of different lengths, or empty ones, do not load.
  for (const auto& vectors :
       std::vector<std::pair<std::vector<uint32_t>, std::vector<uint32_t>>>{
           {{3, 10}, {3}}, {{}, {}}}) {
    StaticDictionary::KeyValueTableIndex loaded;
    EXPECT_EQ(
        loaded.Load(ChunkOfBytes(StoredBytes(FlatVector<32>(vectors.first)) +
                                 StoredBytes(FlatVector<32>(vectors.second)))),
        0u);
  }
}

TEST(StaticDictionaryTest, KeysYieldTheirRowsInBothForms) {
  for (const bool compact : {false, true}) {
    SCOPED_TRACE(compact ? "compact" : "basic");
    const auto dictionary =
        MakeStaticDictionary(TwoTrieEntries(), TwoTrieForm(compact, true));
    ASSERT_NE(dictionary, nullptr);
    EXPECT_EQ(dictionary->Size(), 4u);
    EXPECT_THAT(KeyEntries(*dictionary, DictionaryInterface::kExactMatch, "ka"),
                ElementsAre("ka=apple@0#1", "ka=apricot@1#2"));
    EXPECT_THAT(KeyEntries(*dictionary, DictionaryInterface::kPrefixMatch, "k"),
                UnorderedElementsAreArray({"ka=apple@0#1", "ka=apricot@1#2",
                                           "kb=banana@0#3", "kc=apple@0#4"}));

    // Both entries of "ka" name value trie nodes.
    DictionaryIteratorPtr iterator(
        dictionary->GetKeyIterator(DictionaryInterface::kExactMatch));
    ASSERT_TRUE(iterator->Push("ka"));
    uint64_t id = 0;
    ASSERT_TRUE(iterator->GetEntryId(&id));
    uint32_t value_node = 0;
    ASSERT_TRUE(dictionary->GetValueNodeIdByEntryId(id, &value_node));
    std::string text;
    ASSERT_TRUE(dictionary->GetValue(value_node, &text));
    EXPECT_EQ(text, "apple");
    ASSERT_TRUE(dictionary->GetKey(id, &text));
    EXPECT_EQ(text, "ka");
    MemoryChunk payload;
    ASSERT_TRUE(dictionary->GetValuePayload(id, &payload));
    EXPECT_EQ(storage_testing::BytesOfChunk(payload), "AP");
    uint16_t fingerprint = 0;
    ASSERT_TRUE(dictionary->GetValueFingerprint(id, &fingerprint));
    EXPECT_EQ(fingerprint, ValueFingerprint("apple"));
    ASSERT_TRUE(iterator->GetValueFingerprint(&fingerprint));
    EXPECT_EQ(fingerprint, ValueFingerprint("apple"));

    // Value entries have no key-value payload; offsets past a key's rows
    // name nothing.
    EXPECT_FALSE(dictionary->GetKeyValuePayload(value_node, &payload));
    EXPECT_TRUE(dictionary->GetKeyValuePayload(id, &payload));
    const uint64_t past = id + (uint64_t{2} << 32);
    EXPECT_FALSE(dictionary->GetValue(past, &text));
    EXPECT_FALSE(dictionary->GetKeyValuePayload(past, &payload));
    uint32_t row = 0;
    EXPECT_FALSE(dictionary->GetIndexInKVTableByEntryId(past, &row));
    EXPECT_FALSE(dictionary->GetValueFingerprint(0xFFFF, &fingerprint));
  }
}

TEST(StaticDictionaryTest, ValueIteratorsYieldEachValueOnce) {
  const auto dictionary =
      MakeStaticDictionary(TwoTrieEntries(), TwoTrieForm(false));
  ASSERT_NE(dictionary, nullptr);
  EXPECT_THAT(
      ValueEntries(*dictionary, DictionaryInterface::kPrefixMatch, "ap"),
      UnorderedElementsAreArray({"=apple@v#-", "=apricot@v#-"}));
  EXPECT_THAT(ValueEntries(*dictionary, DictionaryInterface::kExactMatch, "ka"),
              IsEmpty());
  DictionaryIteratorPtr iterator(
      dictionary->GetValueIterator(DictionaryInterface::kExactMatch));
  ASSERT_TRUE(iterator->Push("banana"));
  MemoryChunk payload;
  ASSERT_TRUE(iterator->GetValuePayload(&payload));
  EXPECT_EQ(storage_testing::BytesOfChunk(payload), std::string("B\0", 2));
  uint16_t fingerprint = 0;
  EXPECT_FALSE(iterator->GetValueFingerprint(&fingerprint));  // none kept

  DictionaryBFSIteratorPtr values(dictionary->GetBFSValueIterator({}));
  ASSERT_NE(values, nullptr);
  values->Add(bfs_testing::Edge(0, 1, "apple"));
  std::vector<std::string> seen;
  for (values->PrepareEntries(1); !values->Done(); values->Next()) {
    seen.push_back(DescribeBFSEntry(*values));
  }
  EXPECT_THAT(seen, ElementsAre("=apple@v#-"));
}

TEST(StaticDictionaryTest, BreadthFirstKeysRankByWeightAndScorer) {
  const auto dictionary =
      MakeStaticDictionary(TwoTrieEntries(), TwoTrieForm(true));
  ASSERT_NE(dictionary, nullptr);
  DictionaryInterface::BFSIteratorOptions options;
  options.lookup_type = DictionaryInterface::kPrefixMatch;
  // The value payload's length decides.
  options.payload_scorer = [](const MemoryChunk& key_value,
                              const MemoryChunk& value) {
    return value.GetSize() > 0 && value.GetConstBasePointer()[1] == 'P' ? 1.0f
                                                                        : 0.0f;
  };
  DictionaryBFSIteratorPtr iterator(dictionary->GetBFSKeyIterator(options));
  ASSERT_NE(iterator, nullptr);
  iterator->Add(bfs_testing::Edge(0, 1, "k", -1));
  std::vector<std::string> seen;
  for (iterator->PrepareEntries(1); !iterator->Done(); iterator->Next()) {
    seen.push_back(DescribeBFSEntry(*iterator));
    EXPECT_FALSE(iterator->IsKeyExactMatch());
  }
  ASSERT_EQ(seen.size(), 4u);
  // Both "apple" entries score 1 above the rest.
  EXPECT_THAT(std::vector<std::string>(seen.begin(), seen.begin() + 2),
              UnorderedElementsAreArray({"ka=apple@0#1", "kc=apple@0#4"}));
  EXPECT_THAT(seen,
              UnorderedElementsAreArray({"ka=apple@0#1", "ka=apricot@1#2",
                                         "kb=banana@0#3", "kc=apple@0#4"}));
}

TEST(StaticDictionaryTest, PersistWritesItsSizeAndReloadsTheSame) {
  struct Form {
    const char* name;
    bool compact;
    bool fingerprints;
    bool values_only;
  };
  for (const Form& form :
       {Form{"basic", false, true, false}, Form{"compact", true, false, false},
        Form{"values only", false, true, true}}) {
    SCOPED_TRACE(form.name);
    TestDictionaryOptions options =
        TwoTrieForm(form.compact, form.fingerprints);
    options.build_value_only = form.values_only;
    options.token_category = 5;
    const auto dictionary = MakeStaticDictionary(TwoTrieEntries(), options);
    ASSERT_NE(dictionary, nullptr);
    const std::string stored = StoredBytes(*dictionary);
    EXPECT_EQ(stored.size(), dictionary->GetSerializedSizeInBytes());
    const auto reloaded = ReloadedTwoTrie(*dictionary);
    ASSERT_NE(reloaded, nullptr);
    EXPECT_EQ(StoredBytes(*reloaded), stored);
    EXPECT_EQ(reloaded->GetSupportedTokenCategory(), 5);
    EXPECT_EQ(KeyEntries(*reloaded, DictionaryInterface::kPrefixMatch, ""),
              KeyEntries(*dictionary, DictionaryInterface::kPrefixMatch, ""));
    EXPECT_EQ(ValueEntries(*reloaded, DictionaryInterface::kPrefixMatch, ""),
              ValueEntries(*dictionary, DictionaryInterface::kPrefixMatch, ""));
    // Values only: no key iterators and no key lookups.
    EXPECT_EQ(
        DictionaryBFSIteratorPtr(reloaded->GetBFSKeyIterator({})) == nullptr,
        form.values_only);
    std::string key;
    EXPECT_EQ(reloaded->GetKey(kKeyEntryMark, &key), !form.values_only);
  }
}

TEST(StaticDictionaryTest, DamagedImagesFailNamingThePart) {
  const auto basic =
      MakeStaticDictionary(TwoTrieEntries(), TwoTrieForm(false, true));
  const auto compact =
      MakeStaticDictionary(TwoTrieEntries(), TwoTrieForm(true, true));
  ASSERT_NE(basic, nullptr);
  ASSERT_NE(compact, nullptr);
  const std::string basic_bytes = StoredBytes(*basic);
  const std::string compact_bytes = StoredBytes(*compact);

  // Where each part of the compact image lies.
  const MemoryChunk compact_chunk = ChunkOfBytes(compact_bytes);
  StaticDictionary::MetaData meta_data;
  std::unique_ptr<TrieInterface> key_trie;
  std::unique_ptr<TrieInterface> value_trie;
  MemoryChunk node_table;
  MemoryChunk payload_table;
  MemoryChunk fingerprints;
  std::unique_ptr<StaticDictionary::KeyValueTableIndex> index;
  ASSERT_OK(StaticDictionary::InternalLoad(
      compact_chunk, &meta_data, &key_trie, &value_trie, &node_table,
      &payload_table, &fingerprints, &index));
  auto offset_of = [&compact_chunk](const MemoryChunk& part) {
    return static_cast<size_t>(part.GetConstBasePointer() -
                               compact_chunk.GetConstBasePointer());
  };
  // A node vector whose width no packed vector has.
  std::string unreadable_nodes = compact_bytes;
  unreadable_nodes[offset_of(node_table) + 4] = 40;
  // The exception starts one shorter than the nodes.
  std::string uneven_index = compact_bytes;
  const size_t index_offset =
      offset_of(payload_table) + (payload_table.GetSize() + 7) / 8 * 8;
  // N holds the "ka" exception and the sentinel.
  uint32_t stored_length = 0;
  std::memcpy(&stored_length, &uneven_index[index_offset], 4);
  ASSERT_EQ(stored_length, 2u);
  const uint32_t one = 1;
  // N (two entries, 8 + 8 bytes) is followed by S's count.
  std::memcpy(&uneven_index[index_offset + 16], &one, 4);
  std::string unknown_value_trie = basic_bytes;
  unknown_value_trie[4 + 10 + 4 + 9] = 'X';
  std::string unknown_key_trie = basic_bytes;
  unknown_key_trie[4 + 9] = 'X';
  // `size` follows the two names.
  std::string large_size = basic_bytes;
  const int32_t size = 100;
  std::memcpy(&large_size[4 + 10 + 4 + 10], &size, 4);

  struct Case {
    const char* description;
    std::string bytes;
    std::string message;
  };
  const std::vector<Case> cases = {
      {"empty", "", "[StaticDictionary] Failed to load the meta data."},
      {"unregistered key trie", unknown_key_trie,
       "[StaticDictionary] Failed to load the key trie."},
      {"cut after the key trie",
       compact_bytes.substr(0, offset_of(node_table) - 8),
       "[StaticDictionary] Failed to load the key value node chunk size."},
      {"node table shorter than the size", large_size,
       "[StaticDictionary] Failed to load the key-value trie node table."},
      {"unreadable compact node vector", unreadable_nodes,
       "[StaticDictionary] Failed to load the key-value trie node table."},
      {"cut inside the payload table",
       compact_bytes.substr(0, offset_of(payload_table) + 2),
       "[StaticDictionary] Failed to load the key-value payload table."},
      {"index vectors of different lengths", uneven_index,
       "[StaticDictionary] Failed to load key node id to key-value table "
       "mapping."},
      {"unregistered value trie", unknown_value_trie,
       "[StaticDictionary] Failed to load the value trie."},
      {"cut inside the fingerprint array",
       compact_bytes.substr(0, offset_of(fingerprints) + 3),
       "[StaticDictionary] Failed to load the fingerprint table."},
      // Three values take 6 bytes and 2 of padding.
      {"cut inside the fingerprint array's padding",
       compact_bytes.substr(0, compact_bytes.size() - 1),
       "[StaticDictionary] Failed to load the fingerprint table."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.description);
    auto dictionary = ReloadedTwoTrie(*basic);
    ASSERT_NE(dictionary, nullptr);
    EXPECT_THAT(dictionary->LoadFromMemoryChunk(ChunkOfBytes(c.bytes), ""),
                StatusIs(absl::StatusCode::kInternal, c.message));
    EXPECT_EQ(KeyEntries(*dictionary, DictionaryInterface::kPrefixMatch, ""),
              KeyEntries(*basic, DictionaryInterface::kPrefixMatch, ""));
  }
}

TEST(StaticDictionaryTest, NeverLoadedAnswersNothing) {
  StaticDictionary dictionary;
  std::string text;
  EXPECT_EQ(dictionary.Size(), 0u);
  EXPECT_EQ(dictionary.GetSerializedSizeInBytes(), 0u);
  EXPECT_TRUE(dictionary.ValuesAreFullWords());
  EXPECT_EQ(dictionary.GetKeyIterator(DictionaryInterface::kPrefixMatch),
            nullptr);
  EXPECT_EQ(dictionary.GetValueIterator(DictionaryInterface::kPrefixMatch),
            nullptr);
  EXPECT_EQ(dictionary.GetBFSValueIterator({}), nullptr);
  EXPECT_FALSE(dictionary.GetValue(0, &text));
  EXPECT_FALSE(dictionary.GetKey(kKeyEntryMark, &text));
  EXPECT_EQ(StoredBytes(dictionary), "");
}

}  // namespace
}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input
