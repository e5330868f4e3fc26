#include "i18n/input/engine/hmm/internal/storage/louds_ngram_model_reader.h"

#include <cstdint>
#include <string>
#include <vector>

#include "absl/status/status.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "i18n/input/engine/hmm/internal/storage/hunspell_ko_testing.h"
#include "i18n/input/engine/hmm/internal/storage/language_model_testing.h"
#include "i18n/input/engine/hmm/internal/storage/quantizer.h"
#include "i18n/input/engine/lib/internal/model_bytes_testing.h"
#include "util/task/status_matchers.h"

namespace i18n_input {
namespace engine {
namespace hmm {
namespace {

using ::i18n_input::engine::engine_testing::ChunkOfBytes;
namespace lm_testing = ::i18n_input::engine::hmm::language_model_testing;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::util::testing::IsOkAndHolds;
using ::util::testing::StatusIs;

float Deq(int code) { return Quantizer().Decode(code); }

class LoudsNgramModelReaderTest : public ::testing::Test {
 protected:
  void Load(const lm_testing::LoudsNgramModelDescription& model) {
    image_ = lm_testing::MakeLoudsNgramModelImage(model);
    const std::string bytes =
        lm_testing::LoudsNgramModelBytes<SimpleArray<uint16_t>>(image_);
    ASSERT_THAT(reader_.LoadFromMemoryChunk(ChunkOfBytes(bytes), ""),
                IsOkAndHolds(bytes.size()));
  }
  void SetUp() override { Load(lm_testing::SmallLoudsNgramModel()); }

  uint64_t Node(std::vector<uint32_t> ngram) { return image_.nodes.at(ngram); }

  lm_testing::LoudsNgramModelImage image_;
  Louds16NgramModelReader reader_;
};

TEST_F(LoudsNgramModelReaderTest, ScoresWordsAfterHistories) {
  struct Case {
    const char* what;
    uint64_t history;
    uint32_t word;
    float score;
    uint64_t next_history;
  };
  const Case cases[] = {
      {"unigram", 0, 4, -Deq(45), 4 + 1},
      {"beyond the vocabulary", 0, 7, -50.0f, 0},
      {"beyond, after backing off", Node({0, 3}), 7, -Deq(13) - Deq(7) - 50.0f,
       0},
      {"bigram", Node({3}), 5, -Deq(50), Node({3, 5})},
      {"missed trigram backs off", Node({0, 3}), 5, -Deq(13) - Deq(50),
       Node({3, 5})},
      {"missed bigram backs off twice", Node({0, 3}), 6,
       -Deq(13) - Deq(7) - Deq(65), 6 + 1},
      // A trigram node serves as a history only through its table entry.
      {"trigram", Node({0, 3}), 4, -Deq(20), Node({3, 4})},
      // Nodes of the maximum order carry no backoff weight.
      {"from a trigram node", Node({0, 3, 4}), 5, -Deq(25), Node({4, 5})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    uint64_t history = 99;
    EXPECT_FLOAT_EQ(reader_.Lookup(c.history, c.word, &history, nullptr),
                    c.score);
    EXPECT_EQ(history, c.next_history);
  }
  EXPECT_EQ(reader_.SentenceStartHistory(), 1u);
  EXPECT_EQ(reader_.StoredMaxOrder(), 3);
  EXPECT_EQ(reader_.UsedMaxOrder(), 3);
  EXPECT_EQ(reader_.VocSize(), 7);
  EXPECT_EQ(reader_.LMType(), "Louds16NgramModel");
  EXPECT_FALSE(reader_.IsValidWordId(6));
  EXPECT_TRUE(reader_.IsValidWordId(5));
  EXPECT_EQ(reader_.StringPiece2WordID("b"), 4u);
  EXPECT_EQ(reader_.WordID2String(5), "c");
}

TEST_F(LoudsNgramModelReaderTest, ScoresNGramsOfTheirLastWords) {
  const std::vector<uint32_t> trigram = {0, 3, 4};
  const std::vector<uint32_t> longer = {6, 5, 0, 3, 4};
  uint64_t history = 0;
  EXPECT_FLOAT_EQ(reader_.LookupNGram(trigram.data(), 3, &history, nullptr),
                  -Deq(20));
  EXPECT_EQ(history, Node({3, 4}));
  EXPECT_FLOAT_EQ(reader_.LookupNGram(longer.data(), 5, nullptr, nullptr),
                  -Deq(20));
  // Backoff weights met on the way to the history do not count.
  const std::vector<uint32_t> unseen_context = {0, 4, 5};
  EXPECT_FLOAT_EQ(
      reader_.LookupNGram(unseen_context.data(), 3, nullptr, nullptr),
      -Deq(60));
}

TEST_F(LoudsNgramModelReaderTest, AppliesTheUnkPenaltyWhenAsked) {
  EXPECT_FLOAT_EQ(reader_.Lookup(0, 2, nullptr, nullptr), -Deq(25));
  lm_testing::LoudsNgramModelDescription model =
      lm_testing::SmallLoudsNgramModel();
  model.apply_unk_penalty = true;
  Load(model);
  EXPECT_FLOAT_EQ(reader_.Lookup(0, 2, nullptr, nullptr), -Deq(25) - 14.0f);
  EXPECT_FLOAT_EQ(reader_.Lookup(0, 3, nullptr, nullptr), -Deq(35));
  model.with_unk_penalty = true;
  model.unk_penalty = -3.0f;
  Load(model);
  EXPECT_FLOAT_EQ(reader_.Lookup(0, 2, nullptr, nullptr), -Deq(25) - 3.0f);
}

TEST_F(LoudsNgramModelReaderTest, ListsNextWordsUnderTheLongestContext) {
  struct Case {
    const char* what;
    std::vector<uint32_t> context;
    int max_results;
    std::vector<uint32_t> words;
    std::vector<float> scores;
  };
  const Case cases[] = {
      {"trigram then bigram history",
       {0, 3},
       5,
       {4, 5},
       {-Deq(20), -Deq(13) - Deq(50)}},
      {"only the best", {0, 3}, 1, {4}, {-Deq(20)}},
      // 5 follows (3, 4) and (4): listed once.
      {"no repeats", {3, 4}, 5, {5}, {-Deq(25)}},
      {"longer than the order",
       {6, 0, 3},
       5,
       {4, 5},
       {-Deq(20), -Deq(13) - Deq(50)}},
      {"no results asked", {0, 3}, 0, {}, {}},
      {"outside the vocabulary", {9}, 5, {}, {}},
      {"null history", {}, 5, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    int count = -1;
    std::vector<uint32_t> next = {77};
    std::vector<float> scores = {7.0f};
    reader_.LookupNGramNextWordsContinuedBackoff(
        c.context.data(), static_cast<int>(c.context.size()), c.max_results,
        &count, &next, &scores, nullptr);
    EXPECT_EQ(count, static_cast<int>(c.words.size()));
    EXPECT_EQ(next, c.words);
    ASSERT_EQ(scores.size(), c.scores.size());
    for (size_t i = 0; i < scores.size(); ++i) {
      EXPECT_FLOAT_EQ(scores[i], c.scores[i]);
    }
  }
}

absl::StatusOr<size_t> LoadCompact(
    const lm_testing::LoudsNgramModelDescription& model,
    CompactLoudsNgramModelReader* reader) {
  return reader->LoadFromMemoryChunk(
      ChunkOfBytes(lm_testing::LoudsNgramModelBytes<FlatVector<32>>(
          lm_testing::MakeLoudsNgramModelImage(model))),
      "");
}

TEST(LoudsNgramModelLoadTest, ModelWithoutSpecialIds) {
  lm_testing::LoudsNgramModelDescription model;
  model.words = lm_testing::WordIdTableDescription();
  CompactLoudsNgramModelReader reader;
  ASSERT_TRUE(LoadCompact(model, &reader).ok());
  EXPECT_EQ(reader.SentenceStartID(), 0xFFFFFFFFu);
  EXPECT_EQ(reader.MaxTermID(), 0xFFFFFFFFu);
  EXPECT_EQ(reader.SentenceStartHistory(), 0u);
  EXPECT_FLOAT_EQ(reader.Lookup(0, 1, nullptr, nullptr), -50.0f);
  EXPECT_THAT(reader.LoadFromFile("/nonexistent/model", ""),
              StatusIs(absl::StatusCode::kInternal,
                       "[LoudsNgramModelReader] Create memory chunk failed."));
}

// Tables that do not cover the ids lookups reach are refused by the part
// that falls short (read outside the chunk under the address sanitizer).
TEST(LoudsNgramModelLoadTest, RefusesTablesShorterThanTheTrie) {
  const lm_testing::LoudsNgramModelImage sound =
      lm_testing::MakeLoudsNgramModelImage(lm_testing::SmallLoudsNgramModel());
  struct Case {
    const char* what;
    lm_testing::LoudsNgramModelImage image;
    std::string message;
  };
  std::vector<Case> cases;
  cases.push_back({"score codes", sound, "Failed to read ngram score chunk."});
  cases.back().image.ngram_codes.pop_back();
  cases.push_back(
      {"backoff codes", sound, "Failed to read backoff score chunk."});
  cases.back().image.backoff_codes.pop_back();
  cases.push_back({"negative last history node", sound,
                   "Failed to read backoff score chunk."});
  cases.back().image.metadata.set_last_history_node_id(-1);
  cases.push_back(
      {"backoff node table", sound, "Failed to read backoff node table."});
  cases.back().image.backoff_nodes.pop_back();
  cases.push_back({"last history node past the nodes", sound,
                   "Failed to read louds trie."});
  cases.back().image.metadata.set_last_history_node_id(
      static_cast<int>(sound.ngram_codes.size()));
  cases.back().image.backoff_codes.resize(sound.ngram_codes.size() + 1);
  cases.push_back({"vocabulary beyond the root's children", sound,
                   "Failed to read louds trie."});
  cases.back().image.words.max_term_id = 7;
  cases.back().image.words.none_word_id = 8;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Louds16NgramModelReader reader;
    EXPECT_THAT(reader.LoadFromMemoryChunk(
                    ChunkOfBytes(
                        lm_testing::LoudsNgramModelBytes<SimpleArray<uint16_t>>(
                            c.image)),
                    ""),
                StatusIs(absl::StatusCode::kInternal,
                         "[LoudsNgramModelReader] " + c.message));
  }
  // A chunk that ends inside the backoff node table.
  const std::string bytes =
      lm_testing::LoudsNgramModelBytes<SimpleArray<uint16_t>>(sound);
  const size_t table_end =
      bytes.size() -
      lm_testing::WordIdTableBytes(lm_testing::SmallWordIdTable()).size();
  Louds16NgramModelReader reader;
  EXPECT_THAT(
      reader.LoadFromMemoryChunk(ChunkOfBytes(bytes.substr(0, table_end - 4)),
                                 ""),
      StatusIs(absl::StatusCode::kInternal,
               "[LoudsNgramModelReader] Failed to read backoff node table."));
}

// A backoff entry that does not lead to a shorter history leads to the root.
TEST(LoudsNgramModelLoadTest, ServesBackoffLoopsAsTheRoot) {
  lm_testing::LoudsNgramModelImage image =
      lm_testing::MakeLoudsNgramModelImage(lm_testing::SmallLoudsNgramModel());
  const uint32_t bigram = image.nodes.at({0, 3});
  image.backoff_nodes[bigram] = bigram;
  image.backoff_nodes[image.nodes.at({3})] = bigram;
  Louds16NgramModelReader reader;
  ASSERT_TRUE(
      reader
          .LoadFromMemoryChunk(
              ChunkOfBytes(
                  lm_testing::LoudsNgramModelBytes<SimpleArray<uint16_t>>(
                      image)),
              "")
          .ok());
  EXPECT_FLOAT_EQ(reader.Lookup(bigram, 6, nullptr, nullptr),
                  -Deq(13) - Deq(65));
  const uint32_t context[] = {0, 3};
  int count = 0;
  std::vector<uint32_t> next;
  std::vector<float> scores;
  reader.LookupNGramNextWordsContinuedBackoff(context, 2, 10, &count, &next,
                                              &scores, nullptr);
  EXPECT_THAT(next, ElementsAre(4u));
}

// Real data: a vocabulary beyond 16-bit labels.
TEST(LoudsNgramModelLoadTest, HunspellKoVocabularyInTheCompactKind) {
  const auto words = hunspell_ko_testing::ReadHunspellKoWords();
  ASSERT_TRUE(words.ok()) << words.status();
  ASSERT_GT(words->size(), 70000u);
  lm_testing::LoudsNgramModelDescription model;
  // The max term id names no word: special ids name none.
  model.words.max_term_id = static_cast<uint32_t>(words->size() + 3);
  model.words.sentence_start_id = 0;
  model.words.sentence_end_id = 1;
  model.words.unknown_word_id = 2;
  model.words.none_word_id = model.words.max_term_id + 1;
  model.words.unknown_not_in_test_vocabulary_id = model.words.max_term_id + 2;
  for (size_t i = 0; i < words->size(); ++i) {
    model.words.words.emplace_back((*words)[i].composed,
                                   static_cast<uint32_t>(i + 3));
  }
  const uint32_t high = 65536 + 1000;
  const uint32_t last = model.words.max_term_id;
  model.ngram_codes[{high}] = 80;
  model.ngram_codes[{high, last}] = 12;
  model.ngram_codes[{3, high}] = 17;
  CompactLoudsNgramModelReader reader;
  ASSERT_TRUE(LoadCompact(model, &reader).ok());
  EXPECT_EQ(reader.LMType(), "CompactLoudsNgramModel");
  EXPECT_EQ(reader.StringPiece2WordID((*words)[high - 3].composed), high);
  uint64_t history = 0;
  EXPECT_FLOAT_EQ(reader.Lookup(0, high, &history, nullptr), -Deq(80));
  EXPECT_EQ(history, high + 1);
  EXPECT_FLOAT_EQ(reader.Lookup(history, last, nullptr, nullptr), -Deq(12));
  const std::vector<uint32_t> bigram = {3, high};
  EXPECT_FLOAT_EQ(reader.LookupNGram(bigram.data(), 2, nullptr, nullptr),
                  -Deq(17));
}

}  // namespace
}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input
