#include "i18n/input/engine/hmm/internal/storage/single_trie_static_dictionary.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "absl/log/capture_sink.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "i18n/input/engine/hmm/internal/storage/bfs_testing.h"
#include "i18n/input/engine/hmm/internal/storage/dictionary_interface.h"
#include "i18n/input/engine/hmm/internal/storage/dictionary_utils.h"
#include "i18n/input/engine/hmm/internal/storage/static_dictionary_testing.h"
#include "i18n/input/engine/hmm/internal/storage/storage_testing.h"
#include "i18n/input/engine/hmm/lib/lattice/lattice_best_path_from_start_recorder.h"
#include "i18n/input/engine/lib/internal/memory_chunk.h"
#include "i18n/input/engine/lib/public/sparse_vector.h"
#include "keyboard/decoder/lexicon_interface.h"
#include "util/task/status_matchers.h"

namespace i18n_input {
namespace engine {
namespace hmm {
namespace {

using static_dictionary_testing::DescribeBFSEntry;
using static_dictionary_testing::DictionaryBFSIteratorPtr;
using static_dictionary_testing::DictionaryIteratorPtr;
using static_dictionary_testing::KeyEntries;
using static_dictionary_testing::MakeSingleTrieStaticDictionary;
using static_dictionary_testing::TestDictionaryOptions;
using static_dictionary_testing::TestEntry;
using static_dictionary_testing::ValueEntries;
using dictionary_utils::ValueFingerprint;
using storage_testing::ChunkOfBytes;
using storage_testing::StoredBytes;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::UnorderedElementsAreArray;
using ::util::testing::StatusIs;

constexpr uint64_t kKeyBit = uint64_t{1} << 47;

// "a" has three values, "b" one; "x", "y" and "z" are values of their own.
const std::vector<TestEntry>& ThreeValueEntries() {
  static const auto* const entries = new std::vector<TestEntry>{
      {"a", "x", 1}, {"a", "y", 2}, {"a", "z", 3}, {"b", "x", 4}};
  return *entries;
}

TestDictionaryOptions SingleTrieForm(bool compact, bool fingerprints = false) {
  TestDictionaryOptions options;
  options.compact = compact;
  options.fingerprints = fingerprints;
  return options;
}

// The dictionary stored and loaded back from exactly its bytes.
std::unique_ptr<SingleTrieStaticDictionary> ReloadedSingleTrie(
    const SingleTrieStaticDictionary& dictionary) {
  const std::string stored = StoredBytes(dictionary);
  auto loaded = std::make_unique<SingleTrieStaticDictionary>();
  const absl::StatusOr<size_t> used =
      loaded->LoadFromMemoryChunk(ChunkOfBytes(stored), "");
  if (stored.empty() || !used.ok() || *used != stored.size()) return nullptr;
  return loaded;
}

uint32_t TrieNodeOf(const SingleTrieStaticDictionary& dictionary,
                    const std::string& key) {
  DictionaryIteratorPtr iterator(
      dictionary.GetValueIterator(DictionaryInterface::kExactMatch));
  uint64_t id = 0;
  if (iterator->Push(key) && iterator->GetEntryId(&id)) {
    return static_cast<uint32_t>(id);
  }
  // Not a value: the key iterator's entry names the node.
  DictionaryIteratorPtr keys(
      dictionary.GetKeyIterator(DictionaryInterface::kExactMatch));
  EXPECT_TRUE(keys->Push(key) && keys->GetEntryId(&id)) << key;
  return static_cast<uint32_t>(id);
}

// Every entry of every key, in trie order.
std::vector<std::string> AllKeyEntries(const DictionaryInterface& dictionary) {
  return KeyEntries(dictionary, DictionaryInterface::kPrefixMatch, "");
}

TEST(SingleTrieStaticDictionaryTest,
     KeyIteratorYieldsEachValueOfAKeyInRowOrder) {
  for (const bool compact : {false, true}) {
    SCOPED_TRACE(compact ? "compact" : "basic");
    const auto dictionary = MakeSingleTrieStaticDictionary(
        ThreeValueEntries(), SingleTrieForm(compact));
    ASSERT_NE(dictionary, nullptr);
    EXPECT_THAT(KeyEntries(*dictionary, DictionaryInterface::kExactMatch, "a"),
                ElementsAre("a=x@0#1", "a=y@1#2", "a=z@2#3"));

    DictionaryIteratorPtr iterator(
        dictionary->GetKeyIterator(DictionaryInterface::kExactMatch));
    ASSERT_TRUE(iterator->Push("a"));
    const uint64_t node = TrieNodeOf(*dictionary, "a");
    for (uint64_t offset = 0; offset < 3; ++offset, iterator->Next()) {
      uint64_t id = 0;
      ASSERT_TRUE(iterator->GetEntryId(&id));
      EXPECT_EQ(id, (offset << 32) | node | kKeyBit);
      std::string value;
      ASSERT_TRUE(dictionary->GetValue(id, &value));
      EXPECT_EQ(value, std::string(1, static_cast<char>('x' + offset)));
    }
    EXPECT_TRUE(iterator->Done());
    // The next key starts at offset 0 again.
    EXPECT_THAT(KeyEntries(*dictionary, DictionaryInterface::kExactMatch, "b"),
                ElementsAre("b=x@0#4"));
  }
}

// A value that is only its own key stores no row in the compact form and
// stands for itself.
TEST(SingleTrieStaticDictionaryTest, BothFormsGiveTheSamePairs) {
  const auto basic = MakeSingleTrieStaticDictionary(ThreeValueEntries(),
                                                    SingleTrieForm(false));
  const auto compact =
      MakeSingleTrieStaticDictionary(ThreeValueEntries(), SingleTrieForm(true));
  ASSERT_NE(basic, nullptr);
  ASSERT_NE(compact, nullptr);
  EXPECT_EQ(basic->Size(), 7u);    // four entries and three identity rows
  EXPECT_EQ(compact->Size(), 5u);  // four rows and the zero byte
  EXPECT_THAT(
      AllKeyEntries(*basic),
      UnorderedElementsAreArray({"a=x@0#1", "a=y@1#2", "a=z@2#3", "b=x@0#4",
                                 "x=x@0#0", "y=y@0#0", "z=z@0#0"}));
  EXPECT_THAT(
      AllKeyEntries(*compact),
      UnorderedElementsAreArray({"a=x@0#1", "a=y@1#2", "a=z@2#3", "b=x@0#4",
                                 "x=x@511#0", "y=y@511#0", "z=z@511#0"}));

  DictionaryIteratorPtr iterator(
      compact->GetKeyIterator(DictionaryInterface::kExactMatch));
  ASSERT_TRUE(iterator->Push("y"));
  uint64_t id = 0;
  ASSERT_TRUE(iterator->GetEntryId(&id));
  EXPECT_EQ((id >> 32) & 0x1FF, 0x1FFu);
  iterator->Next();
  EXPECT_TRUE(iterator->Done());
  std::string value;
  ASSERT_TRUE(compact->GetValue(id, &value));
  EXPECT_EQ(value, "y");
  MemoryChunk payload;
  ASSERT_TRUE(compact->GetKeyValuePayload(id, &payload));
  ASSERT_EQ(payload.GetSize(), 1u);
  EXPECT_EQ(payload.GetConstBasePointer()[0], '\0');
  // The value entry of the same node has no key-value payload.
  EXPECT_FALSE(compact->GetKeyValuePayload(id & 0xFFFFFFFF, &payload));
  EXPECT_TRUE(compact->GetKeyValuePayload(id, nullptr));
}

TEST(SingleTrieStaticDictionaryTest, EntryIdsNameOnlyRowsOfTheirKey) {
  const auto dictionary = MakeSingleTrieStaticDictionary(
      ThreeValueEntries(), SingleTrieForm(false, /*fingerprints=*/true));
  ASSERT_NE(dictionary, nullptr);
  const uint64_t a = TrieNodeOf(*dictionary, "a");
  const uint64_t x = TrieNodeOf(*dictionary, "x");
  std::string text;
  uint16_t fingerprint = 0;
  uint32_t node = 0;
  ASSERT_TRUE(dictionary->GetKey(kKeyBit | (2ull << 32) | a, &text));
  EXPECT_EQ(text, "a");
  ASSERT_TRUE(dictionary->GetValueFingerprint(kKeyBit | (2ull << 32) | a,
                                              &fingerprint));
  EXPECT_EQ(fingerprint, ValueFingerprint("z"));
  ASSERT_TRUE(dictionary->GetValue(x, &text));  // a value entry
  EXPECT_EQ(text, "x");
  EXPECT_FALSE(dictionary->GetKey(x, &text));

  absl::CaptureLogSink capture;
  // Offset 3 lies past "a"'s three rows, 511 on a key that has rows.
  for (const uint64_t offset : {3ull, 511ull}) {
    const uint64_t id = kKeyBit | (offset << 32) | a;
    EXPECT_FALSE(dictionary->GetValue(id, &text)) << offset;
    EXPECT_FALSE(dictionary->GetKeyValuePayload(id, nullptr)) << offset;
    EXPECT_FALSE(dictionary->GetIndexInKVTableByEntryId(id, &node)) << offset;
  }
  EXPECT_THAT(capture.Messages(),
              Contains(::testing::StartsWith(
                  "Invalid index for key-value table: start_index: ")));
  EXPECT_FALSE(dictionary->GetValue(kKeyBit | 0xFFFFFFF0u, &text));

  const auto without = MakeSingleTrieStaticDictionary(ThreeValueEntries(),
                                                      SingleTrieForm(false));
  EXPECT_FALSE(without->GetValueFingerprint(kKeyBit | a, &fingerprint));
}

TEST(SingleTrieStaticDictionaryTest, ValueIteratorsYieldOnlyValueNodes) {
  TestDictionaryOptions options = SingleTrieForm(true, /*fingerprints=*/true);
  options.value_payloads = {{"x", "\x07"}};
  const auto dictionary =
      MakeSingleTrieStaticDictionary(ThreeValueEntries(), options);
  ASSERT_NE(dictionary, nullptr);
  // "a" is only a key.
  EXPECT_THAT(ValueEntries(*dictionary, DictionaryInterface::kExactMatch, "a"),
              IsEmpty());
  DictionaryIteratorPtr iterator(
      dictionary->GetValueIterator(DictionaryInterface::kExactMatch));
  ASSERT_TRUE(iterator->Push("a"));
  EXPECT_TRUE(iterator->Done());
  EXPECT_THAT(ValueEntries(*dictionary, DictionaryInterface::kPrefixMatch, ""),
              UnorderedElementsAreArray({"=x@v#-", "=y@v#-", "=z@v#-"}));

  iterator.reset(
      dictionary->GetValueIterator(DictionaryInterface::kExactMatch));
  ASSERT_TRUE(iterator->Push("x"));
  MemoryChunk payload;
  uint16_t fingerprint = 0;
  ASSERT_TRUE(iterator->GetValuePayload(&payload));
  EXPECT_EQ(storage_testing::BytesOfChunk(payload), "\x07");
  ASSERT_TRUE(iterator->GetValueFingerprint(&fingerprint));
  EXPECT_EQ(fingerprint, ValueFingerprint("x"));
  EXPECT_EQ(dictionary->GetValueIterator(
                static_cast<DictionaryInterface::LookupType>(2)),
            nullptr);
}

// Node 0 has two rows, node 1 none; node 2 lies past the closing bit.
TEST(SingleTrieStaticDictionaryTest, CompactIndexCoversOnlyItsNodes) {
  auto bits = std::make_unique<BitVector>();
  for (const bool bit : {true, false, false, true, true}) {
    ASSERT_TRUE(bits->push_back(bit));
  }
  ASSERT_TRUE(bits->build(false, true));
  const SingleTrieStaticDictionary::KeyValueTableIndex index(std::move(bits));
  SingleTrieStaticDictionary::KeyValueTableIndex loaded;
  const std::string stored = StoredBytes(index);
  ASSERT_EQ(loaded.Load(ChunkOfBytes(stored)), stored.size());
  for (const SingleTrieStaticDictionary::KeyValueTableIndex* table :
       {&index,
        static_cast<const SingleTrieStaticDictionary::KeyValueTableIndex*>(
            &loaded)}) {
    uint32_t start = 9;
    uint32_t count = 9;
    ASSERT_TRUE(table->RangeFromTrieNodeId(0, &start, &count));
    EXPECT_EQ(start, 0u);
    EXPECT_EQ(count, 2u);
    ASSERT_TRUE(table->RangeFromTrieNodeId(1, &start, &count));
    EXPECT_EQ(start, 2u);
    EXPECT_EQ(count, 0u);
    EXPECT_FALSE(table->RangeFromTrieNodeId(2, &start, &count));
    EXPECT_FALSE(table->RangeFromTrieNodeId(0xFFFFFFFF, &start, &count));
  }
  uint32_t start = 0;
  EXPECT_FALSE(
      SingleTrieStaticDictionary::KeyValueTableIndex().RangeFromTrieNodeId(
          0, &start, nullptr));
}

// A key of 600 rows yields them all; only offsets 0-510 have entry ids.
TEST(SingleTrieStaticDictionaryTest, CompactKeyBeyond511RowsYieldsEveryRow) {
  std::vector<TestEntry> entries;
  for (int i = 0; i < 600; ++i) {
    entries.push_back({"k", "v" + std::to_string(i), 0});
  }
  const auto dictionary =
      MakeSingleTrieStaticDictionary(entries, SingleTrieForm(true));
  ASSERT_NE(dictionary, nullptr);
  DictionaryIteratorPtr iterator(
      dictionary->GetKeyIterator(DictionaryInterface::kExactMatch));
  ASSERT_TRUE(iterator->Push("k"));
  int rows = 0;
  int with_ids = 0;
  for (; !iterator->Done(); iterator->Next(), ++rows) {
    std::string value;
    ASSERT_TRUE(iterator->GetValue(&value));
    EXPECT_EQ(value, "v" + std::to_string(rows));
    uint64_t id = 0;
    if (iterator->GetEntryId(&id)) {
      ++with_ids;
      EXPECT_EQ(id >> 32 & 0x1FF, static_cast<uint64_t>(rows));
    }
  }
  EXPECT_EQ(rows, 600);
  EXPECT_EQ(with_ids, 511);
  // The basic form counts a key's rows in 9 bits.
  EXPECT_EQ(MakeSingleTrieStaticDictionary(entries, SingleTrieForm(false)),
            nullptr);
}

TEST(SingleTrieStaticDictionaryTest, PersistWritesItsSizeAndReloadsTheSame) {
  struct Form {
    const char* name;
    bool compact;
    bool fingerprints;
    bool values_only;
  };
  for (const Form& form :
       {Form{"basic", false, false, false}, Form{"compact", true, true, false},
        Form{"values only", false, true, true}}) {
    SCOPED_TRACE(form.name);
    TestDictionaryOptions options =
        SingleTrieForm(form.compact, form.fingerprints);
    options.build_value_only = form.values_only;
    options.token_category = 3;
    options.values_are_full_words = false;
    options.value_payloads = {{"y", "\x33\x01"}};
    const auto dictionary =
        MakeSingleTrieStaticDictionary(ThreeValueEntries(), options);
    ASSERT_NE(dictionary, nullptr);
    const std::string stored = StoredBytes(*dictionary);
    EXPECT_EQ(stored.size(), dictionary->GetSerializedSizeInBytes());
    EXPECT_EQ(stored.size() % 8, 0u);
    const auto reloaded = ReloadedSingleTrie(*dictionary);
    ASSERT_NE(reloaded, nullptr);
    EXPECT_EQ(StoredBytes(*reloaded), stored);
    EXPECT_EQ(reloaded->Size(), dictionary->Size());
    EXPECT_EQ(reloaded->GetSupportedTokenCategory(), 3);
    EXPECT_FALSE(reloaded->ValuesAreFullWords());
    EXPECT_EQ(AllKeyEntries(*reloaded), AllKeyEntries(*dictionary));
    EXPECT_EQ(ValueEntries(*reloaded, DictionaryInterface::kPrefixMatch, ""),
              ValueEntries(*dictionary, DictionaryInterface::kPrefixMatch, ""));
    const uint32_t y = TrieNodeOf(*reloaded, "y");
    MemoryChunk payload;
    ASSERT_TRUE(reloaded->GetValuePayload(y, &payload));
    EXPECT_EQ(storage_testing::BytesOfChunk(payload), std::string("\x33\x01"));
    uint16_t fingerprint = 0;
    EXPECT_EQ(reloaded->GetValueFingerprint(y, &fingerprint),
              form.fingerprints);
    // Values only: no keys.
    EXPECT_EQ(DictionaryIteratorPtr(reloaded->GetKeyIterator(
                  DictionaryInterface::kExactMatch)) == nullptr,
              form.values_only);
  }
}

// Loads of damaged images: each fails with the part that does not load,
// reads nothing outside the image, and leaves the dictionary loaded before
// answering.
TEST(SingleTrieStaticDictionaryTest, DamagedImagesFailNamingThePart) {
  const auto basic = MakeSingleTrieStaticDictionary(ThreeValueEntries(),
                                                    SingleTrieForm(false));
  const auto compact =
      MakeSingleTrieStaticDictionary(ThreeValueEntries(), SingleTrieForm(true));
  ASSERT_NE(basic, nullptr);
  ASSERT_NE(compact, nullptr);
  const std::string basic_bytes = StoredBytes(*basic);
  const std::string compact_bytes = StoredBytes(*compact);
  // "MarisaTrie" takes 16 bytes with its length; `size` follows.
  constexpr size_t kSizeOffset = 16;
  auto with_size = [](std::string bytes, int32_t size) {
    std::memcpy(&bytes[kSizeOffset], &size, sizeof(size));
    return bytes;
  };
  std::string unknown_trie = basic_bytes;
  unknown_trie[4 + 9] = 'X';
  // The payload table's length header follows the node table (7 rows).
  std::string short_payloads = basic_bytes;
  const uint64_t six_rows = 6;
  std::memcpy(&short_payloads[32 + 8 + 32], &six_rows, 8);

  // A value payload vector whose values are shorter than its presence bits
  // announce, in place of the last chunk.
  auto presence = std::make_unique<BitVector>();
  for (int i = 0; i < 8; ++i) ASSERT_TRUE(presence->push_back(true));
  ASSERT_TRUE(presence->build(false, false));
  const std::string short_vector = StoredBytes(
      SparseVector<MemoryChunk>(2, std::move(presence), ChunkOfBytes("abc")));
  ASSERT_FALSE(short_vector.empty());
  // The value payload chunk is the image's last item: its length header
  // lies 8 + its padded length before the end.
  std::string short_value_payloads;
  for (size_t header = 0; header + 8 <= basic_bytes.size(); header += 8) {
    uint64_t length = 0;
    std::memcpy(&length, &basic_bytes[header], 8);
    if (length > 0 && header + 8 + (length + 7) / 8 * 8 == basic_bytes.size()) {
      const uint64_t new_length = short_vector.size();
      std::string replacement(reinterpret_cast<const char*>(&new_length), 8);
      replacement += short_vector;
      replacement.resize(8 + (short_vector.size() + 7) / 8 * 8, '\0');
      short_value_payloads = basic_bytes.substr(0, header) + replacement;
    }
  }
  ASSERT_FALSE(short_value_payloads.empty());

  struct Case {
    const char* description;
    std::string bytes;
    std::string message;
  };
  const std::vector<Case> cases = {
      {"unregistered trie type", unknown_trie,
       "[SingleTrieStaticDictionary] Failed to load the data trie."},
      {"cut inside the value payload chunk",
       basic_bytes.substr(0, basic_bytes.size() - 9),
       "[SingleTrieStaticDictionary] Failed to load value payload chunk"},
      // The sparse vector's image ends 4 bytes short of a multiple of 8.
      {"cut inside the value payload chunk's padding",
       basic_bytes.substr(0, basic_bytes.size() - 1),
       "[SingleTrieStaticDictionary] Failed to load value payload chunk"},
      {"basic node table shorter than the size", with_size(basic_bytes, 1000),
       "[SingleTrieStaticDictionary] Failed to load the key-value trie node "
       "table."},
      {"compact node table shorter than the size", with_size(compact_bytes, 6),
       "[SingleTrieStaticDictionary] Failed to load the key-value trie node "
       "table."},
      {"payload table shorter than the size", short_payloads,
       "[SingleTrieStaticDictionary] Failed to load the key-value payload "
       "table."},
      {"negative size", with_size(basic_bytes, -1),
       "[SingleTrieStaticDictionary] Failed to load the meta data."},
      {"value payloads shorter than their bits", short_value_payloads,
       "[SingleTrieStaticDictionary] Initialization failed."},
      {"empty", "",
       "[SingleTrieStaticDictionary] Failed to load the meta data."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.description);
    auto dictionary = ReloadedSingleTrie(*compact);
    ASSERT_NE(dictionary, nullptr);
    absl::CaptureLogSink capture;
    EXPECT_THAT(dictionary->LoadFromMemoryChunk(ChunkOfBytes(c.bytes), ""),
                StatusIs(absl::StatusCode::kInternal, c.message));
    EXPECT_EQ(AllKeyEntries(*dictionary), AllKeyEntries(*compact));
    EXPECT_EQ(dictionary->Size(), compact->Size());
  }
  absl::CaptureLogSink capture;
  SingleTrieStaticDictionary dictionary;
  EXPECT_FALSE(
      dictionary.LoadFromMemoryChunk(ChunkOfBytes(short_value_payloads), "")
          .ok());
  EXPECT_THAT(capture.Messages(),
              Contains("Failed to load value payload vector."));
  EXPECT_FALSE(dictionary.loaded());
}

// A range running past the table is passed over by the iterators.
TEST(SingleTrieStaticDictionaryTest, RangesPastTheTableAreSkipped) {
  const auto dictionary = MakeSingleTrieStaticDictionary(ThreeValueEntries(),
                                                         SingleTrieForm(false));
  ASSERT_NE(dictionary, nullptr);
  std::string bytes = StoredBytes(*dictionary);
  const int32_t shorter = static_cast<int32_t>(dictionary->Size()) - 1;
  std::memcpy(&bytes[16], &shorter, sizeof(shorter));
  SingleTrieStaticDictionary cut;
  ASSERT_TRUE(cut.LoadFromMemoryChunk(ChunkOfBytes(bytes), "").ok());
  // The key of the last row loses all its entries.
  std::vector<std::string> expected;
  std::string last_key;
  for (const std::string& entry : AllKeyEntries(*dictionary)) {
    DictionaryIteratorPtr keys(
        dictionary->GetKeyIterator(DictionaryInterface::kExactMatch));
    const std::string key = entry.substr(0, entry.find('='));
    ASSERT_TRUE(keys->Push(key));
    for (; !keys->Done(); keys->Next()) {
      uint64_t id = 0;
      uint32_t row = 0;
      ASSERT_TRUE(keys->GetEntryId(&id));
      ASSERT_TRUE(dictionary->GetIndexInKVTableByEntryId(id, &row));
      if (row == static_cast<uint32_t>(shorter)) last_key = key;
    }
  }
  for (const std::string& entry : AllKeyEntries(*dictionary)) {
    if (entry.substr(0, entry.find('=')) != last_key) expected.push_back(entry);
  }
  ASSERT_FALSE(last_key.empty());
  EXPECT_EQ(AllKeyEntries(cut), expected);
}

// Matches along lattice paths: "ab" reached over two edges or from a single
// edge, with the keys below it.
class SingleTrieBFSTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dictionary_ = MakeSingleTrieStaticDictionary({{"ab", "v1", 1},
                                                  {"ab", "v2", 2},
                                                  {"abc", "v3", 3},
                                                  {"abd", "v4", 4},
                                                  {"xy", "v5", 5}},
                                                 SingleTrieForm(false));
    ASSERT_NE(dictionary_, nullptr);
  }

  // The entries at vertex 2 after "a" (0-1) and "b" (1-2) marked with a
  // property bit, and "xy" (0-2), all weighed `weight`.
  std::vector<std::string> EntriesAtTwo(
      const DictionaryInterface::BFSIteratorOptions& options,
      std::vector<float>* scores = nullptr) {
    DictionaryBFSIteratorPtr iterator(dictionary_->GetBFSKeyIterator(options));
    EXPECT_NE(iterator, nullptr);
    BFSIteratorInput a = bfs_testing::Edge(0, 1, "a", -1);
    BFSIteratorInput b = bfs_testing::Edge(1, 2, "b", -1);
    a.property_bits = b.property_bits = 1;
    iterator->Add(a);
    iterator->PrepareEntries(1);
    iterator->Add(b);
    iterator->Add(bfs_testing::Edge(0, 2, "xy", -3));
    std::vector<std::string> entries;
    for (iterator->PrepareEntries(2); !iterator->Done(); iterator->Next()) {
      entries.push_back(DescribeBFSEntry(*iterator));
      if (scores != nullptr) scores->push_back(iterator->GetRankingScore());
    }
    return entries;
  }

  std::unique_ptr<SingleTrieStaticDictionary> dictionary_;
};

TEST_F(SingleTrieBFSTest, MultiEdgeMatchesAreCutAfterTheLimit) {
  DictionaryInterface::BFSIteratorOptions options;
  options.lookup_type = DictionaryInterface::kPrefixMatch;
  // Two edges (-2) rank before the single one (-3).
  EXPECT_THAT(EntriesAtTwo(options),
              UnorderedElementsAreArray({"ab=v1@0#1", "ab=v2@1#2", "abc=v3@0#3",
                                         "abd=v4@0#4", "xy=v5@0#5"}));
  options.max_multi_edge_results = 2;
  const std::vector<std::string> limited = EntriesAtTwo(options);
  ASSERT_EQ(limited.size(), 3u);
  EXPECT_EQ(limited[2], "xy=v5@0#5");
  options.max_multi_edge_results = 1;
  EXPECT_EQ(EntriesAtTwo(options).size(), 2u);
}

TEST_F(SingleTrieBFSTest, PayloadScorerAddsToEveryScoreAndKeepsTheOrder) {
  DictionaryInterface::BFSIteratorOptions options;
  options.lookup_type = DictionaryInterface::kPrefixMatch;
  std::vector<float> plain_scores;
  const std::vector<std::string> plain = EntriesAtTwo(options, &plain_scores);
  options.payload_scorer = [](const MemoryChunk& key_value,
                              const MemoryChunk& value) {
    EXPECT_EQ(key_value.GetSize(), 1u);
    return 0.5f;
  };
  std::vector<float> scored_scores;
  EXPECT_EQ(EntriesAtTwo(options, &scored_scores), plain);
  ASSERT_EQ(scored_scores.size(), plain_scores.size());
  for (size_t i = 0; i < plain_scores.size(); ++i) {
    EXPECT_FLOAT_EQ(scored_scores[i], plain_scores[i] + 0.5f);
  }
  EXPECT_THAT(plain_scores, ::testing::Each(::testing::Le(-2.0f)));
}

TEST_F(SingleTrieBFSTest, RecorderAndPenaltyAddToTheirMatches) {
  LatticeBestPathFromStartRecorder recorder;
  recorder.AddEdge({0, 1, -5.0f});
  DictionaryInterface::BFSIteratorOptions options;
  options.lookup_type = DictionaryInterface::kPrefixMatch;
  options.best_path_recorder = &recorder;
  options.non_exact_match_penalty = -0.25f;
  DictionaryBFSIteratorPtr iterator(dictionary_->GetBFSKeyIterator(options));
  ASSERT_NE(iterator, nullptr);
  // A path from vertex 1 gets the best score to vertex 1.
  iterator->Add(bfs_testing::Edge(1, 2, "ab", -1));
  std::vector<std::string> seen;
  for (iterator->PrepareEntries(2); !iterator->Done(); iterator->Next()) {
    std::string key;
    ASSERT_TRUE(iterator->GetKey(&key));
    const bool exact = key == "ab";
    EXPECT_EQ(iterator->IsKeyExactMatch(), exact) << key;
    EXPECT_FLOAT_EQ(iterator->GetRankingScore(), exact ? -6.0f : -6.25f) << key;
    uint32_t status = 0;
    lib::lattice::Range range;
    ASSERT_TRUE(iterator->GetStatusId(&status));
    ASSERT_TRUE(iterator->GetPathRange(status, &range));
    EXPECT_EQ(range.start, 1);
    seen.push_back(key);
  }
  // Exact matches rank first.
  ASSERT_EQ(seen.size(), 4u);
  EXPECT_THAT(std::vector<std::string>(seen.begin(), seen.begin() + 2),
              ElementsAre("ab", "ab"));
  EXPECT_THAT(seen, UnorderedElementsAreArray({"ab", "ab", "abc", "abd"}));
  // Done: nothing changes and the accessors answer false.
  iterator->Next();
  std::string key;
  uint64_t id = 0;
  EXPECT_FALSE(iterator->GetKey(&key));
  EXPECT_FALSE(iterator->GetEntryId(&id));
  EXPECT_EQ(iterator->GetRankingScore(), 0.0f);
}

TEST_F(SingleTrieBFSTest, ValueIteratorMatchesValuesOnly) {
  DictionaryInterface::BFSIteratorOptions options;
  options.lookup_type = DictionaryInterface::kPrefixMatch;
  DictionaryBFSIteratorPtr iterator(dictionary_->GetBFSValueIterator(options));
  ASSERT_NE(iterator, nullptr);
  std::vector<std::string> seen;
  iterator->Add(bfs_testing::Edge(0, 1, "v", 0));
  for (iterator->PrepareEntries(1); !iterator->Done(); iterator->Next()) {
    seen.push_back(DescribeBFSEntry(*iterator));
    EXPECT_EQ(iterator->GetRankingScore(), 0.0f);
  }
  EXPECT_THAT(seen, UnorderedElementsAreArray({"=v1@v#-", "=v2@v#-", "=v3@v#-",
                                               "=v4@v#-", "=v5@v#-"}));
  // Done: nothing changes and the accessors answer false.
  iterator->Next();
  std::string value;
  uint64_t id = 0;
  MemoryChunk payload;
  EXPECT_FALSE(iterator->GetValue(&value));
  EXPECT_FALSE(iterator->GetEntryId(&id));
  EXPECT_FALSE(iterator->GetValuePayload(&payload));
}

// The lexicon walks the data trie byte by byte; a value's log probability
// is its payload's first byte decoded by the default quantizer.
TEST(SingleTrieStaticDictionaryTest, LexiconWalksBytesAndScoresTerms) {
  TestDictionaryOptions options = SingleTrieForm(true);
  options.value_payloads = {{"xyz", "\x33"}, {"xq", "\x00"}};
  const auto dictionary = MakeSingleTrieStaticDictionary(
      {{"k", "xyz", 0}, {"k", "xq", 0}}, options);
  ASSERT_NE(dictionary, nullptr);
  std::unique_ptr<keyboard::decoder::LexiconInterface> lexicon(
      dictionary->GetTraversableLexiconInterface(nullptr));
  ASSERT_NE(lexicon, nullptr);
  EXPECT_TRUE(lexicon->EncodesCodepoints());
  EXPECT_FALSE(lexicon->HasPrefixProbabilities());
  keyboard::decoder::LexiconNode node = lexicon->GetRootNode();
  EXPECT_EQ(lexicon->GetKey(node), "");
  std::string walked;
  for (const char byte : std::string("xyz")) {
    std::vector<keyboard::decoder::LexiconNode> children;
    lexicon->GetChildren(node, &children);
    const auto next =
        std::find_if(children.begin(), children.end(),
                     [byte](const keyboard::decoder::LexiconNode& child) {
                       return child.label == static_cast<unsigned char>(byte);
                     });
    ASSERT_NE(next, children.end()) << walked;
    node = *next;
    walked += byte;
    EXPECT_EQ(lexicon->GetKey(node), walked);
    EXPECT_EQ(lexicon->IsEndOfTerm(node), walked == "xyz") << walked;
  }
  float log_prob = 0;
  ASSERT_TRUE(lexicon->TermLogProb(node, &log_prob));
  EXPECT_FLOAT_EQ(log_prob, -4.0f);
  EXPECT_FALSE(lexicon->PrefixLogProb(node, &log_prob));
  std::vector<keyboard::decoder::LexiconNode> leaves;
  lexicon->GetChildren(node, &leaves);
  EXPECT_THAT(leaves, IsEmpty());

  // A view of a dictionary never loaded answers nothing.
  SingleTrieStaticDictionary empty;
  std::unique_ptr<keyboard::decoder::LexiconInterface> nothing(
      empty.GetTraversableLexiconInterface(nullptr));
  ASSERT_NE(nothing, nullptr);
  nothing->GetChildren(nothing->GetRootNode(), &leaves);
  EXPECT_THAT(leaves, IsEmpty());
  EXPECT_FALSE(nothing->IsEndOfTerm(nothing->GetRootNode()));
}

TEST(SingleTrieStaticDictionaryTest, NeverLoadedAnswersNothing) {
  SingleTrieStaticDictionary dictionary;
  std::string text;
  MemoryChunk chunk;
  EXPECT_EQ(dictionary.Size(), 0u);
  EXPECT_EQ(dictionary.GetSerializedSizeInBytes(), 0u);
  EXPECT_EQ(dictionary.GetSupportedTokenCategory(), 0);
  EXPECT_TRUE(dictionary.ValuesAreFullWords());
  EXPECT_EQ(dictionary.GetKeyIterator(DictionaryInterface::kExactMatch),
            nullptr);
  EXPECT_EQ(dictionary.GetValueIterator(DictionaryInterface::kExactMatch),
            nullptr);
  EXPECT_EQ(dictionary.GetBFSKeyIterator({}), nullptr);
  EXPECT_EQ(dictionary.GetBFSValueIterator({}), nullptr);
  EXPECT_FALSE(dictionary.GetValue(0, &text));
  EXPECT_FALSE(dictionary.GetKeyValuePayload(kKeyBit | (511ull << 32), &chunk));
  EXPECT_EQ(dictionary.Edit(), nullptr);
  EXPECT_EQ(StoredBytes(dictionary), "");
}

}  // namespace
}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input
