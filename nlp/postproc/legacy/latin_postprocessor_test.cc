#include "nlp/postproc/legacy/latin_postprocessor.h"

#include <memory>
#include <vector>

#include "absl/log/capture_sink.h"
#include "absl/strings/str_split.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "nlp/postproc/legacy/arabic_postprocessor.h"
#include "nlp/postproc/legacy/okina_whitelists.h"
#include "nlp/postproc/legacy/postproc_test_util.h"
#include "nlp/preproc/internal/preproc_text.h"

namespace nlp {
namespace legacy_postproc {
namespace {

using ::testing::HasSubstr;
using namespace i18n::languages;  // NOLINT: language values

TEST(LatinPostProcessorTest, Casing) {
  const LatinPostProcessor french(FRENCH);
  const std::vector<std::string> tokens = {"bonjour", ".", "\u00E7a",
                                           "va",      "?", "merci"};
  EXPECT_EQ(Render(french, tokens, "Hello there"),
            "Bonjour. \u00C7a va? Merci");
  EXPECT_EQ(Render(french, tokens, "hello there"),
            "bonjour. \u00E7a va? merci");
  EXPECT_EQ(Render(french, tokens, "Hello", /*keep_initial_case=*/true),
            "bonjour. \u00E7a va? merci");
  EXPECT_EQ(Render(french, {"\u201C", "bonjour"}, "Hello"), "\u201CBonjour");
  EXPECT_EQ(Render(french, {"...", "bonjour", "!", "oui"}, "Hello"),
            "... bonjour! Oui");
  // The byline end is written "--", which the hyphen rule then spaces.
  PreProcText byline("fin #--# auteur");
  french.SelectiveTrueCase("Hello", false, false, &byline);
  EXPECT_EQ(byline.GetString(), "Fin -- Auteur");
  byline.Set("fin #--# auteur");
  french.SelectiveTrueCase("hello", false, false, &byline);
  EXPECT_EQ(byline.GetString(), "fin -- auteur");
  EXPECT_EQ(Render(french, {"fin", "#--#", "auteur"}, "Hello"), "Fin - Auteur");
}

// Tokens whose texts hold a space or a tab, or nothing, keep the units and
// tokens as they are: each token is cased word by word in place.
TEST(LatinPostProcessorTest, CasingKeepsUnitsAndTokens) {
  const LatinPostProcessor french(FRENCH);
  PreProcText text;
  TextUnit* first = text.AppendNewUnit();
  for (const char* word : {"bonjour  monde", "", "a\tb", ".", "#--#", "\u00E7a"}) {
    first->AppendToken(word, "raw", /*space_before=*/false,
                       /*attach_to_next_token=*/true);
  }
  text.AppendNewUnit()->AppendToken("oui\tnon");
  french.SelectiveTrueCase("Hello", false, false, &text);
  ASSERT_EQ(text.NUnits(), 2);
  std::vector<std::string> texts;
  for (int u = 0; u < text.NUnits(); ++u) {
    TextUnit* unit = text.GetUnit(u);
    for (int t = 0; t < unit->NTokens(); ++t) {
      const ::Token& token = *unit->GetToken(t);
      texts.push_back(token.text);
      // Every token as a text read back would make it.
      EXPECT_EQ(token.raw, token.text);
      EXPECT_TRUE(token.space_before);
      EXPECT_FALSE(token.attach_to_next_token);
    }
  }
  EXPECT_THAT(texts, ::testing::ElementsAre("Bonjour monde", "", "a\tb", ".",
                                            "--", "\u00C7a", "Oui\tnon"));
}

TEST(LatinPostProcessorTest, LanguageRules) {
  EXPECT_EQ(Render(LatinPostProcessor(ROMANIAN),
                   {"\u015Ftiin\u0163\u0103", "\u015E\u0162"}, "x"),
            "\u0219tiin\u021B\u0103 \u0218\u021A");
  EXPECT_EQ(Render(LatinPostProcessor(TURKISH), {"\u015Fi\u0163"}, "x"),
            "\u015Fi\u0163");
  const LatinPostProcessor english(ENGLISH);
  EXPECT_EQ(Render(english, {"did", "n't"}, "x"), "didn't");
  EXPECT_EQ(Render(english, {"Did", "N'T"}, "x"), "DidN'T");
  EXPECT_EQ(Render(english, {"go", "n't"}, "x"), "go n't");
  EXPECT_EQ(Render(LatinPostProcessor(GERMAN), {"did", "n't"}, "x"), "did n't");
}

TEST(LatinPostProcessorTest, KazakhQuotes) {
  const KazakhPostProcessor kazakh(KAZAKH);
  PreProcText text("\" a \" b \"\t\" c");
  kazakh.PostProcess(KAZAKH, "x", false, false, &text);
  std::vector<std::string> texts;
  for (int u = 0; u < text.NUnits(); ++u) {
    for (int t = 0; t < text.GetUnit(u)->NTokens(); ++t) {
      texts.push_back(text.GetUnit(u)->GetToken(t)->raw);
    }
  }
  EXPECT_THAT(texts, ::testing::ElementsAre("\u00AB", "a", "\u00BB", "b",
                                            "\u00AB", "\u00AB", "c"));
}

TEST(LatinPostProcessorTest, Danda) {
  EXPECT_EQ(Render(DandaPostProcessor(HINDI), {"\u0928\u092E", "."}, "x"),
            "\u0928\u092E\u0964");
  EXPECT_EQ(Render(DandaPostProcessor(MARATHI), {"\u0928\u092E", "."}, "x"),
            "\u0928\u092E.");
}

TEST(PolynesianPostProcessorTest, Okinas) {
  const PolynesianPostProcessor samoan(SAMOAN);
  EXPECT_EQ(samoan.NormalizeApostrophesToOkinas("'o"), "\u02BBo");
  EXPECT_EQ(samoan.NormalizeApostrophesToOkinas("'apple"), "'apple");
  EXPECT_EQ(samoan.NormalizeApostrophesToOkinas("ha'a"), "ha\u02BBa");
  EXPECT_EQ(samoan.NormalizeApostrophesToOkinas("'x"), "'x");
  EXPECT_EQ(samoan.NormalizeApostrophesToOkinas("'Ua"), "\u02BBUa");
  EXPECT_EQ(Render(samoan, {"'o", "ha'a"}, "x", true), "\u02BBo ha\u02BBa");

  const PolynesianPostProcessor hawaiian(HAWAIIAN);
  EXPECT_EQ(hawaiian.GetWhitelist().size(), 758u);
  EXPECT_EQ(hawaiian.GetWhitelist().count("\u02BBabia"), 1u);
  EXPECT_EQ(samoan.GetWhitelist().size(), 12u);
  std::vector<absl::string_view> words = absl::StrSplit(
      kHawaiianOkinaInitialWords, absl::ByAnyChar(" \n"), absl::SkipEmpty());
  EXPECT_EQ(words.size(), 758u);
  EXPECT_EQ(words.back(), "\u02BBabia");
}

TEST(PolynesianPostProcessorTest, OtherLanguageRevertsInitialOkinas) {
  absl::CaptureLogSink capture;
  const PolynesianPostProcessor english(ENGLISH);
  EXPECT_EQ(english.NormalizeApostrophesToOkinas("'o"), "'o");
  EXPECT_THAT(capture.Messages(),
              ::testing::Contains(
                  "PolynesianPostProcessor used for a language other than "
                  "Hawaiian or Samoan."));
}

TEST(ArabicPostProcessorTest, JoinMarkersAndPunctuation) {
  const ArabicPostProcessor arabic(ARABIC);
  EXPECT_EQ(Render(arabic, {"word@", "next"}), "wordnext");
  EXPECT_EQ(Render(arabic, {"a", "@next"}), "anext");
  EXPECT_EQ(Render(arabic, {"a", "@", "b"}), "a @ b");
  EXPECT_EQ(Render(arabic, {"\u0643\u064A\u0641", "?"}),
            "\u0643\u064A\u0641\u061F");
  EXPECT_EQ(Render(arabic, {"50", "%", ",", "x"}), "50\u066A\u060C x");
  std::string out;
  EXPECT_FALSE(arabic.DeNormalizeToken("abc", &out));
  EXPECT_EQ(out, "abc");
}

TEST(TitleCaseTest, MinorWords) {
  const TitleCase title_case;
  PreProcText text("the lord of the rings\tgone with");
  EXPECT_TRUE(title_case.Process(&text));
  EXPECT_EQ(text.GetRawString(), "The Lord of the Rings\nGone With");
  EXPECT_EQ(title_case.DetermineTokenClass("..."), TitleCase::kNoLetters);
  EXPECT_EQ(title_case.DetermineTokenClass("of"), TitleCase::kMinorWord);
  EXPECT_TRUE(TitleCase::IsUpperChar("A", 1));
  EXPECT_FALSE(TitleCase::IsUpperChar("a", 1));
}

// Tokens of ill-formed UTF-8 go through every step of every postprocessor
// of this family and keep their number.
TEST(PostProcessorsTest, IllFormedTokensKeepTheirCount) {
  std::vector<std::unique_ptr<BasePostProcessor>> postprocessors;
  postprocessors.push_back(std::make_unique<BasePostProcessor>(ENGLISH));
  postprocessors.push_back(std::make_unique<LatinPostProcessor>(ENGLISH));
  postprocessors.push_back(std::make_unique<LatinPostProcessor>(ROMANIAN));
  postprocessors.push_back(std::make_unique<KazakhPostProcessor>(KAZAKH));
  postprocessors.push_back(std::make_unique<DandaPostProcessor>(HINDI));
  postprocessors.push_back(std::make_unique<PolynesianPostProcessor>(SAMOAN));
  postprocessors.push_back(std::make_unique<ArabicPostProcessor>(ARABIC));
  const std::vector<std::string> tokens = {
      "\xFF", "\xE3\x81", "'",      "\xC3",         "a\xE3", "'\xFF",   "/",
      "\xD9", "\"",       "@\xFF@", "\xED\xA0\x80", "n't",   "\xF0\x9F"};
  for (const auto& postprocessor : postprocessors) {
    std::vector<std::string> copy = tokens;
    PreProcText text(&copy);
    postprocessor->PostProcess(postprocessor->GetLanguage(), "\xE3", false,
                               false, &text);
    EXPECT_EQ(text.NTokens(), static_cast<int>(tokens.size()));
    text.GetRawString();
  }
}

}  // namespace
}  // namespace legacy_postproc
}  // namespace nlp
