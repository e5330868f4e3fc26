#include "i18n/input/engine/hmm/internal/storage/class_ngram_model_reader.h"

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "absl/log/capture_sink.h"
#include "absl/log/globals.h"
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
using ::testing::ElementsAre;
using ::util::testing::IsOkAndHolds;
using ::util::testing::StatusIs;

float CostOfClassCode(int code) { return -code * 20.0f / 255.0f; }

// The internal model's words: sentence start 0, end 1, unknown 2, "p" 3,
// "q" 4, "r" 5, class tokens 6 to 9.
lm_testing::WordIdTableDescription ClassModelWords() {
  lm_testing::WordIdTableDescription words;
  words.max_term_id = 9;
  words.sentence_start_id = 0;
  words.sentence_end_id = 1;
  words.unknown_word_id = 2;
  words.none_word_id = 10;
  words.unknown_not_in_test_vocabulary_id = 11;
  words.with_class_ids = true;
  words.first_class_id = 6;
  words.last_class_id = 9;
  words.words = {{"p", 3}, {"q", 4}, {"r", 5}};
  return words;
}

std::string ClassBigramFixtureBytes(
    const std::map<std::pair<uint32_t, uint16_t>, uint8_t>& more_bigrams = {}) {
  lm_testing::BigramModelDescription bigrams;
  bigrams.entry_count = 10;
  bigrams.unigram_codes = {{3, 51}, {4, 40}, {5, 30}};
  bigrams.backoff_codes = {{4, 51}, {5, 10}};
  bigrams.bigram_codes = {
      {{3, 4}, 20},                 // a word bigram
      {{3, 8}, 51},                 // class tokens after "p"
      {{3, 9}, 102}, {{5, 7}, 51},  // "r" then the class of "q"
      {{5, 9}, 51},                 // "r" then the class of the unknown word
  };
  bigrams.bigram_codes.insert(more_bigrams.begin(), more_bigrams.end());
  return lm_testing::BigramModelBytes(ClassModelWords(), bigrams);
}

// Words 0 to 5 in classes 6, 6, 9, 6, 7, 8 with in-class codes 0, 0, 0,
// 51, 51, 10.
lm_testing::ClassNGramModelDescription ClassNGramFixture() {
  lm_testing::ClassNGramModelDescription model;
  model.first_class_id = 6;
  model.class_num = 4;
  model.class_offsets = {0, 0, -3, 0, -1, -2};
  model.in_class_codes = {0, 0, 0, 51, 51, 10};
  model.internal_model = ClassBigramFixtureBytes();
  return model;
}

class ClassNGramModelReaderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string bytes =
        lm_testing::ClassNGramModelBytes(ClassNGramFixture());
    ASSERT_THAT(reader_.LoadFromMemoryChunk(ChunkOfBytes(bytes), ""),
                IsOkAndHolds(bytes.size()));
  }

  ClassNGramModelReader reader_;
};

TEST_F(ClassNGramModelReaderTest, WordThenClassThenBackoff) {
  constexpr uint32_t kClass3Code51 = (1u << 23) | (3u << 8) | 51u;
  struct Case {
    std::vector<uint32_t> words;
    float score;
    int found;
  };
  const Case cases[] = {
      {{3, 4}, CostOfClassCode(20), 2},                    // word bigram
      {{5, 4}, -8.0f, 2},                                  // class 51 + 51
      {{5, 2}, CostOfClassCode(51) - 20.0f, 2},            // unknown word
      {{3, kClass3Code51}, CostOfClassCode(102 + 51), 2},  // class-coded
      {{3, 1u << 22}, CostOfClassCode(255 + 255), 1},      // no class bits
      {{4, 3}, CostOfClassCode(51 + 51), 1},               // backoff
      {{3, 7}, CostOfClassCode(255 + 255), 1},             // beyond the map
      {{0, 5, 4}, -8.0f, 2},                               // last two words
      {{4}, CostOfClassCode(40), 1},
      {{}, 0.0f, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(LMBase::NGramToDebugString(c.words.data(),
                                            static_cast<int>(c.words.size())));
    int found = -1;
    EXPECT_FLOAT_EQ(
        reader_.LookupNGram(c.words.data(), static_cast<int>(c.words.size()),
                            nullptr, &found),
        c.score);
    EXPECT_EQ(found, c.found);
  }
  EXPECT_FLOAT_EQ(CostOfClassCode(102 + 51), -12.0f);
}

TEST_F(ClassNGramModelReaderTest, NextWordsDropClassTokensAndAppend) {
  std::vector<uint32_t> next = {77};
  std::vector<float> scores = {-1.0f};
  std::vector<int> orders = {5};
  int count = -1;
  const uint32_t context[] = {3};
  reader_.LookupNGramNextWordsContinuedBackoff(context, 1, 0, &count, &next,
                                               &scores, &orders);
  EXPECT_EQ(count, 1);
  EXPECT_THAT(next, ElementsAre(77, 4));
  EXPECT_THAT(scores, ElementsAre(-1.0f, CostOfClassCode(20)));
  EXPECT_THAT(orders, ElementsAre(5, 2));

  next.clear();
  reader_.LookupNGramNextWordsContinuedBackoff(context, 1, 0, nullptr, &next,
                                               nullptr, nullptr);
  EXPECT_THAT(next, ElementsAre(4));
  const uint32_t class_token[] = {8};
  reader_.LookupNGramNextWordsContinuedBackoff(class_token, 1, 0, &count, &next,
                                               nullptr, nullptr);
  EXPECT_EQ(count, 0);
  EXPECT_THAT(next, ElementsAre(4));
}

TEST_F(ClassNGramModelReaderTest, ForwardsToTheInternalModel) {
  EXPECT_EQ(reader_.LMType(), "i18n_input.engine.hmm.ClassNgramModelReader");
  EXPECT_EQ(reader_.VocSize(), 10);
  EXPECT_EQ(reader_.MaxTermID(), 9u);
  EXPECT_EQ(reader_.UnkID(), 2u);
  EXPECT_EQ(reader_.SentenceEndID(), 1u);
  EXPECT_EQ(reader_.NullHistory(), 0xFFFFFFFFu);
  EXPECT_EQ(reader_.SentenceStartHistory(), 0u);
  EXPECT_EQ(reader_.StoredMaxOrder(), 2);
  EXPECT_TRUE(reader_.has_lookup_nextwords());
  EXPECT_FALSE(reader_.IsHistorySupported());
  EXPECT_FALSE(reader_.IsValidWordId(10));
  EXPECT_EQ(reader_.String2WordID("q"), 4u);
  EXPECT_EQ(reader_.WordID2String(5), "r");
  // The history route: the internal model's history, this model's scores.
  EXPECT_FLOAT_EQ(reader_.Lookup(5, 4, nullptr, nullptr), -8.0f);
  uint32_t class_id = 0;
  float score = 0.0f;
  reader_.DecodeClassID((1u << 23) | (2u << 8) | 51u, &class_id, &score);
  EXPECT_EQ(class_id, 8u);
  EXPECT_FLOAT_EQ(score, -4.0f);
  EXPECT_EQ(reader_.GetWordClassId(4), 7u);
  EXPECT_THAT(reader_.LoadFromFile("/nonexistent", ""),
              StatusIs(absl::StatusCode::kUnimplemented,
                       "[ClassNGramModelReader] LoadFromFile not "
                       "implemented."));
}

// A word the map does not cover has no class: its score must not come from
// bytes after the map (here they would make class 6 of it, which "p"
// precedes).
TEST(ClassNGramModelReaderLoadTest, WordsBeyondTheMapBackOff) {
  lm_testing::ClassNGramModelDescription model = ClassNGramFixture();
  model.class_offsets.pop_back();
  model.in_class_codes.pop_back();
  model.internal_model = ClassBigramFixtureBytes({{{3, 6}, 51}});
  ClassNGramModelReader reader;
  ASSERT_TRUE(reader
                  .LoadFromMemoryChunk(
                      ChunkOfBytes(lm_testing::ClassNGramModelBytes(model)), "")
                  .ok());
  const uint32_t words[] = {3, 5};
  EXPECT_FLOAT_EQ(reader.LookupNGram(words, 2, nullptr, nullptr),
                  CostOfClassCode(255 + 30));
}

TEST(ClassNGramModelReaderLoadTest, LogsTheMapAtVerbosityOne) {
  lm_testing::ClassNGramModelDescription model = ClassNGramFixture();
  model.class_offsets.pop_back();
  model.in_class_codes.pop_back();
  const int previous = absl::SetVLogLevel("class_ngram_model_reader", 1);
  absl::CaptureLogSink capture;
  ClassNGramModelReader reader;
  const absl::StatusOr<size_t> loaded = reader.LoadFromMemoryChunk(
      ChunkOfBytes(lm_testing::ClassNGramModelBytes(model)), "");
  absl::SetVLogLevel("class_ngram_model_reader", previous);
  EXPECT_TRUE(loaded.ok()) << loaded.status();
  EXPECT_THAT(
      capture.Messages(),
      ElementsAre("max_term_id = 4, first_class_id_ = 6, class_num_ = 4",
                  "bytes read = 32"));
}

TEST(ClassNGramModelReaderLoadTest, RefusesDamagedModels) {
  lm_testing::ClassNGramModelDescription class_name = ClassNGramFixture();
  class_name.internal_model_type = "ClassBigramModelReader";
  lm_testing::ClassNGramModelDescription no_internal = ClassNGramFixture();
  no_internal.internal_model.clear();
  const std::string sound =
      lm_testing::ClassNGramModelBytes(ClassNGramFixture());
  struct Case {
    std::string description;
    std::string bytes;
    std::string message;
  };
  const std::vector<Case> cases = {
      {"no metadata", "ab",
       "[ClassNGramModelReader] Can't read meta data string."},
      {"metadata that does not parse", std::string("\2\0\0\0\xFF\xFF\0\0", 8),
       "[ClassNGramModelReader] Can't parse meta data."},
      {"map cut inside its header", sound.substr(0, 24 + 8),
       "[ClassNGramModelReader] Load word to class map failed."},
      {"map cut inside its arrays", sound.substr(0, 24 + 12 + 17),
       "[ClassNGramModelReader] Load word to class map failed."},
      {"class name for the internal model",
       lm_testing::ClassNGramModelBytes(class_name),
       "[ClassNGramModelReader] Incorrect internal model type."},
      {"no internal model", lm_testing::ClassNGramModelBytes(no_internal),
       "[BigramModelReader] Empty chunk."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.description);
    ClassNGramModelReader reader;
    EXPECT_THAT(reader.LoadFromMemoryChunk(ChunkOfBytes(c.bytes), ""),
                StatusIs(absl::StatusCode::kInternal, c.message));
  }
}

}  // namespace
}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input
