#include "nlp/pagelight/util/language_utils.h"

#include <string>

#include "gtest/gtest.h"

namespace pagelight {
namespace {

TEST(LanguageUtilsTest, UnsegmentedAndChineseCodes) {
  EXPECT_TRUE(IsUnsegmentedLanguageCode("zh-Hant"));
  EXPECT_TRUE(IsUnsegmentedLanguageCode("th"));
  EXPECT_TRUE(IsUnsegmentedLanguageCode("ko-KR"));
  EXPECT_FALSE(IsUnsegmentedLanguageCode("vi"));
  EXPECT_FALSE(IsUnsegmentedLanguageCode("zhx"));
  EXPECT_FALSE(IsUnsegmentedNoSegmenterLanguageCode("ja"));
  EXPECT_TRUE(IsUnsegmentedNoSegmenterLanguageCode("km"));
  EXPECT_TRUE(IsChinese("zh-TW"));
  EXPECT_FALSE(IsChineseTraditional("zh-TW"));
  EXPECT_TRUE(IsChineseTraditional("zh-Hant"));
  EXPECT_FALSE(IsCJK("ja-JP"));
  EXPECT_TRUE(IsCJK("zh"));
  EXPECT_TRUE(IsCJK("ko"));
  EXPECT_EQ(GetBaseLanguageCode("sr-Cyrl"), "sr");
  EXPECT_EQ(GetBaseLanguageCode(""), "");
}

TEST(LanguageUtilsTest, ServiceAndPackageCodes) {
  EXPECT_EQ(GetDictionaryLangFromServiceLang("zh-TW"), "zh");
  EXPECT_EQ(GetDictionaryLangFromServiceLang("zh-CN"), "zh");
  EXPECT_EQ(GetDictionaryLangFromServiceLang("sr"), "sr");
  EXPECT_EQ(GetDictionaryLangFromServiceLang("fr"), "fr");
  EXPECT_EQ(GetPageLightLangFromServiceLang("sr"), "sr-Cyrl");
  EXPECT_EQ(GetServiceLangFromPageLightLang("zh-Hant"), "zh-TW");
  EXPECT_EQ(GetServiceLangFromPageLightLang("de"), "de");
  EXPECT_EQ(GetDLCNameForPageLightLang("zh-Hans"), "zh");
  EXPECT_EQ(GetDLCNameForPageLightLang("zh-HK"), "zh-HK");
}

TEST(LanguageUtilsTest, RenderingTables) {
  EXPECT_TRUE(PageLightLangIsComplexScriptForRendering("hmn"));
  EXPECT_TRUE(PageLightLangIsComplexScriptForRendering("ar"));
  EXPECT_TRUE(PageLightLangIsComplexScriptForRendering("ur"));
  EXPECT_FALSE(PageLightLangIsComplexScriptForRendering("hm"));
  EXPECT_FALSE(PageLightLangIsComplexScriptForRendering(nullptr));
  EXPECT_TRUE(PageLightLangIsRightToLeft("yi"));
  EXPECT_FALSE(PageLightLangIsRightToLeft("en"));
  EXPECT_FALSE(PageLightLangIsRightToLeft(nullptr));
  EXPECT_EQ(GetRTLPageLightLangs().size(), 6u);
}

// Codes reach file names ("translate_" + s + t, rule files, package files).
TEST(LanguageUtilsTest, PathSafeCodes) {
  EXPECT_TRUE(IsPathSafeLanguageCode("en"));
  EXPECT_TRUE(IsPathSafeLanguageCode("zh-Hant"));
  EXPECT_TRUE(IsPathSafeLanguageCode("es-419"));
  EXPECT_FALSE(IsPathSafeLanguageCode(""));
  EXPECT_FALSE(IsPathSafeLanguageCode("../x"));
  EXPECT_FALSE(IsPathSafeLanguageCode("a/b"));
  EXPECT_FALSE(IsPathSafeLanguageCode(".."));
  EXPECT_FALSE(IsPathSafeLanguageCode("en_US"));
  EXPECT_FALSE(IsPathSafeLanguageCode(std::string("en\0x", 4)));
  EXPECT_FALSE(IsPathSafeLanguageCode("\xC3\xA9"));
}

TEST(LanguageUtilsTest, JXCharacters) {
  char buffer[4];
  EXPECT_EQ(JXAppendUTF8Char(0x1F600, buffer), 4);
  EXPECT_EQ(std::string(buffer, 4), "\xF0\x9F\x98\x80");
  EXPECT_EQ(JXAppendUTF8Char(0x1E9E, buffer), 3);  // no "SS" here
  EXPECT_EQ(std::string(buffer, 3), "\xE1\xBA\x9E");
  EXPECT_EQ(JXAppendUTF8Char('a', buffer), 1);
  std::string s;
  JXAppendUTF8Char(0xE9, &s);
  EXPECT_EQ(s, "\xC3\xA9");

  EXPECT_EQ(JXGetUTF8CharCount(nullptr), 0);
  EXPECT_EQ(JXGetUTF8CharCount("a\xC3\xA9\xF0\x9F\x98\x80"), 3);
  const char* text = "\xC3\xA9z";
  EXPECT_EQ(JXGetUTF8Char(text), 0xE9);
  EXPECT_EQ(JXNextUTF8Char(&text), 0xE9);
  EXPECT_EQ(JXNextUTF8Char(&text), 'z');
}

}  // namespace
}  // namespace pagelight
