#include "nlp/corvin/nlp/languages.h"

#include "gtest/gtest.h"
#include "i18n/languages/internal/languages.h"

namespace corvin_nlp {
namespace {

using i18n::languages::Language;
namespace lang = i18n::languages;

struct LookupCase {
  const char* text;
  bool found;
  int language;
};

TEST(CorvinLanguagesTest, LanguageFromCode) {
  const LookupCase kCases[] = {
      {"iw", true, 6},      {"IW", true, 6},      {"he", false, 26},
      {"no", true, 10},     {"nor", true, 10},    {"nb", false, 26},
      {"zh", true, 16},     {"chi", true, 16},    {"zh-CN", false, 26},
      {"zh-TW", true, 69},  {"ZH-tw", true, 69},  {"zh_TW", false, 26},
      {"pt-BR", true, 82},  {"sit-NP", true, 109}, {"sr-ME", true, 160},
      {"ut", true, 25},     {"un", true, 26},     {"und", false, 26},
      {"lif", false, 26},   {"mul", false, 26},   {"fil", false, 26},
      {"EN", true, 0},      {"eng", true, 0},     {" en", false, 26},
      {"", false, 26},
  };
  for (const LookupCase& c : kCases) {
    Language l = lang::ENGLISH;
    EXPECT_EQ(Languages::LanguageFromCode(c.text, &l), c.found) << c.text;
    EXPECT_EQ(l, c.language) << c.text;
  }
}

TEST(CorvinLanguagesTest, LanguageFromName) {
  const LookupCase kCases[] = {
      {"chinese_t", true, 69},     {"CHINESE_T", true, 69},
      {"ChineseT", true, 69},      {"JAPANESE", true, 8},
      {"japanese", true, 8},       {"English", true, 0},
      {"unknown", true, 26},       {"HATIAN_CREOLE", false, 26},
      {"QUECHAU", false, 26},      {"UNKNOWN_LANGUAGE", false, 26},
  };
  for (const LookupCase& c : kCases) {
    Language l = lang::ENGLISH;
    EXPECT_EQ(Languages::LanguageFromName(c.text, &l), c.found) << c.text;
    EXPECT_EQ(l, c.language) << c.text;
  }
  Language l;
  EXPECT_TRUE(Languages::LanguageFromCodeOrName("German", &l));
  EXPECT_EQ(l, lang::GERMAN);
  EXPECT_FALSE(Languages::LanguageFromCodeOrName("he", &l));
  EXPECT_EQ(l, lang::UNKNOWN_LANGUAGE);
}

TEST(CorvinLanguagesTest, MapsHoldTheDocumentedKeys) {
  EXPECT_EQ(Languages::GetCodeToLang().size(), 334u);
  EXPECT_EQ(Languages::GetNameToLang().size(), 184u);
}

TEST(CorvinLanguagesTest, NamesAndCodesAgreeWithGlobalTable) {
  for (int i = 0; i < Languages::kNumEntries; ++i) {
    const auto l = static_cast<Language>(i);
    EXPECT_EQ(Languages::LanguageCode(l), ::LanguageCode(l)) << i;
    EXPECT_EQ(Languages::LanguageName(l), ::LanguageName(l)) << i;
  }
  EXPECT_EQ(Languages::LanguageCode(lang::CHEROKEE), "chr");
  EXPECT_EQ(Languages::LanguageCode(lang::CHINESE_T), "zh-TW");
  EXPECT_EQ(Languages::LanguageName(lang::CHINESE), "Chinese");
}

TEST(CorvinLanguagesDeathTest, OutOfRangeValueStops) {
  const auto invalid = static_cast<Language>(lang::NUM_LANGUAGES);
  EXPECT_DEATH(Languages::LanguageName(invalid), "l < kNumEntries");
  EXPECT_DEATH(Languages::LanguageCode(invalid), "l < kNumEntries");
  EXPECT_DEATH(Languages::LanguageName(static_cast<Language>(-1)), "l >= 0");
}

}  // namespace
}  // namespace corvin_nlp
