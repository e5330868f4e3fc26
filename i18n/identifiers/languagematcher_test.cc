#include "i18n/identifiers/languagematcher.h"

#include <string>
#include <vector>

#include "absl/log/capture_sink.h"
#include "absl/log/globals.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "i18n/identifiers/languagecode_testing.h"
#include "i18n/identifiers/languagecodeconverter.h"

namespace i18n_identifiers {
namespace {

using ::testing::Contains;
using ::testing::Optional;

LanguagePriorityList List(const char* text) {
  LanguagePriorityList list;
  list.AddLangListString(text);
  return list;
}

TEST(LanguageMatcherTest, BestMatchForOneLanguage) {
  const LanguageMatcher matcher(List("und, en, fr"));
  const struct {
    const char* desired;
    const char* match;
    int index;
  } kCases[] = {
      {"en-GB", "en", 1}, {"en", "en", 1},  {"fr-CA", "fr", 2},
      {"und", "und", 0},  {"ja", "und", -1}, {"x-bork", "und", -1},
  };
  for (const auto& c : kCases) {
    EXPECT_THAT(matcher.GetBestMatchForLang(Code(c.desired)),
                Optional(Code(c.match)))
        << c.desired;
    EXPECT_EQ(matcher.GetBestSupportedIndexForLang(Code(c.desired)), c.index)
        << c.desired;
  }
}

TEST(LanguageMatcherTest, SupportedLanguagesFollowWeights) {
  // Equal weights keep their order; the heavier "de" moves ahead of both.
  LanguageMatcher::Builder builder;
  builder.SetSupportedLanguagesFromPriorityList(
      List("fr;q=0.5, it;q=0.5, de"));
  EXPECT_EQ(builder.ToDebugString(),
            "LanguageMatcher::Builder(supported=[de, fr, it])");
  const LanguageMatcher matcher(builder);
  EXPECT_EQ(matcher.GetBestSupportedIndexForLang(Code("it-CH")), 2);
  // The first supported language is the default.
  EXPECT_THAT(matcher.GetBestMatchForLang(Code("ja")), Optional(Code("de")));
}

TEST(LanguageMatcherTest, DefaultLanguage) {
  LanguageMatcher::Builder builder;
  builder.SetSupportedLanguagesFromPriorityList(List("en, fr"));
  EXPECT_EQ(builder.ToDebugString(),
            "LanguageMatcher::Builder(supported=[en, fr])");

  LanguageMatcher::Builder with_default = builder;
  with_default.SetDefaultLanguage(Code("fr")).SetOnlyTwoWay(true);
  EXPECT_EQ(with_default.ToDebugString(),
            "LanguageMatcher::Builder(supported=[en, fr] default=fr "
            "only-two-way)");
  EXPECT_THAT(LanguageMatcher(with_default).GetBestMatchForLang(Code("ja")),
              Optional(Code("fr")));

  LanguageMatcher::Builder without_default = builder;
  without_default.SetNoDefaultLanguage();
  const LanguageMatcher matcher(without_default);
  EXPECT_EQ(matcher.GetBestMatchForLang(Code("ja")), absl::nullopt);
  EXPECT_THAT(matcher.GetBestMatchForLang(Code("en-AU")),
              Optional(Code("en")));
}

TEST(LanguageMatcherTest, BestMatchForWeightedLists) {
  const LanguageMatcher matcher(List("und, en, fr, de"));
  // The heavier language is asked first, whatever the list order.
  EXPECT_THAT(matcher.GetBestMatchForLangListString("fr;q=0.5, de"),
              Optional(Code("de")));
  EXPECT_THAT(matcher.GetBestMatchForLangListString("ja, fr-CA"),
              Optional(Code("fr")));
  EXPECT_THAT(matcher.GetBestMatchForLangListString("ja, ko"),
              Optional(Code("und")));
  EXPECT_THAT(matcher.GetBestMatchForLangPriorityList(List("")),
              Optional(Code("und")));
}

TEST(LanguageMatcherTest, OptionsReachIcu) {
  // With a maximum distance of en-US to en-GB, no other language matches.
  LanguageMatcher::Builder builder;
  builder.SetSupportedLanguagesFromPriorityList(List("en, es"))
      .SetNoDefaultLanguage()
      .SetMaxDistance(Code("en-US"), Code("en-GB"));
  const LanguageMatcher strict(builder);
  EXPECT_THAT(strict.GetBestMatchForLang(Code("en-AU")), Optional(Code("en")));
  EXPECT_EQ(strict.GetBestMatchForLang(Code("ca")), absl::nullopt);

  // Favouring the script, traditional Chinese finds Cantonese in the same
  // script rather than nothing.
  LanguageMatcher::Builder script;
  script.SetSupportedLanguagesFromPriorityList(List("zh-Hans, yue-Hant"))
      .SetNoDefaultLanguage();
  EXPECT_EQ(LanguageMatcher(script).GetBestMatchForLang(Code("zh-Hant")),
            absl::nullopt);
  script.SetFavorScript(true);
  EXPECT_THAT(LanguageMatcher(script).GetBestMatchForLang(Code("zh-Hant")),
              Optional(Code("yue-Hant")));
}

TEST(LanguageMatcherTest, MatchAndScore) {
  const LanguageMatcher matcher(List("en, fr"));
  EXPECT_TRUE(matcher.IsMatch(Code("en-GB"), Code("en")));
  EXPECT_FALSE(matcher.IsMatch(Code("ja"), Code("en")));
  EXPECT_DOUBLE_EQ(LanguageMatcher::Match(Code("en"), Code("en")), 1.0);
  const double near = LanguageMatcher::Match(Code("en-GB"), Code("en-US"));
  const double far = LanguageMatcher::Match(Code("ja"), Code("en"));
  EXPECT_GT(near, far);
  EXPECT_GT(near, 0.0);
  EXPECT_LT(near, 1.0);
}

TEST(LanguageMatcherTest, MovedMatcherKeepsWorking) {
  LanguageMatcher moved(List("en, fr"));
  LanguageMatcher matcher = std::move(moved);
  EXPECT_THAT(matcher.GetBestMatchForLang(Code("fr-BE")),
              Optional(Code("fr")));
}

TEST(LanguageMatcherTest, LogsAtVerbosityOne) {
  const int previous =
      absl::SetVLogLevel("i18n/identifiers/languagematcher", 1);
  absl::CaptureLogSink capture;
  const LanguageMatcher matcher(List("en, fr"));
  matcher.GetBestMatchForLang(Code("fr-CA"));
  matcher.GetBestSupportedIndexForLang(Code("ja"));
  absl::SetVLogLevel("i18n/identifiers/languagematcher", previous);
  const std::vector<std::string> messages = capture.Messages();
  EXPECT_THAT(messages,
              Contains("LanguageMatcher(LanguageMatcher::Builder("
                       "supported=[en, fr]))"));
  EXPECT_THAT(messages, Contains("GetBestMatchForLang(fr-CA) = fr"));
  EXPECT_THAT(messages, Contains("GetBestSupportedIndexForLang(ja) = -1"));
}

}  // namespace
}  // namespace i18n_identifiers
