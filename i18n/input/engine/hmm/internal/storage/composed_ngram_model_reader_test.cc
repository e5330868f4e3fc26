#include "i18n/input/engine/hmm/internal/storage/composed_ngram_model_reader.h"

#include <cstdint>
#include <string>
#include <vector>

#include "absl/status/status.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "i18n/input/engine/hmm/internal/storage/bigram_model_reader.h"
#include "i18n/input/engine/hmm/internal/storage/data_model_testing.h"
#include "i18n/input/engine/hmm/internal/storage/language_model_testing.h"
#include "i18n/input/engine/hmm/internal/storage/language_model_utils.h"
#include "i18n/input/engine/hmm/internal/storage/quantizer.h"
#include "i18n/input/engine/hmm/internal/storage/simple_array.h"
#include "i18n/input/engine/lib/internal/model_bytes_testing.h"
#include "util/task/status_matchers.h"

namespace i18n_input {
namespace engine {
namespace hmm {
namespace {

using ::i18n_input::engine::engine_testing::ChunkOfBytes;
namespace lm_testing = ::i18n_input::engine::hmm::language_model_testing;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::util::testing::IsOkAndHolds;
using ::util::testing::StatusIs;

constexpr uint32_t kClassToken = 7;

lm_testing::WordIdTableDescription ComposedWords(
    std::vector<std::pair<std::string, uint32_t>> words) {
  lm_testing::WordIdTableDescription table;
  table.max_term_id = 2600;
  table.sentence_start_id = 0;
  table.sentence_end_id = 1;
  table.unknown_word_id = 2;
  table.none_word_id = 2601;
  table.unknown_not_in_test_vocabulary_id = 2602;
  table.words = std::move(words);
  return table;
}

// Words 5 and 6 and the class token 7; after 5 come 6 and the class.
std::string PrimaryBigram() {
  lm_testing::BigramModelDescription model;
  model.entry_count = 8;
  model.unigram_codes = {{5, 20}, {6, 25}, {7, 35}};
  model.backoff_codes = {{5, 10}};
  model.bigram_codes = {{{5, 6}, 40}, {{5, kClassToken}, 30}};
  return lm_testing::BigramModelBytes(ComposedWords({{"five", 5}}), model);
}

// An ancillary bigram model; it knows "name" as `first_word` and scores
// (5, first_word + 500) and (first_word + 500, 5).
std::string AncillaryBigram(uint32_t first_word, uint8_t code) {
  lm_testing::BigramModelDescription model;
  model.entry_count = first_word + 501;
  model.default_unigram_code = 90;
  model.default_backoff_code = 5;
  model.bigram_codes = {{{5, static_cast<uint16_t>(first_word + 500)}, code},
                        {{first_word + 500, 5}, code + 10}};
  return lm_testing::BigramModelBytes(ComposedWords({{"name", first_word}}),
                                      model);
}

std::string NamedBigram(const std::string& model) {
  return data_model_testing::WithNameHeader("BigramModel", model);
}

class ComposedNGramModelReaderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    lm_testing::ComposedModelDescription model;
    model.primary = PrimaryBigram();
    model.ancillary = {
        {NamedBigram(AncillaryBigram(1000, 50)), 1000, 1999, kClassToken},
        {NamedBigram(AncillaryBigram(1500, 70)), 1500, 2500, 8}};
    ASSERT_TRUE(reader_
                    .LoadFromMemoryChunk(
                        ChunkOfBytes(lm_testing::ComposedModelBytes(model)), "")
                    .ok());
    ASSERT_TRUE(
        primary_.LoadFromMemoryChunk(ChunkOfBytes(PrimaryBigram()), "").ok());
  }

  float Score(LanguageModelReaderBase& model, std::vector<uint32_t> words) {
    return model.LookupNGram(words.data(), static_cast<int>(words.size()),
                             nullptr, nullptr);
  }

  ComposedNGramModelReader reader_;
  BigramModelReader primary_;
};

TEST_F(ComposedNGramModelReaderTest, ScoresByTheModelThatOwnsTheWords) {
  ComposedNGramModelReader& reader = reader_;
  // The first ancillary model alone, as the composed reader holds it.
  BigramModelReader ancillary;
  ASSERT_TRUE(
      ancillary.LoadFromMemoryChunk(ChunkOfBytes(AncillaryBigram(1000, 50)), "")
          .ok());

  EXPECT_FLOAT_EQ(Score(reader, {5, 1500}), Score(primary_, {5, kClassToken}) +
                                                Score(ancillary, {5, 1500}));
  EXPECT_NE(Score(reader, {5, 1500}), Score(primary_, {5, kClassToken}));
  EXPECT_FLOAT_EQ(Score(reader, {1500, 5}), Score(ancillary, {1500, 5}));
  EXPECT_FLOAT_EQ(Score(reader, {5, 6}), Score(primary_, {5, 6}));
  // 1600 lies in both ranges: the first model owns it.
  EXPECT_EQ(reader.GetAncillaryModelId(1600), 0);
  EXPECT_EQ(reader.GetAncillaryModelId(2100), 1);
  EXPECT_EQ(reader.GetAncillaryModelId(6), -1);
  EXPECT_FLOAT_EQ(Score(reader, {5, 1600}), Score(primary_, {5, kClassToken}) +
                                                Score(ancillary, {5, 1600}));
  // Special ids and words: the primary model's, else an ancillary one's.
  EXPECT_EQ(reader.UnkID(), 2u);
  EXPECT_EQ(reader.StringPiece2WordID("five"), 5u);
  EXPECT_EQ(reader.StringPiece2WordID("name"), 1000u);
  EXPECT_EQ(reader.StringPiece2WordID("nothing"), 2u);
  EXPECT_EQ(reader.WordID2String(1000), "name");
  EXPECT_FALSE(reader.IsHistorySupported());
  EXPECT_EQ(reader.SentenceStartHistory(), 0u);
}

TEST_F(ComposedNGramModelReaderTest, NextWordsLeaveOutClassTokens) {
  const uint32_t context[] = {5};
  int count = -1;
  std::vector<uint32_t> next;
  std::vector<float> scores;
  reader_.LookupNGramNextWordsContinuedBackoff(context, 1, 10, &count, &next,
                                               &scores, nullptr);
  EXPECT_EQ(count, 1);
  EXPECT_THAT(next, ElementsAre(6u));
  EXPECT_THAT(scores, ElementsAre(Score(primary_, {5, 6})));

  // A context word of an ancillary model asks that model.
  const uint32_t ancillary_context[] = {5, 1500};
  reader_.LookupNGramNextWordsContinuedBackoff(ancillary_context, 2, 10, &count,
                                               &next, &scores, nullptr);
  EXPECT_EQ(count, 1);
  EXPECT_THAT(next, ElementsAre(5u));
}

// Histories pack the last StoredMaxOrder() - 1 words in slots of the
// parameters' width.
TEST(ComposedNGramModelLookupTest, KeepsTheWordsThePrimaryOrderUses) {
  lm_testing::LoudsNgramModelDescription trigrams;
  trigrams.words = lm_testing::SmallWordIdTable();
  trigrams.ngram_codes = {{{1, 2, 3}, 20}, {{2, 3, 4}, 30}};
  const lm_testing::LoudsNgramModelImage image =
      lm_testing::MakeLoudsNgramModelImage(trigrams);
  lm_testing::ComposedModelDescription model;
  model.primary = data_model_testing::WithNameHeader(
      "Louds16NgramModel",
      lm_testing::LoudsNgramModelBytes<SimpleArray<uint16_t>>(image));
  proto::ComposedNGramModelParams params;
  params.mutable_common_params()->set_word_id_bits(10);
  ComposedNGramModelReader reader(params);
  ASSERT_TRUE(reader
                  .LoadFromMemoryChunk(
                      ChunkOfBytes(lm_testing::ComposedModelBytes(model)), "")
                  .ok());
  ASSERT_EQ(reader.StoredMaxOrder(), 3);
  EXPECT_TRUE(reader.IsHistorySupported());
  const uint32_t context[] = {1, 2};
  uint64_t history = 0;
  EXPECT_FLOAT_EQ(
      reader.Lookup(language_model_utils::EncodeToHistory(context, 10), 3,
                    &history, nullptr),
      -Quantizer().Decode(20));
  const uint32_t kept[] = {2, 3};
  EXPECT_EQ(history, language_model_utils::EncodeToHistory(kept, 10));
  EXPECT_FLOAT_EQ(reader.Lookup(history, 4, nullptr, nullptr),
                  -Quantizer().Decode(30));
  // A word id too large for a 10-bit slot has no history: the next lookup
  // backs off.
  for (const uint32_t large : {1023u, 0xFFFFFFFFu}) {
    history = 7;
    reader.Lookup(language_model_utils::EncodeToHistory(context, 10), large,
                  &history, nullptr);
    EXPECT_EQ(history, 0u) << large;
  }
  // Defaults give no slot width; slots of 0 or 64 bits hold nothing, and
  // a lookup then keeps no history.
  EXPECT_FALSE(ComposedNGramModelReader().IsHistorySupported());
  for (const int bits : {0, 64, -1}) {
    params.mutable_common_params()->set_word_id_bits(bits);
    ComposedNGramModelReader odd(params);
    ASSERT_TRUE(odd.LoadFromMemoryChunk(
                       ChunkOfBytes(lm_testing::ComposedModelBytes(model)), "")
                    .ok());
    EXPECT_FALSE(odd.IsHistorySupported()) << bits;
    history = 7;
    odd.Lookup(12345, 3, &history, nullptr);
    EXPECT_EQ(history, 0u) << bits;
  }
}

TEST(ComposedNGramModelLoadTest, RefusesChunksItCannotHold) {
  ComposedNGramModelReader reader;
  EXPECT_THAT(reader.LoadFromMemoryChunk(ChunkOfBytes(""), ""),
              StatusIs(absl::StatusCode::kInternal,
                       "[ComposedNGramModelReader] Empty chunk."));
  EXPECT_THAT(
      reader.LoadFromMemoryChunk(ChunkOfBytes(std::string(12, '\0')), ""),
      StatusIs(absl::StatusCode::kInternal,
               "[ComposedNGramModelReader] Chunk size is not aligned by 8 "
               "bytes."));
  // Two ancillary models claimed, table of one: 8 bytes short.
  lm_testing::ComposedModelDescription model;
  model.primary = PrimaryBigram();
  std::string bytes = lm_testing::ComposedModelBytes(model);
  bytes[0] = 2;
  EXPECT_THAT(
      reader.LoadFromMemoryChunk(ChunkOfBytes(bytes.substr(0, 16)), ""),
      StatusIs(absl::StatusCode::kInternal,
               HasSubstr("[ComposedNGramModelReader] Chunk is shorter")));
  // A count of 2^32 - 1 does not wrap the table size.
  bytes.replace(0, 4, std::string(4, '\xFF'));
  EXPECT_THAT(
      reader.LoadFromMemoryChunk(ChunkOfBytes(bytes), ""),
      StatusIs(absl::StatusCode::kInternal,
               HasSubstr("[ComposedNGramModelReader] Chunk is shorter")));
  // A primary model outside the chunk falls back to an empty bigram model.
  model.primary.clear();
  EXPECT_THAT(reader.LoadFromMemoryChunk(
                  ChunkOfBytes(lm_testing::ComposedModelBytes(model)), ""),
              StatusIs(absl::StatusCode::kInternal,
                       "[BigramModelReader] Empty chunk."));
  EXPECT_THAT(reader.LoadFromFile("/nonexistent", ""),
              StatusIs(absl::StatusCode::kUnimplemented));
}

// A composed model whose header names itself nests only so deep.
TEST(ComposedNGramModelLoadTest, RefusesModelsNestedWithoutEnd) {
  lm_testing::ComposedModelDescription model;
  model.primary = PrimaryBigram();
  std::string bytes = lm_testing::ComposedModelBytes(model);
  for (int depth = 0; depth < 8; ++depth) {
    model.primary =
        data_model_testing::WithNameHeader("ComposedNGramModelReader", bytes);
    bytes = lm_testing::ComposedModelBytes(model);
  }
  ComposedNGramModelReader reader;
  // The deepest readers are refused; their headers then fall back to a
  // bigram reader over the header's bytes, which is no bigram model.
  EXPECT_FALSE(reader.LoadFromMemoryChunk(ChunkOfBytes(bytes), "").ok());
}

}  // namespace
}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input
