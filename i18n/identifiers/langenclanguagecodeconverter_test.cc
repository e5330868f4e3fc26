#include "i18n/identifiers/langenclanguagecodeconverter.h"

#include <string>

#include "absl/strings/str_cat.h"
#include "absl/synchronization/mutex.h"
#include "gtest/gtest.h"
#include "i18n/identifiers/languagecode_testing.h"
#include "i18n/identifiers/canonicalregionconverter.h"
#include "i18n/identifiers/languagecodeconverter.h"

namespace i18n_identifiers {

class LanguageEnumLanguageCodeConverterPeer {
 public:
  static size_t MapSize() {
    const auto* converter = LanguageEnumLanguageCodeConverter::GetSingleton();
    absl::ReaderMutexLock lock(&converter->mutex_);
    return converter->to_other_.size();
  }
  static size_t CacheLimit() {
    return LanguageEnumLanguageCodeConverter::GetSingleton()->cache_limit_;
  }
};

namespace {

using namespace i18n::languages;  // NOLINT

const LanguageEnumLanguageCodeConverter& EnumConverter() {
  return *LanguageEnumLanguageCodeConverter::GetSingleton();
}

TEST(LanguageEnumLanguageCodeConverterTest, EveryValueHasOneCode) {
  for (int i = 0; i < NUM_LANGUAGES; ++i) {
    const Language language = static_cast<Language>(i);
    const LanguageCode& code = EnumConverter().FromOther(language);
    EXPECT_EQ(code == LanguageCode::UNDEFINED(), language == UNKNOWN_LANGUAGE)
        << i;
  }
  EXPECT_EQ(LanguageEnumLanguageCodeConverterPeer::CacheLimit(), 384u);
}

TEST(LanguageEnumLanguageCodeConverterTest, ToOther) {
  const struct {
    LanguageCode code;
    Language language;
  } kCases[] = {
      {Code("iw"), HEBREW},          {Code("he"), HEBREW},
      {Distinct("he"), HEBREW},      {Code("in"), INDONESIAN},
      {Distinct("in"), INDONESIAN},  {Distinct("jw"), JAVANESE},
      {Code("jv"), JAVANESE},        {Distinct("ji"), YIDDISH},
      {Code("yi"), YIDDISH},         {Distinct("tl"), TAGALOG},
      {Code("fil"), TAGALOG},        {Distinct("nb"), NORWEGIAN},
      {Code("no"), NORWEGIAN},       {Code("ckb"), KURDISH},
      {Code("kmr"), KURDISH},        {Code("sd-IN"), SINDHI},
      {Code("pt-BR"), PORTUGUESE_B}, {Code("pt"), PORTUGUESE_B},
      {Code("pt-PT"), PORTUGUESE_P}, {Code("ro"), ROMANIAN},
      {Distinct("mo"), MOLDAVIAN},   {Distinct("tw"), TWI},
      {Code("zh-Hant"), CHINESE_T},  {Code("sh"), SERBO_CROATIAN},
      {Code("bh"), BIHARI},          {Code("mul"), TG_UNKNOWN_LANGUAGE},
      {Code("und"), UNKNOWN_LANGUAGE}, {Code("en-GB"), UNKNOWN_LANGUAGE},
      {Code("zh-TW"), UNKNOWN_LANGUAGE},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(EnumConverter().ToOther(c.code), c.language) << c.code;
  }
}

TEST(LanguageEnumLanguageCodeConverterTest, FromOther) {
  const struct {
    Language language;
    const char* code;
  } kCases[] = {
      {HEBREW, "iw"},      {PORTUGUESE, "pt-PT"},   {PORTUGUESE_P, "pt-PT"},
      {PORTUGUESE_B, "pt"}, {TWI, "tw"},            {MOLDAVIAN, "ro"},
      {CHINESE_T, "zh-Hant"}, {BIHARI, "bho"},      {SERBO_CROATIAN, "sr-Latn"},
      {TAGALOG, "fil"},    {MONTENEGRIN, "sr-ME"},  {LIMBU, "sit-NP"},
      {UNKNOWN_LANGUAGE, "und"}, {TG_UNKNOWN_LANGUAGE, "mul"},
      {NUM_LANGUAGES, "und"}, {static_cast<Language>(-1), "und"},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(EnumConverter().FromOther(c.language).ToString(), c.code)
        << c.language;
  }
}

TEST(LanguageEnumLanguageCodeConverterTest, Statuses) {
  EXPECT_EQ(EnumConverter().GetStatusFromOther(NUM_LANGUAGES), ILL_FORMED);
  EXPECT_EQ(EnumConverter().GetStatusFromOther(ENGLISH), VALID);
  EXPECT_EQ(EnumConverter().GetStatusFromOther(MOLDAVIAN), VALID);
  EXPECT_EQ(EnumConverter().GetStatus(Code("en")), VALID);
  EXPECT_EQ(EnumConverter().GetStatus(Distinct("he")), DEPRECATED);
  EXPECT_EQ(EnumConverter().GetStatus(Code("en-GB")), UNKNOWN);
  // "und" is in the tables' sense unknown, but its status is the parser's.
  EXPECT_EQ(EnumConverter().GetStatus(Code("und")),
            LanguageCodeConverter::GetSingleton()->GetStatus(Code("und")));
  EXPECT_EQ(EnumConverter().GetUnknown(), LanguageCode::UNDEFINED());
}

TEST(LanguageEnumLanguageCodeConverterTest, ToOtherBestMatch) {
  const struct {
    LanguageCode code;
    Language language;
  } kCases[] = {
      {Code("en"), ENGLISH},           {Code("en-GB"), ENGLISH},
      {Code("fr-CA"), FRENCH},         {Code("zh-TW"), CHINESE_T},
      {Code("zh-Hans-CN"), CHINESE},   {Code("ro-MD"), ROMANIAN},
      {Code("ro-Latn"), ROMANIAN},     {Distinct("mo"), MOLDAVIAN},
      {Distinct("mo-MD"), MOLDAVIAN},  {Code("ja-JP"), JAPANESE},
      {Code("x-bork"), UNKNOWN_LANGUAGE}, {Code("und"), UNKNOWN_LANGUAGE},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(EnumConverter().ToOtherBestMatch(c.code), c.language) << c.code;
  }
  // Remembered best matches are not exact answers.
  EXPECT_EQ(EnumConverter().ToOther(Code("en-GB")), UNKNOWN_LANGUAGE);
  // A Romanian code in another script is left to the matcher.
  EXPECT_NE(EnumConverter().ToOtherBestMatch(Code("ro-Cyrl")), MOLDAVIAN);
}

TEST(LanguageEnumLanguageCodeConverterTest, RememberedMatchesAreBounded) {
  const size_t limit = LanguageEnumLanguageCodeConverterPeer::CacheLimit();
  RegionCode::Iterator regions;
  const CanonicalRegionConverter* region_converter =
      CanonicalRegionConverter::GetSingleton();
  int asked = 0;
  for (RegionCode region = regions.Next(); region != RegionCode();
       region = regions.Next()) {
    for (const char* language : {"en", "fr", "de"}) {
      const LanguageCode code = Code(
          absl::StrCat(language, "-", region_converter->ToOther(region))
              .c_str());
      EnumConverter().ToOtherBestMatch(code);
      ++asked;
    }
  }
  ASSERT_GT(asked, 2 * 192);
  EXPECT_EQ(LanguageEnumLanguageCodeConverterPeer::MapSize(), limit);
  // New codes are still answered once the map is full.
  EXPECT_EQ(EnumConverter().ToOtherBestMatch(Code("es-AR")), SPANISH);
  EXPECT_EQ(EnumConverter().ToOtherBestMatch(Code("it-CH")), ITALIAN);
  EXPECT_EQ(LanguageEnumLanguageCodeConverterPeer::MapSize(), limit);
}

TEST(LanguageEnumLanguageCodeConverterTest, TavexFunctions) {
  const struct {
    LanguageCode code;
    Language language;
  } kEnums[] = {
      {Code("pt"), PORTUGUESE},      {Code("pt-Latn"), PORTUGUESE},
      {Code("pt-BR"), PORTUGUESE_B}, {Code("pt-PT"), PORTUGUESE_P},
      {Code("pt-ZZ"), PORTUGUESE},   {Code("en-US"), ENGLISH},
  };
  for (const auto& c : kEnums) {
    EXPECT_EQ(TavexEnumFromLanguageCode(c.code), c.language) << c.code;
  }
  // Other Portuguese regions are the matcher's.
  EXPECT_EQ(TavexEnumFromLanguageCode(Code("pt-AO")),
            EnumConverter().ToOtherBestMatch(Code("pt-AO")));
  EXPECT_EQ(TavexLanguageCodeFromEnum(PORTUGUESE).ToString(), "pt");
  EXPECT_EQ(TavexLanguageCodeFromEnum(CHINESE).ToString(), "zh-CN");
  EXPECT_EQ(TavexLanguageCodeFromEnum(CHINESE_T).ToString(), "zh-TW");
  EXPECT_EQ(TavexLanguageCodeFromEnum(PORTUGUESE_B).ToString(), "pt-BR");
  EXPECT_EQ(TavexLanguageCodeFromEnum(GERMAN).ToString(), "de");
}

TEST(LanguageEnumLanguageCodeConverterTest, HackEnumFromLangIdLanguageCode) {
  EXPECT_EQ(HackEnumFromLangIdLanguageCode(Code("ru")), RUSSIAN);
  EXPECT_EQ(HackEnumFromLangIdLanguageCode(Code("x-bork")), UNKNOWN_LANGUAGE);
  // Whether the matcher or the fixed pairs decide, these are the languages.
  EXPECT_EQ(HackEnumFromLangIdLanguageCode(Code("ru-Latn")), RUSSIAN);
  EXPECT_EQ(HackEnumFromLangIdLanguageCode(Code("el-Latn")), GREEK);
  EXPECT_EQ(HackEnumFromLangIdLanguageCode(Code("pa-Arab")), PUNJABI);
}

}  // namespace
}  // namespace i18n_identifiers
