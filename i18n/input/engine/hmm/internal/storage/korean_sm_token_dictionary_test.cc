#include "i18n/input/engine/hmm/internal/storage/korean_sm_token_dictionary.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "absl/log/capture_sink.h"
#include "absl/status/status.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "i18n/input/engine/hmm/internal/storage/data_model_utils.h"
#include "i18n/input/engine/hmm/internal/storage/korean_jamo_combiner.h"
#include "i18n/input/engine/hmm/internal/storage/korean_token_data.h"
#include "i18n/input/engine/hmm/internal/storage/korean_token_dictionary_testing.h"
#include "i18n/input/engine/hmm/internal/storage/storage_testing.h"
#include "i18n/input/engine/hmm/internal/storage/token_dictionary_testing.h"

namespace i18n_input {
namespace engine {
namespace hmm {
namespace {

using korean_token_dictionary_testing::ScopedTestKoreanComposition;
using storage_testing::ChunkOfBytes;
using storage_testing::StoredBytes;
using token_dictionary_testing::TokenBFSIteratorPtr;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

constexpr uint64_t kSMCategoryThree = uint64_t{3} << 29;

const std::map<KoreanJamoCombiner::JamoPair, std::string>& SMCombinations() {
  static const auto* const kCombinations =
      new std::map<KoreanJamoCombiner::JamoPair, std::string>{
          {{"ㄱ", "ㄱ"}, "ㄲ"}, {{"ㄱ", "ㅅ"}, "ㄳ"}, {{"ㅗ", "ㅏ"}, "ㅘ"}};
  return *kCombinations;
}

std::unique_ptr<KoreanSMTokenDictionary> SMDictionary() {
  return std::make_unique<KoreanSMTokenDictionary>(
      3, 9, proto::KoreanSMTokenDictionaryMetaData::ROMAJA, SMCombinations());
}

TokenDictBFSIteratorInput SMEdge(int start, int end, absl::string_view text,
                                 int type = 0, int index = 0) {
  TokenDictBFSIteratorInput input;
  input.start_vertex = start;
  input.end_vertex = end;
  input.text = text;
  input.input_type = type;
  input.edge_index = index;
  input.weight = -1;
  return input;
}

// The (status, id, encoded string) of each entry at the vertex.
struct SMEntry {
  uint64_t status;
  uint64_t token_id;
  std::string encoded;
};
std::vector<SMEntry> SMEntriesAt(TokenDictionaryBFSIterator* iterator,
                                 int vertex) {
  std::vector<SMEntry> entries;
  iterator->PrepareEntries(vertex);
  for (; !iterator->Done(); iterator->Next()) {
    SMEntry entry{};
    TokenValue value;
    EXPECT_TRUE(iterator->GetStatusId(&entry.status));
    EXPECT_TRUE(iterator->GetTokenValue(&value));
    entry.token_id = value.token_id;
    entry.encoded = value.encoded_string;
    entries.push_back(entry);
  }
  return entries;
}

TEST(KoreanSMTokenDictionaryTest, DefaultsAndIterators) {
  const KoreanSMTokenDictionary empty;
  EXPECT_EQ(empty.GetCategory(), 0);
  EXPECT_EQ(empty.GetLanguage(), 26);
  EXPECT_EQ(empty.GetTokenDictionaryMetaData()->token_dictionary_type(),
            proto::TokenDictionaryMetaData::KOREAN_SM_TOKEN_DICTIONARY);
  EXPECT_FALSE(empty.IsTokenStringReversed());

  const ScopedTestKoreanComposition composition;
  const auto dictionary = SMDictionary();
  EXPECT_EQ(dictionary->GetIterator(), nullptr);
  EXPECT_EQ(dictionary->GetBFSIterator(DictionaryIteratorOptions::Defaults()),
            nullptr);
  TokenBFSIteratorPtr iterator(dictionary->GetBFSIterator());
  EXPECT_NE(iterator, nullptr);
}

TEST(KoreanSMTokenDictionaryTest, WithoutACompositionThereIsNoIterator) {
  ASSERT_FALSE(KoreanTokenData::IsAvailable());
  const auto dictionary = SMDictionary();
  absl::CaptureLogSink capture;
  EXPECT_EQ(dictionary->GetBFSIterator(), nullptr);
  ASSERT_EQ(capture.Lines().size(), 1u);
  EXPECT_EQ(capture.Lines()[0].severity, absl::LogSeverity::kError);
  EXPECT_THAT(capture.Lines()[0].message,
              HasSubstr("No Korean composition is available"));
  TokenValue value;
  value.token_id = kSMCategoryThree | 0xAC00;
  EXPECT_FALSE(dictionary->UpdateEncodedString(&value));
  std::string text;
  EXPECT_FALSE(dictionary->GetToken(value, &text));
  // Code points need no composition.
  value.token_id = kTargetCodePointBit | 0x41;
  ASSERT_TRUE(dictionary->UpdateEncodedString(&value));
  EXPECT_EQ(value.encoded_string, "A");
  value.token_id = kCodePointBit | 0x42;
  ASSERT_TRUE(dictionary->GetToken(value, &text));
  EXPECT_EQ(text, "B");
}

TEST(KoreanSMTokenDictionaryTest, ListsTargetsThenTheComposedSyllable) {
  const ScopedTestKoreanComposition composition;
  const auto dictionary = SMDictionary();
  TokenBFSIteratorPtr iterator(dictionary->GetBFSIterator());
  ASSERT_NE(iterator, nullptr);
  iterator->Add(SMEdge(0, 1, "ㄱ"));
  iterator->Add(SMEdge(1, 2, "ㅗ"));
  iterator->Add(SMEdge(2, 3, "ㅏ"));
  iterator->Add(SMEdge(2, 3, "A", 2, 1));
  iterator->Add(SMEdge(2, 3, "B", 2, 2));
  iterator->Add(SMEdge(3, 4, "ㄱ"));
  iterator->Add(SMEdge(4, 5, "ㅅ"));

  const std::vector<SMEntry> at_three = SMEntriesAt(iterator.get(), 3);
  ASSERT_EQ(at_three.size(), 3u);
  EXPECT_EQ(at_three[0].status, (uint64_t{1} << 32) | 3);
  EXPECT_EQ(at_three[0].token_id, 0x41u | 0x1000000u | kSMCategoryThree);
  EXPECT_EQ(at_three[0].encoded, "A");
  EXPECT_EQ(at_three[1].status, (uint64_t{1} << 32) | (1 << 16) | 3);
  EXPECT_EQ(at_three[1].encoded, "B");
  // 과: ㄱ, then ㅗ and ㅏ joined by the medial combiner.
  EXPECT_EQ(at_three[2].status, 3u);
  EXPECT_EQ(at_three[2].token_id, kSMCategoryThree | 0xACFC);
  EXPECT_EQ(at_three[2].encoded, "과");
  // 곿: ㄱ and ㅅ joined into the final ㄳ.
  const std::vector<SMEntry> at_five = SMEntriesAt(iterator.get(), 5);
  ASSERT_EQ(at_five.size(), 1u);
  EXPECT_EQ(at_five[0].encoded, "곿");

  std::vector<lib::lattice::EdgeStub> path;
  ASSERT_TRUE(iterator->GetReversedLatticeEdgePath(at_five[0].status, &path));
  EXPECT_EQ(path.size(), 5u);
  lib::lattice::Range range;
  ASSERT_TRUE(iterator->GetPathRange(at_three[1].status, &range));
  EXPECT_EQ(range.start, 2);
  EXPECT_EQ(range.end, 3);
  float weight = 0;
  ASSERT_TRUE(iterator->GetPathWeight(at_five[0].status, &weight));
  EXPECT_FLOAT_EQ(weight, -5);
  // Path index 2, a vertex without a state, a missing target.
  EXPECT_FALSE(iterator->GetPathWeight((2 << 16) | 5, &weight));
  EXPECT_FALSE(iterator->GetPathWeight(9, &weight));
  EXPECT_FALSE(iterator->GetPathWeight((uint64_t{1} << 32) | (2 << 16) | 3,
                                       &weight));
  EXPECT_FALSE(iterator->GetPathWeight(3, nullptr));
}

TEST(KoreanSMTokenDictionaryTest, ResetAndUnsupportedInputs) {
  const ScopedTestKoreanComposition composition;
  const auto dictionary = SMDictionary();
  TokenBFSIteratorPtr iterator(dictionary->GetBFSIterator());
  ASSERT_NE(iterator, nullptr);
  iterator->Add(SMEdge(0, 1, "ㅎ"));
  iterator->Add(SMEdge(1, 2, "ㅏ"));
  ASSERT_EQ(SMEntriesAt(iterator.get(), 2).size(), 1u);
  {
    absl::CaptureLogSink capture;
    iterator->Add(SMEdge(2, 3, "ㄴ", 1));
    EXPECT_THAT(capture.Messages(),
                ElementsAre("1 is not supported in BFS iterator by now."));
  }
  // The type-1 input composed nothing: vertex 3 has no state.
  EXPECT_TRUE(SMEntriesAt(iterator.get(), 3).empty());
  // Incompatible inputs are ignored.
  TokenDictBFSIteratorInput other = SMEdge(2, 3, "ㄴ");
  other.category = 4;
  iterator->Add(other);
  EXPECT_TRUE(SMEntriesAt(iterator.get(), 3).empty());

  iterator->ResetFrom(0);
  EXPECT_TRUE(iterator->Done());
  iterator->Add(SMEdge(0, 1, "ㄴ"));
  const std::vector<SMEntry> fresh = SMEntriesAt(iterator.get(), 1);
  ASSERT_EQ(fresh.size(), 1u);
  EXPECT_EQ(fresh[0].encoded, "ㄴ");
}

TEST(KoreanSMTokenDictionaryTest, EncodedStringsSplitIntoCharacters) {
  const auto dictionary = SMDictionary();
  std::vector<std::string> tokens;
  std::vector<int> languages;
  int position = 0;
  ASSERT_TRUE(dictionary->GetTokenStringsFromEncodedString(
      -1, "한국어", &position, &tokens, &languages));
  EXPECT_THAT(tokens, ElementsAre("한", "국", "어"));
  EXPECT_THAT(languages, ElementsAre(9, 9, 9));
  EXPECT_EQ(position, 9);
  position = 100;  // clamped to the end
  EXPECT_TRUE(dictionary->GetTokenStringsFromEncodedString(
      -1, "한", &position, &tokens, &languages));
  EXPECT_EQ(position, 3);
  EXPECT_EQ(tokens.size(), 3u);
  EXPECT_FALSE(dictionary->GetTokenStringsFromEncodedString(
      -1, "한", nullptr, &tokens, &languages));
}

TEST(KoreanSMTokenDictionaryTest, CombinersPersistAndReload) {
  const auto dictionary = SMDictionary();
  const std::string stored = StoredBytes(*dictionary);
  EXPECT_EQ(stored.size(), dictionary->GetSerializedSizeInBytes());
  EXPECT_EQ(stored.size() % 8, 0u);
  size_t consumed = 0;
  const std::unique_ptr<DataModelInterface> model(
      storage_utils::CreateModelFromMemoryChunkByName(
          ChunkOfBytes(stored), "KoreanSMTokenDictionary", "", &consumed));
  const auto* loaded =
      dynamic_cast<const KoreanSMTokenDictionary*>(model.get());
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(consumed, stored.size());
  EXPECT_EQ(loaded->GetCategory(), 3);
  EXPECT_EQ(loaded->GetLanguage(), 9);
  EXPECT_EQ(
      loaded->GetTokenDictionaryMetaData()
          ->korean_sm_token_dict_metadata()
          .input_mode(),
      proto::KoreanSMTokenDictionaryMetaData::ROMAJA);
  for (const KoreanJamoCombiner* combiner :
       {&loaded->initial_combiner(), &loaded->medial_combiner(),
        &loaded->final_combiner()}) {
    EXPECT_EQ(combiner->size(), 3u);
    uint16_t combined = 0;
    ASSERT_TRUE(combiner->Combine(0x3131, 0x3145, &combined));
    EXPECT_EQ(combined, 0x3133);
    EXPECT_FALSE(combiner->Combine(0x3145, 0x3131, &combined));
  }
  EXPECT_EQ(loaded->initial_combiner().jamo_type(), 4);
  EXPECT_EQ(loaded->medial_combiner().jamo_type(), 6);
  EXPECT_EQ(loaded->final_combiner().jamo_type(), 8);
  EXPECT_EQ(StoredBytes(*loaded), stored);
  storage_testing::RefusingPersister refusing(stored.size() - 1);
  EXPECT_FALSE(dictionary->Persist(&refusing));
}

TEST(KoreanSMTokenDictionaryTest, DamagedImages) {
  const std::string stored = StoredBytes(*SMDictionary());
  // Three combiners of three pairs: 2 + 18 bytes padded to 24 each.
  constexpr size_t kMetadataStart = 72;
  struct Case {
    std::string bytes;
    bool loads;
  };
  const std::vector<Case> cases = {
      {"", false},
      {stored.substr(0, kMetadataStart), false},
      {stored.substr(0, kMetadataStart + 4), false},
      {stored.substr(0, stored.size() - 3), false},  // into the message
      // Metadata bytes that do not parse.
      {stored.substr(0, kMetadataStart) + std::string("\x02\0\0\0\xFF\xFF", 6),
       false},
      // Combiners that do not load are skipped: the metadata is read from
      // the start.
      {stored.substr(kMetadataStart), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes.size());
    KoreanSMTokenDictionary dictionary;
    const absl::StatusOr<size_t> used =
        dictionary.LoadFromMemoryChunk(ChunkOfBytes(c.bytes), "");
    ASSERT_EQ(used.ok(), c.loads) << used.status();
    if (!c.loads) {
      EXPECT_EQ(used.status().code(), absl::StatusCode::kInternal);
      EXPECT_EQ(used.status().message(),
                "[KoreanSMTokenDictionary] Failed to load the meta data.");
    }
  }
}

TEST(KoreanJamoCombinerTest, KeepsOnlyStorablePairs) {
  KoreanJamoCombiner combiner(KoreanJamoCombiner::kFinalJamoType);
  EXPECT_FALSE(combiner.Init({{{"ㄱ", "ㅅ"}, "ㄳ"},
                              {{"ㄱㄱ", "ㅅ"}, "ㄳ"},
                              {{"ㄱ", "\xF0\x9F\x98\x80"}, "ㄳ"},
                              {{"ㄱ", "ㄴ"}, ""}}));
  EXPECT_EQ(combiner.size(), 1u);
  EXPECT_EQ(combiner.GetSerializedSizeInBytes(), 8u);
  // A count announcing more entries than the chunk holds.
  const std::string announced("\x02\0\x31\x31\x45\x31\x33\x31", 8);
  EXPECT_EQ(combiner.Load(ChunkOfBytes(announced)), 0u);
  EXPECT_EQ(combiner.size(), 1u);
  EXPECT_EQ(combiner.Load(ChunkOfBytes(std::string(8, '\0'))), 8u);
  EXPECT_EQ(combiner.size(), 0u);
}

}  // namespace
}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input
