#include "nlp/pagelight/decoder/offline_decoder_base.h"

#include <string>
#include <vector>

#include "absl/log/capture_sink.h"
#include "absl/strings/str_split.h"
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

TEST(OfflineDecoderBaseTest, PreprocessWithSourceKeepsWhereTokensCameFrom) {
  nlp::ExtendedPreprocessor preprocessor("PreprocUpp2/upp", "", "", "", false);
  const std::string text = "Hello \u2014 (world)\u2026 C++";
  const OfflineDecoderBase::SourceTokens source =
      OfflineDecoderBase::PreprocessWithSource(&preprocessor, L::ENGLISH,
                                               "upp", text);
  const std::vector<std::string> words = absl::StrSplit(
      OfflineDecoderBase::Preprocess(&preprocessor, L::ENGLISH, "upp", text),
      ' ');
  EXPECT_EQ(source.tokens, words);
  EXPECT_EQ(source.source, text);
  ASSERT_EQ(source.spans.size(), source.tokens.size());
  std::string rebuilt;
  for (size_t i = 0; i < source.spans.size(); ++i) {
    const auto [begin, end] = source.spans[i];
    const int previous_end = i == 0 ? 0 : source.spans[i - 1].second;
    rebuilt += text.substr(previous_end, begin - previous_end);
    rebuilt += text.substr(begin, end - begin);
  }
  EXPECT_EQ(rebuilt, text);

  const OfflineDecoderBase::SourceTokens refused =
      OfflineDecoderBase::PreprocessWithSource(&preprocessor, L::ENGLISH,
                                               "no_such_step", "a  b");
  EXPECT_THAT(refused.tokens, ElementsAre("a", "b"));
  EXPECT_TRUE(refused.spans.empty());
}

TEST(OfflineDecoderBaseTest, SentencesPreprocessedInTheSameSegmentsComeOutAsAlone) {
  nlp::ExtendedPreprocessor preprocessor("PreprocUpp2/upp", "", "", "", false);
  std::vector<nlp::Segment> segments;
  // Longer texts, several segments and a refused call before shorter ones:
  // nothing of an earlier text may stay behind.
  for (const auto& [todo, text] : std::vector<std::pair<std::string, std::string>>{
           {"upp", "One (two), three\u2026 four five six."},
           {"upp", "a\tb\tc"},
           {"no_such_step", "x  y"},
           {"upp", "Hello \u2014 (world)"},
           {"upp", "Hi!"},
           {"upp", ""}}) {
    const OfflineDecoderBase::SourceTokens alone =
        OfflineDecoderBase::PreprocessWithSource(&preprocessor, L::ENGLISH, todo, text);
    const OfflineDecoderBase::SourceTokens reused = OfflineDecoderBase::PreprocessWithSource(
        &preprocessor, L::ENGLISH, todo, text, &segments);
    EXPECT_EQ(reused.tokens, alone.tokens) << text;
    EXPECT_EQ(reused.source, alone.source) << text;
    EXPECT_EQ(reused.spans, alone.spans) << text;
  }
}

TEST(OfflineDecoderBaseTest, PostprocessPiecesKeepsWhatWasWritten) {
  using Piece = OfflineDecoderBase::TranslationPiece;
  auto target = [](const char* text) { return Piece{text, {}, {}}; };
  // A target word that meets written source text.
  auto beside = [](const char* text, const char* gap) {
    return Piece{text, {}, gap};
  };
  auto written = [](const char* text, const char* source, const char* gap) {
    return Piece{text, source, gap};
  };
  struct Case {
    L::Language language;
    const char* source;
    std::vector<Piece> pieces;
    const char* translation;
  } cases[] = {
      {L::ENGLISH, "Hund!!!", {target("dog"), written("!!!", "!!!", "")},
       "Dog!!!"},
      // Without its source text the post-processor would make "-" of "--".
      {L::ENGLISH, "Hund \u2014 Katze",
       {target("dog"), written("--", "\u2014", " "), beside("cat", " ")},
       "Dog \u2014 cat"},
      {L::ENGLISH, "Hund ( klein )",
       {target("dog"), written("(", "(", " "), beside("small", " "),
        written(")", ")", " ")},
       "Dog ( small )"},
      {L::GERMAN, "house\t\u20AC5",
       {target("Haus"), written("\u20AC", "\u20AC", "\t"),
        written("5", "5", "")},
       "Haus\t\u20AC5"},
      // Target words keep the language's spacing.
      {L::ENGLISH, "der Hund , sagt er",
       {target("the"), target("dog"), target(","), target("says"),
        target("he")},
       "the dog, says he"},
      {L::UNKNOWN_LANGUAGE, "a \u2014b",
       {target("a"), written("--", "\u2014", " "), written("b", "b", "")},
       "a \u2014b"},
      {L::ENGLISH, "", {}, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(
        OfflineDecoderBase::PostprocessPieces(c.language, c.source, c.pieces),
        c.translation)
        << c.source;
  }
}

TEST(OfflineDecoderBaseDeathTest, NullPreprocessorIsAProgrammingError) {
  EXPECT_DEATH(
      OfflineDecoderBase::Preprocess(nullptr, L::ENGLISH, "upp", "text"),
      "preprocessor");
}

}  // namespace
