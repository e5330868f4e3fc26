#include "i18n/input/engine/hmm/internal/storage/double_level_language_model_reader.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "absl/log/capture_sink.h"
#include "absl/status/status.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "i18n/input/engine/hmm/internal/storage/bigram_model_reader.h"
#include "i18n/input/engine/hmm/internal/storage/language_model_testing.h"
#include "i18n/input/engine/hmm/internal/storage/simple_array.h"
#include "i18n/input/engine/hmm/proto/language_model_params.pb.h"
#include "i18n/input/engine/lib/internal/model_bytes_testing.h"
#include "util/task/status_matchers.h"

namespace i18n_input {
namespace engine {
namespace hmm {
namespace {

using ::i18n_input::engine::engine_testing::ChunkOfBytes;
namespace lm_testing = ::i18n_input::engine::hmm::language_model_testing;
using ::testing::Contains;
using ::testing::HasSubstr;
using ::util::testing::StatusIs;

// Both levels: sentence start 0, end 1, unknown 2. The high level knows
// "word" (3); the low level the units "ga" (3) and "na" (4), and "word".
std::string LevelModel(std::vector<std::pair<std::string, uint32_t>> words,
                       uint8_t shift) {
  lm_testing::WordIdTableDescription table;
  table.max_term_id = 6;
  table.sentence_start_id = 0;
  table.sentence_end_id = 1;
  table.unknown_word_id = 2;
  table.none_word_id = 7;
  table.unknown_not_in_test_vocabulary_id = 8;
  table.words = std::move(words);
  lm_testing::BigramModelDescription model;
  model.entry_count = 5;
  model.unigram_codes = {{0, 10 + shift},
                         {1, 12 + shift},
                         {2, 14 + shift},
                         {3, 16 + shift},
                         {4, 18 + shift}};
  model.backoff_codes = {{0, 3}, {3, 4}};
  model.bigram_codes = {{{0, 3}, 21 + shift},
                        {{3, 4}, 23 + shift},
                        {{4, 1}, 25 + shift},
                        {{2, 3}, 27 + shift}};
  return lm_testing::BigramModelBytes(table, model);
}

std::string HighLevel() { return LevelModel({{"word", 3}}, 0); }
std::string LowLevel() {
  return LevelModel({{"ga", 3}, {"na", 4}, {"word", 5}}, 40);
}

std::string DoubleLevelModel(const std::string& high_type,
                             const std::string& low_type) {
  proto::DoubleLevelLanguageModelParams params;
  params.set_high_level_model_type(high_type);
  params.set_low_level_model_type(low_type);
  return lm_testing::DoubleLevelModelBytes(params.SerializeAsString(),
                                           HighLevel(), LowLevel());
}

class DoubleLevelLanguageModelReaderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(reader_
                    .LoadFromMemoryChunk(ChunkOfBytes(DoubleLevelModel(
                                             "BigramModel", "BigramModel")),
                                         "")
                    .ok());
    ASSERT_TRUE(high_.LoadFromMemoryChunk(ChunkOfBytes(HighLevel()), "").ok());
    ASSERT_TRUE(low_.LoadFromMemoryChunk(ChunkOfBytes(LowLevel()), "").ok());
  }

  DoubleLevelLanguageModelReader reader_;
  BigramModelReader high_;
  BigramModelReader low_;
};

uint64_t Combined(uint64_t high, uint64_t low) { return high << 32 | low; }

TEST_F(DoubleLevelLanguageModelReaderTest, SpellsWordsOutInOneHistory) {
  const uint64_t low_null = low_.NullHistory();
  EXPECT_EQ(reader_.NullHistory(), Combined(high_.NullHistory(), low_null));
  EXPECT_EQ(reader_.SentenceStartHistory(), reader_.NullHistory());
  EXPECT_EQ(reader_.UnkID(), 5u);
  EXPECT_EQ(reader_.SentenceStartID(), 1u);

  // A whole word from the high level.
  uint64_t history = 0;
  uint64_t high_history = 0;
  EXPECT_FLOAT_EQ(
      reader_.Lookup(reader_.NullHistory(), 2 * 3 + 1, &history, nullptr),
      high_.Lookup(high_.NullHistory(), 3, &high_history, nullptr));
  EXPECT_EQ(history, Combined(high_history, low_null));

  // Then a spelled word: the boundary is the high level's unknown word.
  const uint64_t after_word = history;
  const uint64_t high_after_word = high_history;
  EXPECT_FLOAT_EQ(reader_.Lookup(after_word, 2 * 0, &history, nullptr),
                  high_.Lookup(high_after_word, 2, &high_history, nullptr));
  const uint64_t high_in_word = high_history;
  EXPECT_EQ(history, Combined(high_in_word, low_.SentenceStartHistory()));
  // Units from the low level, the high part kept.
  uint64_t low_history = low_.SentenceStartHistory();
  for (const uint32_t unit : {3u, 4u, 1u}) {
    SCOPED_TRACE(unit);
    const uint64_t before = history;
    const float low_score =
        low_.Lookup(low_history, unit, &low_history, nullptr);
    EXPECT_FLOAT_EQ(reader_.Lookup(before, 2 * unit, &history, nullptr),
                    low_score);
  }
  // The end marker returns to the low null history.
  EXPECT_EQ(history, Combined(high_in_word, low_null));
}

// Steps that do not fit the low history are logged a few times per
// process, and scored all the same.
TEST_F(DoubleLevelLanguageModelReaderTest, LogsAWordInsideAWordFiveTimes) {
  static int words_inside_words = 0;  // over repeated runs of this test
  absl::CaptureLogSink capture;
  const uint64_t inside = Combined(high_.NullHistory(), 3);
  for (int i = 0; i < 6; ++i) {
    EXPECT_FLOAT_EQ(reader_.Lookup(inside, 2 * 3 + 1, nullptr, nullptr),
                    high_.Lookup(high_.NullHistory(), 3, nullptr, nullptr));
    ++words_inside_words;
  }
  const int expected = std::max(0, 5 - (words_inside_words - 6));
  const std::vector<std::string> messages = capture.Messages();
  EXPECT_EQ(std::count(messages.begin(), messages.end(),
                       "Next state is word but low level history is not null."),
            expected);
}

// A failed load keeps the models and the parameters that go with them.
TEST_F(DoubleLevelLanguageModelReaderTest, FailedLoadKeepsTheModel) {
  const uint64_t null_history = reader_.NullHistory();
  proto::DoubleLevelLanguageModelParams params;
  params.set_high_level_model_type("BigramModel");
  params.set_low_level_model_type("NoSuchModel");
  params.set_low_level_history_bits(16);
  EXPECT_FALSE(reader_
                   .LoadFromMemoryChunk(
                       ChunkOfBytes(lm_testing::DoubleLevelModelBytes(
                           params.SerializeAsString(), HighLevel(), LowLevel())),
                       "")
                   .ok());
  EXPECT_EQ(reader_.NullHistory(), null_history);
}

TEST_F(DoubleLevelLanguageModelReaderTest, MapsWordsOfBothLevels) {
  EXPECT_EQ(reader_.StringPiece2WordID("word"), 2 * 3 + 1u);
  EXPECT_EQ(reader_.StringPiece2WordID("na"), 2 * 4u);
  EXPECT_EQ(reader_.StringPiece2WordID("nothing"), reader_.UnkID());
  EXPECT_EQ(reader_.WordID2String(7), "word");
  EXPECT_EQ(reader_.WordID2String(8), "na");

  // Scores of whole n-grams are the high level's, for high-level ids only.
  const uint32_t words[] = {1, 7};
  const uint32_t high_words[] = {0, 3};
  EXPECT_FLOAT_EQ(reader_.LookupNGram(words, 2, nullptr, nullptr),
                  high_.LookupNGram(high_words, 2, nullptr, nullptr));
  static int unit_lookups = 0;  // logged the first ten times only
  absl::CaptureLogSink capture;
  const uint32_t with_unit[] = {3, 4};
  uint64_t untouched = 99;
  EXPECT_EQ(reader_.LookupNGram(with_unit, 2, &untouched, nullptr), 0.0f);
  EXPECT_EQ(untouched, 99u);
  if (++unit_lookups <= 10) {
    EXPECT_THAT(capture.Messages(),
                Contains(HasSubstr("lookup for a sequence high level words: "
                                   "3,4")));
  }

  // Next words come from the high level as odd ids.
  int count = -1;
  std::vector<uint32_t> next;
  std::vector<float> scores;
  const uint32_t context[] = {1};
  reader_.LookupNGramNextWordsContinuedBackoff(context, 1, 5, &count, &next,
                                               &scores, nullptr);
  EXPECT_EQ(count, 1);
  EXPECT_THAT(next, ::testing::ElementsAre(7u));
  reader_.LookupNGramNextWordsContinuedBackoff(with_unit, 2, 5, &count, &next,
                                               &scores, nullptr);
  EXPECT_EQ(count, 0);
}

// Histories of 32 bits each: a LOUDS model's null history 0 above a bigram
// model's 0xFFFFFFFF.
TEST(DoubleLevelLanguageModelLoadTest, CombinesBothNullHistories) {
  lm_testing::LoudsNgramModelDescription words;
  words.words = lm_testing::SmallWordIdTable();
  words.ngram_codes = {{{3, 4}, 20}};
  proto::DoubleLevelLanguageModelParams params;
  params.set_high_level_model_type("Louds16NgramModel");
  params.set_low_level_model_type("BigramModel");
  DoubleLevelLanguageModelReader reader;
  ASSERT_TRUE(reader
                  .LoadFromMemoryChunk(
                      ChunkOfBytes(lm_testing::DoubleLevelModelBytes(
                          params.SerializeAsString(),
                          lm_testing::LoudsNgramModelBytes<
                              SimpleArray<uint16_t>>(
                              lm_testing::MakeLoudsNgramModelImage(words)),
                          LowLevel())),
                      "")
                  .ok());
  EXPECT_EQ(reader.NullHistory(), 0x00000000FFFFFFFFu);
  EXPECT_EQ(reader.SentenceStartHistory(), reader.NullHistory());
}

TEST(DoubleLevelLanguageModelLoadTest, RefusesModelsItCannotUse) {
  struct Case {
    std::string bytes;
    std::string message;
  };
  const std::string good = DoubleLevelModel("BigramModel", "BigramModel");
  const Case cases[] = {
      {"", "[DoubleLevelLanguageModelReader] Can't read meta data string."},
      {DoubleLevelModel("NoSuchModel", "BigramModel"),
       "[DoubleLevelLanguageModelReader] Failed to create high level model "
       "NoSuchModel"},
      // Registered, but no language-model reader.
      {DoubleLevelModel("BigramModel", "WordIDTable"),
       "[DoubleLevelLanguageModelReader] Failed to create low level model "
       "WordIDTable"},
      // A reader without histories cannot follow a spelled word.
      {DoubleLevelModel("ArrayBigramModelReader", "BigramModel"),
       "[DoubleLevelLanguageModelReader] Failed to create high level model "
       "ArrayBigramModelReader"},
      // Cut inside the low-level model.
      {good.substr(0, good.size() - 16),
       "[DoubleLevelLanguageModelReader] Failed to load low level model."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    DoubleLevelLanguageModelReader reader;
    EXPECT_THAT(reader.LoadFromMemoryChunk(ChunkOfBytes(c.bytes), ""),
                StatusIs(absl::StatusCode::kInternal, c.message));
  }
  DoubleLevelLanguageModelReader reader;
  EXPECT_THAT(reader.LoadFromFile("/nonexistent", ""),
              StatusIs(absl::StatusCode::kUnimplemented));
  EXPECT_EQ(DoubleLevelLanguageModelReader::CreateModelWithParams("", nullptr,
                                                                  nullptr),
            nullptr);
}

}  // namespace
}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input
