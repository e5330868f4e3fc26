#include "i18n/identifiers/languagecodes.h"

#include <thread>
#include <vector>

#include "gtest/gtest.h"
#include "i18n/identifiers/languagecodeconverter.h"

namespace i18n_identifiers {
namespace language_code {
namespace {

TEST(LanguageCodesTest, Values) {
  const struct {
    const LanguageCode& (*accessor)();
    const char* text;
  } kCases[] = {
      {AFRIKAANS, "af"},      {HEBREW, "iw"},
      {NORWEGIAN, "no"},      {FILIPINO, "fil"},
      {MONTENEGRIN, "sr-ME"}, {CANTONESE, "yue"},
      {CHINA, "zh-Hans-CN"},  {CHINA_CHINESE, "zh-CN"},
      {CHINESE, "zh"},        {SPANISH_LATIN_AMERICAN, "es-419"},
      {NO_LANGUAGE, "zxx"},   {TAIWAN_CHINESE_TRADITIONAL, "zh-Hant-TW"},
      {UK, "en-GB"},          {ZULU, "zu"},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(c.accessor().ToString(), c.text);
    // Exactly what the converter makes of the text.
    EXPECT_EQ(c.accessor(), LanguageCodeConverter::GetSingleton()->FromOther(
                                c.accessor().ToString()));
  }
  EXPECT_EQ(CHINA().written_language(), CHINESE_SIMPLIFIED());
  EXPECT_NE(NO_LANGUAGE(), UNDEFINED());
}

TEST(LanguageCodesTest, SharedTagsAreEqualButSeparateObjects) {
  const std::vector<std::vector<const LanguageCode*>> groups = {
      {&BRITISH_ENGLISH(), &ENGLISH_GB(), &UK()},
      {&ENGLISH_US(), &US()},
      {&CANADA(), &ENGLISH_CANADA()},
      {&CANADA_FRENCH(), &FRENCH_CANADA()},
      {&FRANCE(), &FRENCH_FRANCE()},
      {&GERMANY(), &GERMAN_GERMANY()},
      {&ITALIAN_ITALY(), &ITALY()},
      {&JAPAN(), &JAPANESE_JAPAN()},
      {&KOREA(), &KOREAN_KOREA()},
      {&CHINA(), &CHINA_CHINESE_SIMPLIFIED()},
  };
  for (const auto& group : groups) {
    for (size_t i = 1; i < group.size(); ++i) {
      EXPECT_EQ(*group[i], *group[0]) << group[0]->ToString();
      EXPECT_NE(group[i], group[0]) << group[0]->ToString();
    }
  }
  EXPECT_EQ(&UK(), &UK());
}

TEST(LanguageCodesTest, RootAndUndefinedAreTheBuiltInObjects) {
  EXPECT_EQ(&ROOT(), &LanguageCode::ROOT());
  EXPECT_EQ(&UNDEFINED(), &LanguageCode::UNDEFINED());
  EXPECT_EQ(UNDEFINED().ToString(), "und");
}

TEST(LanguageCodesTest, ConcurrentFirstCallsBuildOneObject) {
  constexpr int kThreads = 8;
  std::vector<const LanguageCode*> seen(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&seen, t] { seen[t] = &MAURITIAN_CREOLE(); });
  }
  for (std::thread& thread : threads) thread.join();
  for (int t = 0; t < kThreads; ++t) EXPECT_EQ(seen[t], seen[0]);
  EXPECT_EQ(seen[0]->ToString(), "mfe");
}

}  // namespace
}  // namespace language_code
}  // namespace i18n_identifiers
