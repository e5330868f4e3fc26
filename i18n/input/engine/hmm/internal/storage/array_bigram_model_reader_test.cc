#include "i18n/input/engine/hmm/internal/storage/array_bigram_model_reader.h"

#include <cstdint>
#include <string>
#include <vector>

#include "absl/log/capture_sink.h"
#include "absl/status/status.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "i18n/input/engine/hmm/internal/storage/language_model_testing.h"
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
using ::testing::StartsWith;
using ::util::testing::IsOkAndHolds;
using ::util::testing::StatusIs;

// Over SmallWordIdTable(): start 0, end 1, unknown 2, "a" 3, "b" 4,
// "c" 5, none and max term id 6.
lm_testing::ArrayBigramModelDescription ArrayBigramFixture() {
  lm_testing::ArrayBigramModelDescription model;
  model.words = lm_testing::SmallWordIdTable();
  model.unigram_codes = {{0, 10}, {2, 51}, {3, 51}, {5, 102}};
  model.backoff_codes = {{3, 51}, {4, 51}};
  // "a b", "a <unk>", "<unk> b".
  model.bigram_codes = {{{3, 4}, 51}, {{3, 2}, 51}, {{2, 4}, 102}};
  return model;
}

class ArrayBigramModelReaderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(
        reader_
            .LoadFromMemoryChunk(ChunkOfBytes(lm_testing::ArrayBigramModelBytes(
                                     ArrayBigramFixture())),
                                 "")
            .ok());
  }

  struct Scored {
    float score;
    int found;
  };
  Scored Score(std::vector<uint32_t> words) {
    Scored scored = {0.0f, -1};
    uint64_t history = 77;
    scored.score = reader_.LookupNGram(
        words.data(), static_cast<int>(words.size()), &history, &scored.found);
    EXPECT_EQ(history, 77u) << "the history is never written";
    return scored;
  }

  ArrayBigramModelReader reader_;
};

TEST_F(ArrayBigramModelReaderTest, ScoresStoredCodesAndBacksOff) {
  struct Case {
    std::vector<uint32_t> words;
    float score;
    int found;
  };
  const Case cases[] = {
      {{3}, -4.0f, 1},       // unigram code 51
      {{4}, -100.0f, 0},     // unigram code 255
      {{2}, -4.0f, 0},       // the unknown word is never found
      {{3, 4}, -4.0f, 2},    // stored bigram
      {{3, 2}, -4.0f, 0},    // stored, predicting the unknown word
      {{2, 4}, -8.0f, 1},    // stored, after the unknown word
      {{4, 5}, -12.0f, 1},   // backoff 51 + unigram 102
      {{5, 4}, -100.0f, 0},  // backoff 255, unigram 255
      {{0, 5}, -8.0f, 1},    // backoff 255 counts 0
      {{3, 99}, -4.0f, 0},   // beyond MaxTermID: the unknown word
      {{99, 4}, -8.0f, 1},  {{5, 3, 4}, -4.0f, 2},  // the last two words count
      {{}, -100.0f, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(LMBase::NGramToDebugString(c.words.data(),
                                            static_cast<int>(c.words.size())));
    const Scored scored = Score(c.words);
    EXPECT_FLOAT_EQ(scored.score, c.score);
    EXPECT_EQ(scored.found, c.found);
  }
  const uint32_t words[] = {3, 4};
  EXPECT_FLOAT_EQ(reader_.LookupNGram(words, 2, nullptr, nullptr), -4.0f);
}

TEST_F(ArrayBigramModelReaderTest, AnswersAsAModelWithoutHistories) {
  EXPECT_EQ(reader_.LMType(), "i18n_input.engine.hmm.ArrayBigramModelReader");
  EXPECT_EQ(reader_.VocSize(), 7);
  EXPECT_EQ(reader_.MaxTermID(), 6u);
  EXPECT_EQ(reader_.SentenceStartID(), 0u);
  EXPECT_EQ(reader_.SentenceEndID(), 1u);
  EXPECT_EQ(reader_.UnkID(), 2u);
  EXPECT_EQ(reader_.NoneID(), 6u);
  EXPECT_EQ(reader_.UnkNotInTestvocID(), 7u);
  EXPECT_EQ(reader_.NullHistory(), 0u);
  EXPECT_EQ(reader_.SentenceStartHistory(), 0u);
  EXPECT_FALSE(reader_.FindHistory(0, nullptr, nullptr));
  EXPECT_EQ(reader_.StoredMaxOrder(), 2);
  EXPECT_EQ(reader_.UsedMaxOrder(), -1);
  EXPECT_FALSE(reader_.IsHistorySupported());
  EXPECT_FALSE(reader_.has_lookup_nextwords());
  EXPECT_FALSE(reader_.IsValidWordId(6));
  EXPECT_TRUE(reader_.IsValidWordId(3));

  EXPECT_EQ(reader_.WordID2String(4), "b");
  EXPECT_EQ(reader_.WordID2String(2), "");
  EXPECT_EQ(reader_.String2WordID("c"), 5u);
  EXPECT_EQ(reader_.String2WordID("zz"), 2u);
  std::vector<uint32_t> ids;
  reader_.StringPieces2WordIDs({"a", "zz", "b"}, &ids);
  EXPECT_EQ(ids, (std::vector<uint32_t>{3, 2, 4}));

  std::vector<uint32_t> next = {9};
  int count = 5;
  const uint32_t context[] = {3};
  reader_.LookupNGramNextWordsContinuedBackoff(context, 1, 0, &count, &next,
                                               nullptr, nullptr);
  EXPECT_EQ(count, 5);
  EXPECT_EQ(next, (std::vector<uint32_t>{9}));

  // The interface's soft default: an error line, 0.0, nothing written.
  absl::CaptureLogSink capture;
  uint64_t history = 77;
  int found = 9;
  const uint32_t bigram[] = {3, 4};
  EXPECT_EQ(reader_.LookupNGramNoBackoff(bigram, 2, &history, &found), 0.0f);
  EXPECT_EQ(history, 77u);
  EXPECT_EQ(found, 9);
  EXPECT_THAT(capture.Messages(), Contains("Not implemented"));

  EXPECT_THAT(reader_.LoadFromFile("/nonexistent", ""),
              StatusIs(absl::StatusCode::kUnimplemented,
                       "[ArrayBigramModelReader] LoadFromFile is not "
                       "supported."));
}

TEST(ArrayBigramModelReaderLoadTest, NeedsTheWholeTables) {
  const std::string table =
      lm_testing::WordIdTableBytes(lm_testing::SmallWordIdTable());
  const std::string model =
      lm_testing::ArrayBigramModelBytes(ArrayBigramFixture());
  ASSERT_EQ(model.size(), table.size() + 7 * 7 + 2 * 7);

  ArrayBigramModelReader reader;
  EXPECT_THAT(reader.LoadFromMemoryChunk(ChunkOfBytes(model + "tail"), ""),
              IsOkAndHolds(model.size()));
  EXPECT_THAT(
      reader.LoadFromMemoryChunk(
          ChunkOfBytes(model.substr(0, model.size() - 1)), ""),
      StatusIs(absl::StatusCode::kInternal,
               "[ArrayBigramModelReader] Insufficient chunk to load language "
               "model. "));
  EXPECT_THAT(reader.LoadFromMemoryChunk(ChunkOfBytes("short"), ""),
              StatusIs(absl::StatusCode::kInternal,
                       "[ArrayBigramModelReader] Failed to load word id "
                       "table."));
}

// Every id above MaxTermID() reads as the unknown word, so tables where
// that would index outside them are refused.
TEST(ArrayBigramModelReaderLoadTest, RefusesTablesLookupsWouldReadPast) {
  lm_testing::ArrayBigramModelDescription unset_max = ArrayBigramFixture();
  unset_max.words.max_term_id = 0xFFFFFFFF;
  lm_testing::ArrayBigramModelDescription unknown_above = ArrayBigramFixture();
  unknown_above.words.unknown_word_id = 7;
  unknown_above.words.unknown_not_in_test_vocabulary_id = 8;
  for (const std::string& bytes :
       {lm_testing::WordIdTableBytes(unset_max.words) + std::string(64, '\xFF'),
        lm_testing::ArrayBigramModelBytes(unknown_above)}) {
    ArrayBigramModelReader reader;
    EXPECT_THAT(reader.LoadFromMemoryChunk(ChunkOfBytes(bytes), ""),
                StatusIs(absl::StatusCode::kInternal,
                         StartsWith("[ArrayBigramModelReader] ")));
  }
}

}  // namespace
}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input
