#include "i18n/input/engine/hmm/internal/storage/word_id_table.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "absl/log/capture_sink.h"
#include "absl/status/status.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "i18n/input/engine/hmm/internal/storage/data_model_utils.h"
#include "i18n/input/engine/hmm/internal/storage/flat_vector.h"
#include "i18n/input/engine/hmm/internal/storage/hunspell_ko_testing.h"
#include "i18n/input/engine/hmm/internal/storage/marisa_trie_testing.h"
#include "i18n/input/engine/hmm/internal/storage/storage_testing.h"

namespace i18n_input {
namespace engine {
namespace hmm {
namespace {

using storage_testing::ChunkOfBytes;
using storage_testing::StoredBytes;
using ::testing::Contains;
using ::testing::UnorderedElementsAre;

constexpr char kClassPrefix[] = "!!!CLSTR_-0-";

template <typename T>
std::string BytesOf(const T& value) {
  return std::string(reinterpret_cast<const char*>(&value), sizeof(value));
}

// Six special ids (the unknown word 3, the others 100 + slot), then the
// two flags.
std::string SpecialIdsAndFlags(uint32_t has_word_trie, uint32_t policy) {
  std::string bytes;
  for (uint32_t slot = 0; slot < 6; ++slot) {
    bytes += BytesOf<uint32_t>(slot == 3 ? 3 : 100 + slot);
  }
  return bytes + BytesOf(has_word_trie) + BytesOf(policy);
}

std::string WordOf(const WordIDTable& table, uint32_t id) {
  std::string word;
  return table.GetWordString(id, &word) ? word : "<none>";
}

// A table that reloads from its own stored form answers alike.
// The stored form does not say how many special ids there are.
std::unique_ptr<WordIDTable> Reloaded(const WordIDTable& table,
                                      bool with_class_ids = false) {
  const std::string stored = StoredBytes(table);
  EXPECT_EQ(stored.size(), table.GetSerializedSizeInBytes());
  std::unique_ptr<WordIDTable> reloaded(new WordIDTable(with_class_ids));
  const absl::StatusOr<size_t> used =
      reloaded->LoadFromMemoryChunk(ChunkOfBytes(stored), "");
  EXPECT_TRUE(used.ok()) << used.status();
  EXPECT_EQ(used.value_or(0), stored.size());
  EXPECT_EQ(StoredBytes(*reloaded), stored);
  return reloaded;
}

TEST(WordIDTableTest, LoadNamesTheMissingPart) {
  const std::string trie =
      marisa_trie_testing::MarisaTrieBytes({"a", "b"}, {}, 0);
  const std::string with_trie =
      SpecialIdsAndFlags(1, 1) + BytesOf<int64_t>(0) + trie;
  const std::string word_ids = StoredBytes(FlatVector<32>({0, 1}));
  const struct {
    std::string bytes;
    std::string message;
  } kCases[] = {
      {std::string(20, '\0'), "chunk doesn't have enough data."},
      {std::string(24, '\0'), "Failed to read in the has_word_trie flag."},
      {std::string(28, '\0'), "Failed to read in the word_id_policy."},
      {SpecialIdsAndFlags(1, 0) + "1234",
       "Failed to read in the starting_word_id."},
      {SpecialIdsAndFlags(1, 0) + BytesOf<int64_t>(0) + "garbage!",
       "Failed to load the word string trie."},
      {with_trie, "Failed to load word id table."},
      {with_trie + word_ids, "Failed to load trie id table."},
  };
  for (const auto& c : kCases) {
    WordIDTable table;
    const absl::StatusOr<size_t> used =
        table.LoadFromMemoryChunk(ChunkOfBytes(c.bytes), "");
    EXPECT_EQ(used.status().code(), absl::StatusCode::kInternal);
    EXPECT_EQ(used.status().message(), "[WordIDTable] " + c.message);
  }

  // Special ids alone: 32 bytes, and every word is the unknown one.
  WordIDTable table;
  const std::string alone = SpecialIdsAndFlags(0, 0);
  ASSERT_EQ(table.LoadFromMemoryChunk(ChunkOfBytes(alone), "").value_or(0),
            32u);
  EXPECT_EQ(table.GetWordId("a"), 3u);
  EXPECT_EQ(table.GetWordId(""), 3u);
  EXPECT_EQ(WordOf(table, 100), "<none>");
  EXPECT_TRUE(table.IsSpecialWordID(105));
  EXPECT_EQ(StoredBytes(table), alone);
}

TEST(WordIDTableTest, SpecialIdsAndClassWords) {
  WordIDTable table(true);
  EXPECT_FALSE(table.IsSpecialWordID(WordIDTable::kUnsetId));
  EXPECT_EQ(table.GetWordId("a"), WordIDTable::kUnsetId);
  ASSERT_TRUE(table.SetSpecialWordID(WordIDTable::kUnknownWordId, 3));
  EXPECT_EQ(table.GetWordId("a"), 3u);
  // Unset class ids make no range: the word is looked up as any other.
  EXPECT_EQ(table.GetWordId(std::string(kClassPrefix) + "0"), 3u);
  EXPECT_EQ(WordOf(table, WordIDTable::kUnsetId), "<none>");

  ASSERT_TRUE(table.SetSpecialWordID(WordIDTable::kFirstClassId, 1000));
  ASSERT_TRUE(table.SetSpecialWordID(WordIDTable::kLastClassId, 1009));
  EXPECT_FALSE(table.SetSpecialWordID(
      static_cast<WordIDTable::SpecialWordIDType>(8), 1));
  EXPECT_FALSE(WordIDTable().SetSpecialWordID(WordIDTable::kFirstClassId, 1));
  EXPECT_TRUE(table.IsSpecialWordID(1009));
  EXPECT_FALSE(table.IsSpecialWordID(1005));
  ASSERT_TRUE(table.SetWords(50, {std::string(kClassPrefix) + "10", "x"}));

  const std::string prefix = kClassPrefix;
  EXPECT_EQ(table.GetWordId(prefix + "3"), 1003u);
  EXPECT_EQ(table.GetWordId(prefix + "9"), 1009u);
  EXPECT_EQ(table.GetWordId(prefix + "-1"), 3u);
  EXPECT_EQ(table.GetWordId(prefix), 3u);
  // Past the range: the trie's word.
  const uint32_t stored_class_word = table.GetWordId(prefix + "10");
  EXPECT_THAT(stored_class_word, testing::AnyOf(50u, 51u));
  EXPECT_EQ(WordOf(table, stored_class_word), prefix + "10");
  EXPECT_EQ(WordOf(table, 1009), prefix + "9");
  EXPECT_EQ(WordOf(table, 1000), prefix + "0");
  const std::unique_ptr<WordIDTable> reloaded =
      Reloaded(table, /*with_class_ids=*/true);
  EXPECT_EQ(reloaded->GetWordId(prefix + "3"), 1003u);
  EXPECT_EQ(WordOf(*reloaded, 1003), prefix + "3");
  EXPECT_EQ(reloaded->GetWordId(prefix + "10"), stored_class_word);
}

TEST(WordIDTableTest, WordsFromAStartingIdFollowTheTrie) {
  WordIDTable table;
  ASSERT_TRUE(table.SetSpecialWordID(WordIDTable::kUnknownWordId, 3));
  ASSERT_TRUE(table.SetSpecialWordID(WordIDTable::kSentenceStartId, 1));
  ASSERT_TRUE(table.SetWords(100, {"b", "a"}));
  EXPECT_THAT(
      (std::vector<uint32_t>{table.GetWordId("a"), table.GetWordId("b")}),
      UnorderedElementsAre(100u, 101u));
  EXPECT_EQ(WordOf(table, table.GetWordId("a")), "a");
  EXPECT_EQ(WordOf(table, table.GetWordId("b")), "b");
  EXPECT_EQ(WordOf(table, 99), "<none>");
  EXPECT_EQ(WordOf(table, 102), "<none>");
  EXPECT_EQ(table.GetWordId("c"), 3u);

  // A special id among the pairs changes nothing, nor does an id whose
  // id-to-key table would take gigabytes.
  for (const uint32_t refused :
       {1u, WordIDTable::kMaxTableWordId + 1, 0xFFFFFFFEu}) {
    EXPECT_FALSE(table.SetWordsWithID({{"x", 10}, {"y", refused}}))
        << refused;
    EXPECT_EQ(table.GetWordId("a") + table.GetWordId("b"), 201u);
    EXPECT_EQ(table.GetWordId("x"), 3u);
  }
  EXPECT_FALSE(table.SetWords(7, {}));
  EXPECT_EQ(table.GetWordId("a") + table.GetWordId("b"), 201u);

  {
    absl::CaptureLogSink capture;
    const std::unique_ptr<WordIDTable> reloaded = Reloaded(table);
    EXPECT_THAT(capture.Messages(),
                Contains("Invalid ID for special id type: 2"));
    EXPECT_EQ(WordOf(*reloaded, reloaded->GetWordId("a")), "a");
    EXPECT_EQ(reloaded->GetWordId("b") + reloaded->GetWordId("a"), 201u);
  }

  // Starting ids of 2^31 and above are stored sign-extended.
  ASSERT_TRUE(table.SetWords(0x80000000u, {"p", "q"}));
  const std::unique_ptr<WordIDTable> high = Reloaded(table);
  const uint32_t p = high->GetWordId("p");
  EXPECT_THAT(p, testing::AnyOf(0x80000000u, 0x80000001u));
  EXPECT_EQ(WordOf(*high, p), "p");
  EXPECT_EQ(WordOf(*high, 0x7FFFFFFFu), "<none>");
}

TEST(WordIDTableTest, WordsWithTheirOwnIds) {
  WordIDTable table;
  ASSERT_TRUE(table.SetSpecialWordID(WordIDTable::kUnknownWordId, 3));
  ASSERT_TRUE(table.SetSpecialWordID(WordIDTable::kSentenceEndId, 2));
  ASSERT_TRUE(table.SetWordsWithID({{"x", 12}, {"yy", 10}, {"z", 5}}));
  const std::unique_ptr<WordIDTable> reloaded = Reloaded(table);
  for (const WordIDTable* answering : {&table, reloaded.get()}) {
    EXPECT_EQ(answering->GetWordId("x"), 12u);
    EXPECT_EQ(answering->GetWordId("yy"), 10u);
    EXPECT_EQ(answering->GetWordId("z"), 5u);
    EXPECT_EQ(answering->GetWordId("y"), 3u);
    EXPECT_EQ(WordOf(*answering, 12), "x");
    EXPECT_EQ(WordOf(*answering, 10), "yy");
    EXPECT_EQ(WordOf(*answering, 13), "<none>");
    EXPECT_EQ(WordOf(*answering, 2), "<none>");  // special
  }
}

// A stored word-id table shorter than the trie: the key ids past it are
// unknown words, not a fatal read.
TEST(WordIDTableTest, KeyIdsPastTheWordIdTableAreUnknown) {
  const std::string trie =
      marisa_trie_testing::MarisaTrieBytes({"a", "b", "c"}, {}, 0);
  const std::string stored = SpecialIdsAndFlags(1, 1) + BytesOf<int64_t>(0) +
                             trie + StoredBytes(FlatVector<32>({40})) +
                             StoredBytes(FlatVector<32>({0}));
  WordIDTable table;
  ASSERT_EQ(table.LoadFromMemoryChunk(ChunkOfBytes(stored), "").value_or(0),
            stored.size());
  int known = 0;
  for (const char* word : {"a", "b", "c"}) {
    const uint32_t id = table.GetWordId(word);
    EXPECT_THAT(id, testing::AnyOf(40u, 3u)) << word;
    known += id == 40;
  }
  EXPECT_EQ(known, 1);
}

TEST(WordIDTableRealDataTest, HunspellKoWordsRoundTripThroughTheRegistry) {
  const absl::StatusOr<std::vector<hunspell_ko_testing::HunspellKoWord>> words =
      hunspell_ko_testing::ReadHunspellKoWords();
  ASSERT_TRUE(words.ok()) << words.status();
  ASSERT_GT(words->size(), 10000u);
  std::vector<std::pair<std::string, uint32_t>> pairs;
  for (const auto& word : *words) {
    pairs.emplace_back(word.composed, static_cast<uint32_t>(10 + pairs.size()));
  }
  WordIDTable table;
  for (uint32_t slot = 0; slot < 6; ++slot) {
    ASSERT_TRUE(table.SetSpecialWordID(
        static_cast<WordIDTable::SpecialWordIDType>(slot), slot));
  }
  ASSERT_TRUE(table.SetWordsWithID(pairs));
  const std::string stored = StoredBytes(table);
  EXPECT_EQ(table.GetSerializedSizeInBytes(), stored.size());

  size_t consumed = 0;
  const std::unique_ptr<DataModelInterface> model(
      storage_utils::CreateModelFromMemoryChunkByName(
          ChunkOfBytes(stored), "WordIDTable", "", &consumed));
  ASSERT_NE(model, nullptr);
  EXPECT_EQ(consumed, stored.size());
  const auto* loaded = dynamic_cast<const WordIDTable*>(model.get());
  ASSERT_NE(loaded, nullptr);
  for (const auto& pair : pairs) {
    ASSERT_EQ(loaded->GetWordId(pair.first), pair.second) << pair.first;
    std::string word;
    ASSERT_TRUE(loaded->GetWordString(pair.second, &word));
    ASSERT_EQ(word, pair.first);
  }
  EXPECT_EQ(loaded->GetWordId((*words)[0].stored), 3u);  // not composed
}

}  // namespace
}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input
