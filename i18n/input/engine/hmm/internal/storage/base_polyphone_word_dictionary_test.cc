#include "i18n/input/engine/hmm/internal/storage/base_polyphone_word_dictionary.h"

#include <cmath>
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
#include "i18n/input/engine/hmm/internal/storage/data_info.h"
#include "i18n/input/engine/hmm/internal/storage/data_manager.h"
#include "i18n/input/engine/hmm/internal/storage/polyphone_word_dictionary_testing.h"
#include "i18n/input/engine/hmm/internal/storage/storage_testing.h"
#include "i18n/input/engine/lib/internal/model_bytes_testing.h"
#include "util/task/status_matchers.h"

namespace i18n_input {
namespace engine {
namespace hmm {
namespace {

using storage_testing::ChunkOfBytes;
using storage_testing::StoredBytes;
using ::testing::Contains;
using ::testing::Pair;
using ::util::testing::StatusIs;
using MetaData = BasePolyphoneWordDictionary::MetaData;
using polyphone_testing::CharacterRecords;
using polyphone_testing::TokenSlots;
using polyphone_testing::WordRecords;

constexpr int kXing = 0x884C;   // read xing or hang
constexpr int kChang = 0x957F;  // read chang or zhang
constexpr int kLe = 0x4E86;     // the last character

MetaData PolyphoneCounts(int32_t characters, int32_t words) {
  MetaData metadata;
  metadata.set_num_characters(characters);
  metadata.set_num_words(words);
  return metadata;
}

// Tokens: xing, hang (for kXing at 0), zhang, chang and an 8-byte token
// without terminator (for kChang at 16). kLe's one word asks for a slot
// past the chunk; the seventh word record lies past W and is not its.
const std::string& PolyphoneFixtureCharacters() {
  static const std::string* const bytes = new std::string(
      CharacterRecords({{kXing, 0, 0}, {kChang, 3, 16}, {kLe, 5, 0}}));
  return *bytes;
}

const std::string& PolyphoneFixtureWords() {
  static const std::string* const bytes = new std::string(WordRecords({
      {1, {10, 11, 12}, 10000},  // hang
      {0, {20, 21, 22}, 2500},   // xing
      {0, {10, 11, 13}, 5000},   // xing
      {0, {30, 31, 32}, 7000},   // zhang
      {2, {40, 41, 42}, 10000},  // 12345678
      {9, {50, 51, 52}, 10000},  // no such slot
      {0, {60, 61, 62}, 10000},  // past W
  }));
  return *bytes;
}

std::string PolyphoneFixtureTokens() {
  return TokenSlots({"xing", "hang", "zhang", "chang", "12345678"});
}

std::unique_ptr<BasePolyphoneWordDictionary> PolyphoneFixtureDictionary() {
  return std::unique_ptr<BasePolyphoneWordDictionary>(
      new BasePolyphoneWordDictionary(
          PolyphoneCounts(3, 6), ChunkOfBytes(PolyphoneFixtureCharacters()),
          ChunkOfBytes(PolyphoneFixtureWords()),
          ChunkOfBytes(PolyphoneFixtureTokens())));
}

void ExpectPolyphoneFixtureScores(
    const PolyphoneWordDictionaryInterface& dictionary) {
  const float base = -2.0f;
  const struct {
    int character;
    std::string token;
    std::vector<int> context;
    float score;
    bool found;
  } kCases[] = {
      {kXing, "hang", {10, 11, 12}, 0.0f, true},
      {kXing, "hang", {10, 11, 12, 99}, 0.0f, true},  // three ids are read
      {kXing, "xing", {20, 21, 22}, std::log(0.25f), true},
      {kXing, "xing", {10, 11, 12}, std::log(0.3f) + base, true},
      {kXing, "hang", {99, 11, 12}, 0.0f, false},
      {kXing, "hang", {10, 11}, 0.0f, false},  // too short a context
      {kXing, "hang", {}, 0.0f, false},
      {kChang, "12345678", {40, 41, 42}, 0.0f, true},
      {kChang, "1234567", {40, 41, 42}, std::log(0.3f) + base, true},
      {kChang, "zhang", {30, 31, 32}, std::log(0.7f), true},
      {kLe, "xing", {50, 51, 52}, 0.0f, false},  // slot past the chunk
      {kLe, "xing", {60, 61, 62}, 0.0f, false},  // a record past W
      {0x4E00, "yi", {10, 11, 12}, 0.0f, false},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(testing::Message()
                 << c.character << " " << c.token << " " << c.context.size());
    const std::pair<float, bool> result =
        dictionary.GetGenerationScore(c.character, c.token, 0, base, c.context);
    EXPECT_FLOAT_EQ(result.first, c.score);
    EXPECT_EQ(result.second, c.found);
  }
}

TEST(BasePolyphoneWordDictionaryTest, ScoresReadingsInTheirContexts) {
  const std::unique_ptr<BasePolyphoneWordDictionary> dictionary =
      PolyphoneFixtureDictionary();
  ExpectPolyphoneFixtureScores(*dictionary);
  EXPECT_EQ(dictionary->GetPolyphoneCharacterIndex(kXing), 0);
  EXPECT_EQ(dictionary->GetPolyphoneCharacterIndex(kChang), 1);
  EXPECT_EQ(dictionary->GetPolyphoneCharacterIndex(0x4E00), -1);
  EXPECT_TRUE(dictionary->IsPolyphoneCharacter(kLe));
  EXPECT_FALSE(dictionary->IsPolyphoneCharacter(0x4E00));
  EXPECT_EQ(dictionary->GetNgramOrder(), 3);
  EXPECT_EQ(dictionary->BeginOfSentence(), 1);
  EXPECT_EQ(dictionary->GetSentenceBegineID(), 1);

  dictionary->SetFallbackFactor(0.5f);
  EXPECT_THAT(
      dictionary->GetGenerationScore(kXing, "xing", 0, -1.0f, {10, 11, 12}),
      Pair(std::log(0.5f) - 1.0f, true));
}

TEST(BasePolyphoneWordDictionaryTest, PersistedDictionaryLoadsAsPolyphoneData) {
  const std::unique_ptr<BasePolyphoneWordDictionary> built =
      PolyphoneFixtureDictionary();
  absl::CaptureLogSink capture;
  const std::string stored = StoredBytes(*built);
  EXPECT_EQ(stored.size(), built->GetSerializedSizeInBytes());
  EXPECT_THAT(capture.Messages(), Contains("In persist, the metadata: 3 6"));
  EXPECT_THAT(capture.Messages(),
              Contains("In Persist, characters_chunk_: 36 words_chunk_: 140 "
                       "src_tokens_chunk_: 40"));

  // Polyphone data names its class in a header.
  DataManager manager;
  ASSERT_TRUE(manager.EnrollData(
      "polyphones",
      DataInfo(
          proto::POLYPHONE_DICTIONARY_DATA,
          ChunkOfBytes(engine_testing::StoredBytesWithNameHeader(*built)))));
  refcount::reffed_ptr<TaggedRefcountedPtr<DataModelInterface>> model(
      manager.RefAndGetDataModel("polyphones"));
  ASSERT_NE(model, nullptr);
  const auto* loaded =
      dynamic_cast<const BasePolyphoneWordDictionary*>(model->get());
  ASSERT_NE(loaded, nullptr);
  ExpectPolyphoneFixtureScores(*loaded);
  EXPECT_EQ(StoredBytes(*loaded), stored);
}

TEST(BasePolyphoneWordDictionaryTest, LoadRefusesCountsTheChunksDoNotHold) {
  const std::string words = PolyphoneFixtureWords();
  const std::string tokens = PolyphoneFixtureTokens();
  auto stored = [&](const MetaData& metadata, const std::string& characters,
                    const std::string& word_records) {
    return StoredBytes(BasePolyphoneWordDictionary(
        metadata, ChunkOfBytes(characters), ChunkOfBytes(word_records),
        ChunkOfBytes(tokens)));
  };
  const std::string good =
      stored(PolyphoneCounts(3, 6), PolyphoneFixtureCharacters(), words);
  const std::string metadata_part = good.substr(0, 8);  // 4 + 4 bytes
  const struct {
    std::string bytes;
    std::string message;
  } kCases[] = {
      {"", "Failed to load the meta data."},
      {std::string("\x02\0\0\0\xFF\xFF\0\0", 8),
       "Failed to load the meta data."},
      {metadata_part, "Failed to load the characters chunk."},
      {stored(PolyphoneCounts(4, 6), PolyphoneFixtureCharacters(), words),
       "Failed to load the characters chunk."},
      {stored(PolyphoneCounts(-1, 6), PolyphoneFixtureCharacters(), words),
       "Failed to load the characters chunk."},
      {stored(PolyphoneCounts(3, 6),
              CharacterRecords({{kXing, 3, 0}, {kChang, 2, 16}, {kLe, 5, 0}}),
              words),
       "Failed to load the characters chunk."},  // decreasing first words
      {stored(PolyphoneCounts(3, 6),
              CharacterRecords({{kXing, -1, 0}, {kChang, 3, 16}, {kLe, 5, 0}}),
              words),
       "Failed to load the characters chunk."},
      {stored(PolyphoneCounts(3, 4), PolyphoneFixtureCharacters(), words),
       "Failed to load the characters chunk."},  // first word 5 past W
      {stored(PolyphoneCounts(3, 8), PolyphoneFixtureCharacters(), words),
       "Failed to load the Words chunk."},  // W past the words chunk
      {good.substr(0, good.size() - 48), "Failed to load the token chunk."},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.message);
    BasePolyphoneWordDictionary dictionary;
    EXPECT_THAT(dictionary.LoadFromMemoryChunk(ChunkOfBytes(c.bytes), ""),
                StatusIs(absl::StatusCode::kInternal,
                         "[BasePolyphoneWordDictionary] " + c.message));
    EXPECT_FALSE(dictionary.IsPolyphoneCharacter(kXing));
  }
  BasePolyphoneWordDictionary dictionary;
  EXPECT_THAT(dictionary.LoadFromMemoryChunk(ChunkOfBytes(good), ""),
              ::util::testing::IsOkAndHolds(good.size()));
}

TEST(BasePolyphoneWordDictionaryTest, PartsTheCountsDoNotFitAnswerNothing) {
  absl::CaptureLogSink capture;
  const BasePolyphoneWordDictionary dictionary(
      PolyphoneCounts(3, 8), ChunkOfBytes(PolyphoneFixtureCharacters()),
      ChunkOfBytes(PolyphoneFixtureWords()),
      ChunkOfBytes(PolyphoneFixtureTokens()));
  EXPECT_THAT(capture.Messages(),
              Contains("[BasePolyphoneWordDictionary] Failed to load the Words "
                       "chunk."));
  EXPECT_FALSE(dictionary.IsPolyphoneCharacter(kXing));
  EXPECT_THAT(
      dictionary.GetGenerationScore(kXing, "hang", 0, 0.0f, {10, 11, 12}),
      Pair(0.0f, false));
}

TEST(BasePolyphoneWordDictionaryDeathTest, IndexOfAnAbsentCharacterIsFatal) {
  const std::unique_ptr<BasePolyphoneWordDictionary> dictionary =
      PolyphoneFixtureDictionary();
  EXPECT_DEATH(
      dictionary->GetGenerationScore(kXing, "hang", -1, 0.0f, {10, 11, 12}),
      "index != -1");
}

}  // namespace
}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input
