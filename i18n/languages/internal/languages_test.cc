#include "i18n/languages/internal/languages.h"

#include <cstring>
#include <set>
#include <string>

#include "absl/strings/ascii.h"
#include "absl/strings/str_replace.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"

namespace {

using i18n::languages::Language;
namespace lang = i18n::languages;

constexpr Language kInvalid = static_cast<Language>(lang::NUM_LANGUAGES);

struct LookupCase {
  const char* text;
  bool found;
  int language;
};

TEST(LanguageFromCodeTest, Table) {
  const LookupCase kCases[] = {
      {"zh-TW", true, 69},  {"ZH_tw", true, 69},  {"zh_tw", true, 69},
      {"ZH_cn", true, 16},  {"he", true, 6},      {"iw", true, 6},
      {"in", true, 38},     {"id", true, 38},     {"nb", true, 10},
      {"no", true, 10},     {"fil", true, 32},    {"tl", true, 32},
      {"und", true, 26},    {"mul", true, 25},    {"lif", true, 109},
      {"chr", true, 107},   {"sr-LATN", true, 92}, {"sit_np", true, 109},
      {"un", true, 26},     {"ut", true, 25},     {"war", true, 182},
      {"abcdefghi", false, 26}, {"", false, 26},  {"xyz", false, 26},
      {"en ", false, 26},   {"German", false, 26},
  };
  for (const LookupCase& c : kCases) {
    Language l = lang::ENGLISH;
    EXPECT_EQ(LanguageFromCode(c.text, &l), c.found) << c.text;
    EXPECT_EQ(l, c.language) << c.text;
  }
}

TEST(LanguageFromNameTest, Table) {
  const LookupCase kCases[] = {
      {"japanese", true, 8},       {"JAPANESE", true, 8},
      {"Japanese", true, 8},       {"HATIAN_CREOLE", true, 139},
      {"haitian_creole", true, 139}, {"QUECHAU", true, 118},
      {"CHINESE_T", true, 69},     {"ChineseT", true, 69},
      {"Unknown", true, 26},       {"UNKNOWN_LANGUAGE", true, 26},
      {"tg_unknown_language", true, 25}, {"WARAY_PHILIPPINES", true, 182},
      {"en", false, 26},           {"", false, 26},
      {"ENGLISH ", false, 26},
  };
  for (const LookupCase& c : kCases) {
    Language l = lang::ENGLISH;
    EXPECT_EQ(LanguageFromName(c.text, &l), c.found) << c.text;
    EXPECT_EQ(l, c.language) << c.text;
  }
}

TEST(LanguageFromCodeOrNameTest, FallsBackToName) {
  Language l = lang::ENGLISH;
  EXPECT_TRUE(LanguageFromCodeOrName("German", &l));
  EXPECT_EQ(l, lang::GERMAN);
  EXPECT_TRUE(LanguageFromCodeOrName("DE", &l));
  EXPECT_EQ(l, lang::GERMAN);
  EXPECT_FALSE(LanguageFromCodeOrName("xyz", &l));
  EXPECT_EQ(l, lang::UNKNOWN_LANGUAGE);
}

TEST(LanguageFromNameTest, LooksUpCallerTextInPlace) {
  // A view that is not NUL-terminated must match by its own length.
  const char text[] = "FRENCHFRIES";
  Language l;
  EXPECT_TRUE(LanguageFromName(absl::string_view(text, 6), &l));
  EXPECT_EQ(l, lang::FRENCH);
}

// Every table code and name finds its own row, so the table has no
// duplicates that would shadow a row.
TEST(LanguageTableTest, EveryCodeAndNameFindsItsRow) {
  std::set<std::string> codes;
  for (int i = 0; i < lang::NUM_LANGUAGES; ++i) {
    const auto& row = lang::internal::kLanguageInfoTable[i];
    Language l;
    ASSERT_TRUE(LanguageFromName(row.name, &l)) << row.name;
    EXPECT_EQ(l, i) << row.name;
    int present = 0;
    for (const char* code : {row.code_639_1, row.code_639_2, row.code_other}) {
      if (code == nullptr) continue;
      ++present;
      EXPECT_TRUE(codes.insert(absl::StrReplaceAll(absl::AsciiStrToLower(code),
                                                   {{"_", "-"}}))
                      .second)
          << code;
      ASSERT_TRUE(LanguageFromCode(code, &l)) << code;
      EXPECT_EQ(l, i) << code;
    }
    EXPECT_GE(present, 1) << i;
  }
  EXPECT_EQ(codes.size(), 343u);
}

TEST(LanguageTableTest, EnumNamesMatchMessageEnumeration) {
  for (int i = 0; i <= lang::NUM_LANGUAGES; ++i) {
    const auto l = static_cast<Language>(i);
    EXPECT_EQ(lang::Language_Name(l), LanguageEnumName(l));
  }
  EXPECT_STREQ(LanguageEnumName(lang::JAPANESE), "JAPANESE");
  EXPECT_STREQ(LanguageName(lang::JAPANESE), "Japanese");
  EXPECT_STREQ(LanguageEnumName(lang::CHINESE_T), "CHINESE_T");
  EXPECT_STREQ(LanguageName(lang::CHINESE_T), "ChineseT");
  EXPECT_STREQ(LanguageEnumName(lang::GERMAN), "GERMAN");
}

TEST(LanguageCodeTest, CodesOfValues) {
  EXPECT_STREQ(LanguageCode(lang::ENGLISH), "en");
  EXPECT_STREQ(LanguageCode(lang::CHINESE), "zh");
  EXPECT_STREQ(LanguageCode(lang::CHINESE_T), "zh-TW");
  EXPECT_STREQ(LanguageCode(lang::PORTUGUESE_B), "pt-BR");
  EXPECT_STREQ(LanguageCode(lang::CHEROKEE), "chr");
  EXPECT_STREQ(LanguageCodeWithDialects(lang::CHINESE), "zh-CN");
  EXPECT_STREQ(LanguageCodeWithDialects(lang::CHINESE_T), "zh-TW");
  EXPECT_STREQ(LanguageCodeISO639_1(lang::HEBREW), "iw");
  EXPECT_STREQ(LanguageCodeISO639_2(lang::FRENCH), "fre");
  EXPECT_STREQ(LanguageCodeISO639_1(lang::CHEROKEE), invalid_language_code());
  EXPECT_STREQ(LanguageCodeISO639_2(lang::SERBO_CROATIAN),
               invalid_language_code());
  EXPECT_STREQ(LanguageNameFromCode("pt-br"), "PORTUGUESE_B");
  EXPECT_STREQ(LanguageNameFromCode("xx"), "invalid_language");
}

TEST(LanguageCodeTest, InvalidValuesGiveFixedTexts) {
  for (Language l : {kInvalid, static_cast<Language>(-1),
                     static_cast<Language>(1000)}) {
    EXPECT_STREQ(LanguageName(l), "invalid_language");
    EXPECT_STREQ(LanguageEnumName(l), "NUM_LANGUAGES");
    EXPECT_STREQ(LanguageCode(l), " invalid_language_code");
    EXPECT_STREQ(LanguageCodeISO639_1(l), " invalid_language_code");
    EXPECT_STREQ(LanguageCodeISO639_2(l), " invalid_language_code");
    EXPECT_STREQ(LanguageCodeWithDialects(l), " invalid_language_code");
  }
  EXPECT_EQ(default_language(), lang::ENGLISH);
  EXPECT_STREQ(default_language_name(), "ENGLISH");
  EXPECT_STREQ(default_language_code(), "en");
  EXPECT_STREQ(invalid_language_name(), "invalid_language");
}

TEST(LanguageCodeToUnderscoreFormTest, Table) {
  struct Case {
    const char* code;
    int size;
    bool fits;
    const char* result;
  };
  const Case kCases[] = {
      {"pt-br", 6, true, "pt_BR"},   {"pt-br", 5, false, ""},
      {"zh-tw", 16, true, "zh_TW"},  {"ZH_tw", 16, true, "zh_TW"},
      {"sr-latn", 16, true, "sr_LATN"}, {"EN", 3, true, "en"},
      {"a-b_c", 16, true, "a_B_C"},  {"", 1, true, ""},
  };
  for (const Case& c : kCases) {
    char buffer[16];
    std::memset(buffer, 'x', sizeof(buffer));
    EXPECT_EQ(LanguageCodeToUnderscoreForm(c.code, buffer, c.size), c.fits)
        << c.code << " " << c.size;
    EXPECT_STREQ(buffer, c.result) << c.code << " " << c.size;
  }
  char untouched = 'x';
  EXPECT_FALSE(LanguageCodeToUnderscoreForm("", &untouched, 0));
  EXPECT_EQ(untouched, 'x');
}

TEST(LanguageTestsTest, Groups) {
  EXPECT_TRUE(IsCJKLanguage(lang::KOREAN));
  EXPECT_TRUE(IsCJKLanguage(lang::CHINESE_T));
  EXPECT_FALSE(IsCJKLanguage(lang::THAI));
  EXPECT_TRUE(IsChineseLanguage(lang::CHINESE));
  EXPECT_FALSE(IsChineseLanguage(lang::JAPANESE));
  EXPECT_TRUE(IsNorwegianLanguage(lang::NORWEGIAN_N));
  EXPECT_TRUE(IsPortugueseLanguage(lang::PORTUGUESE_P));
  EXPECT_TRUE(IsRomanianLanguage(lang::MOLDAVIAN));
  EXPECT_FALSE(IsRomanianLanguage(lang::ITALIAN));

  int rtl = 0, maybe_rtl = 0;
  for (int i = 0; i <= lang::NUM_LANGUAGES; ++i) {
    const auto l = static_cast<Language>(i);
    rtl += IsRightToLeftLanguage(l);
    maybe_rtl += IsMaybeRightToLeftLanguage(l);
    if (IsRightToLeftLanguage(l)) {
      EXPECT_TRUE(IsMaybeRightToLeftLanguage(l));
    }
  }
  EXPECT_EQ(rtl, 11);
  EXPECT_EQ(maybe_rtl, 22);
  EXPECT_TRUE(IsRightToLeftLanguage(lang::KASHMIRI));
  EXPECT_TRUE(IsMaybeRightToLeftLanguage(lang::HAUSA));
  EXPECT_FALSE(IsRightToLeftLanguage(lang::HAUSA));

  EXPECT_TRUE(IsSameLanguage(lang::PORTUGUESE_B, lang::PORTUGUESE_P));
  EXPECT_TRUE(IsSameLanguage(lang::CHINESE, lang::CHINESE_T));
  EXPECT_TRUE(IsSameLanguage(lang::GERMAN, lang::GERMAN));
  EXPECT_FALSE(IsSameLanguage(lang::CHINESE, lang::JAPANESE));
  EXPECT_FALSE(IsSameLanguage(lang::NORWEGIAN, lang::PORTUGUESE));
  EXPECT_FALSE(IsSameLanguage(kInvalid, kInvalid));
}

TEST(LanguageEnumerationTest, MessageEnumerationFunctions) {
  EXPECT_TRUE(lang::Language_IsValid(0));
  EXPECT_TRUE(lang::Language_IsValid(183));
  EXPECT_FALSE(lang::Language_IsValid(184));
  EXPECT_FALSE(lang::Language_IsValid(-1));
  EXPECT_EQ(lang::Language_Name(kInvalid), "NUM_LANGUAGES");
  EXPECT_EQ(lang::Language_Name(static_cast<Language>(184)), "");

  Language l = lang::ENGLISH;
  EXPECT_TRUE(lang::Language_Parse(absl::string_view("CHINESE_T"), &l));
  EXPECT_EQ(l, lang::CHINESE_T);
  EXPECT_TRUE(lang::Language_Parse("NUM_LANGUAGES", &l));
  EXPECT_EQ(l, kInvalid);
  EXPECT_TRUE(lang::Language_Parse(std::string("KOREAN"), &l));
  EXPECT_EQ(l, lang::KOREAN);
  EXPECT_FALSE(lang::Language_Parse("korean", &l));
  EXPECT_FALSE(lang::Language_Parse("Korean", &l));
  EXPECT_EQ(l, lang::KOREAN);
}

}  // namespace
