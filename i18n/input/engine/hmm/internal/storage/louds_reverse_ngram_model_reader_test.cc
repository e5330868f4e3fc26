#include "i18n/input/engine/hmm/internal/storage/louds_reverse_ngram_model_reader.h"

#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "absl/status/status.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"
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
using ::util::testing::IsOkAndHolds;
using ::util::testing::StatusIs;

float Cost(int code) { return Quantizer().Decode(code); }

class LoudsReverseNgramModelReaderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    image_ = lm_testing::MakeLoudsReverseNgramModelImage(
        lm_testing::SmallLoudsReverseNgramModel());
    const std::string bytes =
        lm_testing::LoudsReverseNgramModelBytes<SimpleArray<uint16_t>>(image_);
    ASSERT_THAT(reader_.LoadFromMemoryChunk(ChunkOfBytes(bytes), ""),
                IsOkAndHolds(bytes.size()));
  }

  // The history of a context of one or two words, oldest first.
  uint64_t History(std::vector<uint32_t> context) {
    uint64_t history = image_.nodes.at({context.back()});
    if (context.size() == 2)
      history |= uint64_t{image_.nodes.at(context)} << 32;
    return history;
  }

  lm_testing::LoudsReverseNgramModelImage image_;
  LoudsReverse16NgramModelReader reader_;
};

TEST_F(LoudsReverseNgramModelReaderTest, ScoresWithTheMatchedOrder) {
  struct Case {
    const char* what;
    uint64_t history;
    uint32_t word;
    float score;
    int order;
    uint64_t next_history;
  };
  const Case cases[] = {
      {"unigram of a context word", 0, 3, -Cost(16), 1, History({3})},
      {"unigram of no context", 0, 5, -Cost(20), 1, 0},
      {"in no run", History({0, 3}), 6 + 1, -Cost(8) - Cost(5) - 50.0f, 1, 0},
      {"unk, penalty unasked", 0, 2, -Cost(14) - 14.0f, 1, 0},
      // Order 3: the oldest word drops out of the next history.
      {"trigram", History({0, 3}), 4, -Cost(40), 3, History({3, 4})},
      {"bigram after a missed trigram", History({0, 3}), 6, -Cost(8) - Cost(36),
       2, 0},
      {"bigram", History({4}), 5, -Cost(32), 2, 0},
      {"bigram keeps both words", History({0}), 3, -Cost(34), 2,
       History({0, 3})},
      // 4 starts the run after context 0's: not found there.
      {"word of the next run", History({0}), 4, -Cost(7) - Cost(18), 1,
       History({4})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    uint64_t history = 99;
    int order = 99;
    EXPECT_FLOAT_EQ(reader_.Lookup(c.history, c.word, &history, &order),
                    c.score);
    EXPECT_EQ(order, c.order);
    EXPECT_EQ(history, c.next_history);
  }
  const std::vector<uint32_t> trigram = {0, 3, 4};
  int order = 0;
  EXPECT_FLOAT_EQ(reader_.LookupNGram(trigram.data(), 3, nullptr, &order),
                  -Cost(40));
  EXPECT_EQ(order, 3);
  EXPECT_EQ(reader_.SentenceStartHistory(), History({0}));
  EXPECT_EQ(reader_.LMType(), "LoudsReverse16NgramModel");
}

TEST_F(LoudsReverseNgramModelReaderTest, ListsNextWordsWithTheirOrders) {
  struct Case {
    const char* what;
    std::vector<uint32_t> context;
    int max_results;
    std::vector<uint32_t> words;
    std::vector<float> scores;
    std::vector<int> orders;
  };
  const Case cases[] = {
      // 4 follows (0, 3) and (3): listed once, under the longer context.
      {"two contexts",
       {0, 3},
       5,
       {4, 6},
       {-Cost(40), -Cost(8) - Cost(36)},
       {3, 2}},
      {"only the best", {0, 3}, 1, {4}, {-Cost(40)}, {3}},
      {"no results asked", {0, 3}, 0, {}, {}, {}},
      {"no context", {}, 5, {}, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    int count = -1;
    std::vector<uint32_t> next = {77};
    std::vector<float> scores = {7.0f};
    std::vector<int> orders = {7};
    reader_.LookupNGramNextWordsContinuedBackoff(
        c.context.data(), static_cast<int>(c.context.size()), c.max_results,
        &count, &next, &scores, &orders);
    EXPECT_EQ(count, static_cast<int>(c.words.size()));
    EXPECT_EQ(next, c.words);
    EXPECT_EQ(orders, c.orders);
    ASSERT_EQ(scores.size(), c.scores.size());
    for (size_t i = 0; i < scores.size(); ++i) {
      EXPECT_FLOAT_EQ(scores[i], c.scores[i]);
    }
  }
}

// The working lists are per thread: threads sharing a reader get the
// answers one thread gets.
TEST_F(LoudsReverseNgramModelReaderTest, AnswersThreadsAlike) {
  const std::vector<uint32_t> words = {0, 3, 4, 5, 6, 1, 3, 6, 2, 4};
  const auto walk = [this, &words](std::vector<float>* scores) {
    uint64_t history = reader_.SentenceStartHistory();
    for (int round = 0; round < 200; ++round) {
      for (const uint32_t word : words) {
        int order = 0;
        scores->push_back(reader_.Lookup(history, word, &history, &order) +
                          static_cast<float>(order));
      }
    }
  };
  std::vector<float> expected;
  walk(&expected);
  std::vector<std::vector<float>> results(4);
  std::vector<std::thread> threads;
  for (auto& result : results) threads.emplace_back(walk, &result);
  for (std::thread& thread : threads) thread.join();
  for (const auto& result : results) EXPECT_EQ(result, expected);
}

// Damaged models are refused by the part that is short or inconsistent
// (and read nothing outside the chunk under the address sanitizer).
TEST(LoudsReverseNgramModelLoadTest, RefusesDamagedModels) {
  const lm_testing::LoudsReverseNgramModelImage sound =
      lm_testing::MakeLoudsReverseNgramModelImage(
          lm_testing::SmallLoudsReverseNgramModel());
  struct Case {
    const char* what;
    lm_testing::LoudsReverseNgramModelImage image;
    std::string message;
  };
  std::vector<Case> cases;
  cases.push_back(
      {"empty index vector", sound, "Failed to read index number vector."});
  cases.back().image.run_lengths.clear();
  cases.push_back({"index vector shorter than the nodes", sound,
                   "Failed to read index number vector."});
  cases.back().image.run_lengths.pop_back();
  // Zero-width entries take no bytes: only the trie bounds their count.
  cases.push_back({"zero-width index vector announcing 2^32 - 1 entries",
                   sound, "Failed to read index number vector."});
  cases.back().image.run_lengths.assign(sound.run_lengths.size(), 0);
  cases.back().image.announced_run_count = 0xFFFFFFFF;
  cases.push_back({"index vector longer than the nodes", sound,
                   "Failed to read index number vector."});
  cases.back().image.run_lengths.push_back(0);
  cases.push_back({"max order 1", sound, "Parse meta data failed."});
  cases.back().image.metadata.set_max_order(1);
  cases.push_back({"last words shorter than the runs", sound,
                   "Failed to read ngram score chunk."});
  cases.back().image.last_words.pop_back();
  cases.push_back({"score chunk one byte short", sound,
                   "Failed to read ngram score chunk."});
  cases.back().image.ngram_codes.pop_back();
  cases.push_back({"backoff chunk shorter than the nodes", sound,
                   "Failed to read backoff score chunk."});
  cases.back().image.backoff_codes.pop_back();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CompactLoudsReverseNgramModelReader reader;
    EXPECT_THAT(reader.LoadFromMemoryChunk(
                    ChunkOfBytes(
                        lm_testing::LoudsReverseNgramModelBytes<FlatVector<32>>(
                            c.image)),
                    ""),
                StatusIs(absl::StatusCode::kInternal,
                         "[LoudsReverseNgramModelReader] " + c.message));
  }
}

}  // namespace
}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input
