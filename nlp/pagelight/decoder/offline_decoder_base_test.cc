#include "nlp/pagelight/decoder/offline_decoder_base.h"

#include <string>
#include <vector>

#include "absl/log/capture_sink.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "nlp/preproc/internal/extended_preprocessor.h"

namespace {

using ::testing::ElementsAre;
using ::testing::FloatEq;
using ::testing::HasSubstr;
using translating::offline::DecodeOut;
namespace L = i18n::languages;

TEST(OfflineDecoderBaseTest, PostprocessLeavesTheUnknownLanguageAlone) {
  const std::string text = " a  b\tc \xFF";
  EXPECT_EQ(OfflineDecoderBase::Postprocess(L::UNKNOWN_LANGUAGE, "", text),
            text);
  EXPECT_EQ(OfflineDecoderBase::Postprocess(L::UNKNOWN_LANGUAGE, "X", ""), "");
}

TEST(OfflineDecoderBaseTest, PostprocessReadsTheSourceSentence) {
  // The Latin family takes the capital of the source's first word.
  EXPECT_EQ(OfflineDecoderBase::Postprocess(L::ENGLISH, "Hund", "dog"), "Dog");
  EXPECT_EQ(OfflineDecoderBase::Postprocess(L::ENGLISH, "hund", "dog"), "dog");
}

TEST(OfflineDecoderBaseTest, UndoWPMSegmentJoinsPieces) {
  EXPECT_EQ(OfflineDecoderBase::UndoWPMSegment("\u2581ab c \u2581d"), "abc d");
  EXPECT_EQ(OfflineDecoderBase::UndoWPMSegment(
                std::vector<std::string>{"\u2581x", "y", "\u2581z"}),
            "xy z");
}

TEST(OfflineDecoderBaseTest, UndoWPMSegmentWithAlignMapsTheMatrix) {
  DecodeOut pieces;
  pieces.tokens = {"\u2581x", "y"};
  // Three piece rows and an end-token row that must not be read.
  pieces.align_prob = {{0.1f, 0.2f}, {0.3f, 0.4f}, {0.5f, 0.6f}, {9, 9}};
  std::vector<std::string> source_words;
  DecodeOut words;
  ASSERT_TRUE(OfflineDecoderBase::UndoWPMSegmentWithAlign(
                  {"\u2581a", "b", "\u2581c"}, pieces, &source_words, &words)
                  .ok());
  EXPECT_THAT(source_words, ElementsAre("ab", "c"));
  EXPECT_THAT(words.tokens, ElementsAre("xy"));
  ASSERT_EQ(words.align_prob.size(), 2u);
  EXPECT_THAT(words.align_prob[0], ElementsAre(FloatEq((0.1f + 0.2f + 0.3f + 0.4f) / 2)));
  EXPECT_THAT(words.align_prob[1], ElementsAre(FloatEq((0.5f + 0.6f) / 2)));
}

TEST(OfflineDecoderBaseTest, UndoWPMSegmentWithAlignEmptySides) {
  DecodeOut no_target;
  no_target.align_prob = {{}, {}};
  std::vector<std::string> source_words;
  DecodeOut words;
  ASSERT_TRUE(OfflineDecoderBase::UndoWPMSegmentWithAlign(
                  {"\u2581a"}, no_target, &source_words, &words)
                  .ok());
  EXPECT_THAT(words.align_prob, ElementsAre(ElementsAre()));

  DecodeOut target;
  target.tokens = {"\u2581x"};
  ASSERT_TRUE(
      OfflineDecoderBase::UndoWPMSegmentWithAlign({}, target, &source_words,
                                                  &words)
          .ok());
  EXPECT_TRUE(source_words.empty());
  EXPECT_TRUE(words.align_prob.empty());
}

TEST(OfflineDecoderBaseTest, MalformedDecoderOutputIsReported) {
  std::vector<std::string> source_words;
  DecodeOut words;
  DecodeOut short_matrix;
  short_matrix.tokens = {"\u2581x"};
  short_matrix.align_prob = {{1}};
  const absl::Status status = OfflineDecoderBase::UndoWPMSegmentWithAlign(
      {"\u2581a", "\u2581b"}, short_matrix, &source_words, &words);
  EXPECT_EQ(status.code(), absl::StatusCode::kInternal);
  EXPECT_THAT(std::string(status.message()),
              HasSubstr("source_before.size() <= "
                        "target_before.align_prob.size()"));

  DecodeOut short_row;
  short_row.tokens = {"\u2581x", "\u2581y"};
  short_row.align_prob = {{1}};
  EXPECT_EQ(OfflineDecoderBase::UndoWPMSegmentWithAlign(
                {"\u2581a"}, short_row, &source_words, &words)
                .code(),
            absl::StatusCode::kInternal);
}

TEST(OfflineDecoderBaseTest, PreprocessRunsTheTodo) {
  nlp::ExtendedPreprocessor preprocessor("PreprocUpp2/upp", "", "", "", false);
  EXPECT_EQ(OfflineDecoderBase::Preprocess(&preprocessor, L::ENGLISH, "upp",
                                           "Hello, world!"),
            "Hello , world !");
}

TEST(OfflineDecoderBaseTest, RefusedPreprocessingReturnsTheTextAndGoesOn) {
  nlp::ExtendedPreprocessor preprocessor("PreprocUpp2/upp", "", "", "", false);
  absl::CaptureLogSink capture;
  EXPECT_EQ(OfflineDecoderBase::Preprocess(&preprocessor, L::ENGLISH,
                                           "no_such_step", "Hello, world!"),
            "Hello, world!");
  bool logged = false;
  for (const absl::CaptureLogSink::Line& line : capture.Lines()) {
    if (line.severity == absl::LogSeverity::kError &&
        line.message.find("no_such_step") != std::string::npos) {
      logged = true;
    }
  }
  EXPECT_TRUE(logged);
}

TEST(OfflineDecoderBaseDeathTest, NullPreprocessorIsAProgrammingError) {
  EXPECT_DEATH(
      OfflineDecoderBase::Preprocess(nullptr, L::ENGLISH, "upp", "text"),
      "preprocessor");
}

}  // namespace
