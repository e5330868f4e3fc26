#include "i18n/input/engine/hmm/internal/storage/bigram_model_reader.h"

#include <cstdint>
#include <string>
#include <vector>

#include "absl/log/capture_sink.h"
#include "absl/status/status.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "i18n/input/engine/hmm/internal/storage/language_model_testing.h"
#include "i18n/input/engine/lib/internal/model_bytes_testing.h"
#include "i18n/input/engine/lib/internal/temp_dir_testing.h"
#include "util/task/status_matchers.h"

namespace i18n_input {
namespace engine {
namespace hmm {
namespace {

using ::i18n_input::engine::engine_testing::ChunkOfBytes;
namespace lm_testing = ::i18n_input::engine::hmm::language_model_testing;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::util::testing::IsOkAndHolds;
using ::util::testing::StatusIs;

// The score of `code` quantised with the default 20 / 255 step.
float CostOfBigramCode(int code) { return -code * 20.0f / 255.0f; }

// Ten words: sentence start 0, unknown 1, "x" 2, "y" 3, "z" 4, sentence
// end 9; the tables hold words 0 to 4.
lm_testing::WordIdTableDescription BigramWords() {
  lm_testing::WordIdTableDescription words;
  words.max_term_id = 9;
  words.sentence_start_id = 0;
  words.sentence_end_id = 9;
  words.unknown_word_id = 1;
  words.none_word_id = 10;
  words.unknown_not_in_test_vocabulary_id = 11;
  words.words = {{"x", 2}, {"y", 3}, {"z", 4}};
  return words;
}

lm_testing::BigramModelDescription BigramFixture() {
  lm_testing::BigramModelDescription model;
  model.entry_count = 5;
  model.default_unigram_code = 60;
  model.default_backoff_code = 70;
  model.unigram_codes = {{0, 51}, {1, 30}, {2, 51}, {3, 102}, {4, 40}};
  model.backoff_codes = {{0, 51}, {2, 51}, {3, 10}, {4, 40}};
  model.bigram_codes = {{{2, 0}, 30}, {{2, 4}, 51}, {{2, 6}, 20},
                        {{2, 7}, 20}, {{3, 2}, 10}, {{1, 2}, 5}};
  return model;
}

class BigramModelReaderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(
        reader_
            .LoadFromMemoryChunk(ChunkOfBytes(lm_testing::BigramModelBytes(
                                     BigramWords(), BigramFixture())),
                                 "")
            .ok());
  }

  BigramModelReader reader_;
};

TEST_F(BigramModelReaderTest, LooksUpFromHistories) {
  struct Case {
    uint64_t history;
    uint32_t word;
    float score;
    int found;
  };
  const Case cases[] = {
      {0xFFFFFFFF, 2, CostOfBigramCode(51), 1},  // unigram
      {0xFFFFFFFF, 7, CostOfBigramCode(60), 0},  // beyond the tables
      {2, 4, CostOfBigramCode(51), 2},           // stored bigram
      {2, 3, CostOfBigramCode(51 + 102), 1},     // backoff: -12
      {3, 4, CostOfBigramCode(10 + 40), 1},
      {3, 9, CostOfBigramCode(10 + 51), 1},       // end: the start's code
      {7, 8, CostOfBigramCode(70 + 60), 0},       // defaults
      {1, 2, CostOfBigramCode(255 + 51), 1},      // after the unknown word
      {0x100000002, 4, CostOfBigramCode(51), 2},  // low 32 bits
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.history << " " << c.word);
    uint64_t next = 0;
    int found = -1;
    EXPECT_FLOAT_EQ(reader_.Lookup(c.history, c.word, &next, &found), c.score);
    EXPECT_EQ(found, c.found);
    EXPECT_EQ(next, c.word);
  }
  EXPECT_FLOAT_EQ(CostOfBigramCode(51 + 102), -12.0f);
}

TEST_F(BigramModelReaderTest, NGramsWithAndWithoutBackoff) {
  const uint32_t hit[] = {2, 4};
  const uint32_t miss[] = {2, 3};
  const uint32_t three[] = {2, 2, 4};
  uint64_t history = 0;
  int found = -1;
  EXPECT_FLOAT_EQ(reader_.LookupNGram(hit, 2, &history, &found), -4.0f);
  EXPECT_EQ(found, 2);
  EXPECT_EQ(history, 4u);
  EXPECT_FLOAT_EQ(reader_.LookupNGram(miss, 2, nullptr, &found), -12.0f);
  EXPECT_EQ(found, 1);
  EXPECT_FLOAT_EQ(reader_.LookupNGramNoBackoff(hit, 2, nullptr, &found), -4.0f);
  EXPECT_EQ(found, 2);
  history = 0;
  EXPECT_EQ(reader_.LookupNGramNoBackoff(miss, 2, &history, &found), 0.0f);
  EXPECT_EQ(found, 0);
  EXPECT_EQ(history, 3u);
  EXPECT_EQ(reader_.LookupNGram(three, 3, nullptr, &found), 0.0f);
  EXPECT_EQ(found, 0);
  EXPECT_FLOAT_EQ(reader_.LookupNGram(hit + 1, 1, &history, &found),
                  CostOfBigramCode(40));
  EXPECT_EQ(history, 4u);

  // A whole sentence through the interface's history route, which passes
  // one variable as both the history and the new history.
  EXPECT_FLOAT_EQ(reader_.LookupSequence(hit, 2, true, true),
                  CostOfBigramCode(51 + 51) + CostOfBigramCode(51) +
                      CostOfBigramCode(40 + 51));
}

TEST_F(BigramModelReaderTest, HistoriesAreTheLastWord) {
  EXPECT_EQ(reader_.NullHistory(), 0xFFFFFFFFu);
  EXPECT_EQ(reader_.SentenceStartHistory(), 0u);
  EXPECT_TRUE(reader_.IsHistorySupported());
  uint32_t words[2] = {77, 77};
  int nwords = -1;
  EXPECT_TRUE(reader_.FindHistory(0xFFFFFFFF, words, &nwords));
  EXPECT_EQ(nwords, 0);
  EXPECT_TRUE(reader_.FindHistory(9, words, &nwords));
  EXPECT_EQ(nwords, 1);
  EXPECT_EQ(words[0], 9u);
  EXPECT_FALSE(reader_.FindHistory(10, words, &nwords));
  EXPECT_EQ(reader_.GetHistoryFromNGram(words, 0), 0xFFFFFFFFu);
  const uint32_t ngram[] = {3, 4};
  EXPECT_EQ(reader_.GetHistoryFromNGram(ngram, 2), 4u);
  EXPECT_EQ(reader_.HistoryToDebugString(3), "[3]");
  EXPECT_EQ(reader_.LMType(), "i18n_input.engine.hmm.BigramModelReader");
  EXPECT_EQ(reader_.VocSize(), 10);
  EXPECT_EQ(reader_.String2WordID("y"), 3u);
  EXPECT_EQ(reader_.WordID2String(4), "z");
  EXPECT_FALSE(reader_.IsValidWordId(10));
}

TEST_F(BigramModelReaderTest, PredictsTheBestSuccessors) {
  const uint32_t context[] = {4, 2};
  std::vector<uint32_t> next = {99};
  std::vector<float> scores;
  std::vector<int> orders;
  int count = 0;
  for (const int max_results : {0, -1, 9}) {
    reader_.LookupNGramNextWordsContinuedBackoff(
        context, 2, max_results, &count, &next, &scores, &orders);
    EXPECT_EQ(count, 4);
    EXPECT_THAT(next, ElementsAre(6, 7, 0, 4));
  }
  reader_.LookupNGramNextWordsContinuedBackoff(context, 2, 2, &count, &next,
                                               &scores, &orders);
  EXPECT_EQ(count, 2);
  EXPECT_THAT(next, ElementsAre(6, 7));
  EXPECT_THAT(scores, ElementsAre(CostOfBigramCode(20), CostOfBigramCode(20)));
  EXPECT_THAT(orders, ElementsAre(2, 2));

  // The unknown word, words beyond the tables and words without successors
  // predict nothing and leave the vectors alone.
  for (const uint32_t last : {1u, 4u, 7u}) {
    reader_.LookupNGramNextWordsContinuedBackoff(&last, 1, 0, &count, &next,
                                                 &scores, nullptr);
    EXPECT_EQ(count, 0);
    EXPECT_THAT(next, ElementsAre(6, 7));
  }
  reader_.LookupNGramNextWordsContinuedBackoff(context, 0, 0, &count, &next,
                                               &scores, nullptr);
  EXPECT_EQ(count, 0);

  std::vector<uint32_t> through_history;
  reader_.LookupNextWordsContinuedBackoff(3, 0, &count, &through_history,
                                          &scores, nullptr);
  EXPECT_THAT(through_history, ElementsAre(2));
}

// A sentence start that the tables do not hold gives the sentence end the
// default unigram code.
TEST(BigramModelReaderLoadTest, SentenceStartBeyondTheTables) {
  lm_testing::WordIdTableDescription words = BigramWords();
  words.sentence_start_id = 8;
  BigramModelReader reader;
  ASSERT_TRUE(
      reader
          .LoadFromMemoryChunk(ChunkOfBytes(lm_testing::BigramModelBytes(
                                   words, BigramFixture())),
                               "")
          .ok());
  const uint32_t end[] = {3, 9};
  EXPECT_FLOAT_EQ(reader.LookupNGram(end, 2, nullptr, nullptr),
                  CostOfBigramCode(10 + 60));
}

TEST(BigramModelReaderLoadTest, CountsThePaddedSection) {
  const std::string table = lm_testing::WordIdTableBytes(BigramWords());
  const std::string section = lm_testing::BigramDataSectionBytes(
      lm_testing::MakeBigramDataSection(BigramFixture()));
  ASSERT_EQ(section.size() % 8, 0u);
  BigramModelReader reader;
  EXPECT_THAT(reader.LoadFromMemoryChunk(ChunkOfBytes(table + section), ""),
              IsOkAndHolds(table.size() + section.size()));
  EXPECT_THAT(
      reader.LoadFromMemoryChunk(ChunkOfBytes(table + section + "abc"), ""),
      IsOkAndHolds(table.size() + section.size() + 8));
  EXPECT_EQ(reader.UnkID(), 1u);
}

TEST(BigramModelReaderLoadTest, RefusesDamagedSections) {
  const std::string table = lm_testing::WordIdTableBytes(BigramWords());
  const lm_testing::BigramDataSection sound =
      lm_testing::MakeBigramDataSection(BigramFixture());
  lm_testing::BigramDataSection wrong_magic = sound;
  wrong_magic.magic = std::string("bigram\0\0", 8);
  const std::string whole = lm_testing::BigramDataSectionBytes(sound);

  struct Case {
    std::string description;
    std::string section;
    std::string message;
    std::string logged;
  };
  const std::vector<Case> cases = {
      {"nothing after the table", "",
       "Insufficient data to load bigram num limit.",
       "chunk doesn't have enough data: 0:4"},
      {"three bytes", "abc", "Insufficient data to load bigram num limit.",
       "chunk doesn't have enough data: 3:4"},
      {"entries cut", whole.substr(0, 30),
       "Insufficient data to load offset, unigram and backoff tables.",
       "chunk doesn't have enough data: 30:36"},
      {"bigrams cut", whole.substr(0, 50),
       "Insufficient data to load w2 index and conditional prob table.",
       "chunk doesn't have enough data: 50:54"},
      {"no magic", whole.substr(0, whole.size() - 1),
       "Insufficient data to load magic number.", ""},
      {"wrong magic", lm_testing::BigramDataSectionBytes(wrong_magic),
       "Unexpected bigram model magic string.", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.description);
    absl::CaptureLogSink capture;
    BigramModelReader reader;
    EXPECT_THAT(reader.LoadFromMemoryChunk(ChunkOfBytes(table + c.section), ""),
                StatusIs(absl::StatusCode::kInternal,
                         "[BigramModelReader] " + c.message));
    if (!c.logged.empty()) EXPECT_THAT(capture.Messages(), Contains(c.logged));
  }

  BigramModelReader reader;
  EXPECT_THAT(reader.LoadFromMemoryChunk(ChunkOfBytes("short"), ""),
              StatusIs(absl::StatusCode::kInternal,
                       "[BigramModelReader] Empty chunk."));
}

class BigramModelReaderFileTest : public engine_testing::EngineTempDirTest {};

TEST_F(BigramModelReaderFileTest, LoadsAMappedFile) {
  const std::string path = WriteFile(
      "bigram", lm_testing::BigramModelBytes(BigramWords(), BigramFixture()));
  BigramModelReader reader;
  ASSERT_TRUE(reader.LoadFromFile(path, "").ok());
  const uint32_t hit[] = {2, 4};
  EXPECT_FLOAT_EQ(reader.LookupNGram(hit, 2, nullptr, nullptr), -4.0f);
  EXPECT_THAT(reader.LoadFromFile(PathOf("missing"), ""),
              StatusIs(absl::StatusCode::kInternal,
                       "[BigramModelReader] Create memory chunk from file "
                       "failed."));
}

TEST(ClassBigramModelReaderTest, ReadsATableWithClassIds) {
  lm_testing::WordIdTableDescription words = BigramWords();
  words.with_class_ids = true;
  words.first_class_id = 5;
  words.last_class_id = 8;
  ClassBigramModelReader reader;
  ASSERT_TRUE(
      reader
          .LoadFromMemoryChunk(ChunkOfBytes(lm_testing::BigramModelBytes(
                                   words, BigramFixture())),
                               "")
          .ok());
  EXPECT_EQ(reader.LMType(), "i18n_input.engine.hmm.BigramModelReader");
  EXPECT_EQ(reader.String2WordID("!!!CLSTR_-0-2"), 7u);
  const uint32_t hit[] = {2, 4};
  EXPECT_FLOAT_EQ(reader.LookupNGram(hit, 2, nullptr, nullptr), -4.0f);
}

}  // namespace
}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input
