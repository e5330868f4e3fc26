#include "i18n/langid/unicode/internal/language_script_mapping.h"

#include <vector>

#include "gmock/gmock.h"
#include "gtest/gtest.h"

namespace LangId {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
namespace lang = i18n::languages;

TEST(LanguageScriptMappingTest, ScriptsOfLanguages) {
  std::vector<UnicodeScript> scripts = {UScript_Greek};
  EXPECT_EQ(ScriptsFromLanguage(lang::JAPANESE, &scripts), 3);
  EXPECT_THAT(scripts,
              ElementsAre(UScript_Katakana, UScript_Hiragana, UScript_Han));
  EXPECT_EQ(ScriptsFromLanguage(lang::ENGLISH, &scripts), 1);
  EXPECT_THAT(scripts, ElementsAre(UScript_Latin));
  EXPECT_EQ(ScriptsFromLanguage(lang::UNKNOWN_LANGUAGE, &scripts), 0);
  EXPECT_THAT(scripts, IsEmpty());
  scripts = {UScript_Greek};
  EXPECT_EQ(ScriptsFromLanguage(lang::MONTENEGRIN, &scripts), 0);
  EXPECT_THAT(scripts, IsEmpty());
  EXPECT_EQ(ScriptsFromLanguage(lang::AZERBAIJANI, nullptr), 3);
  EXPECT_EQ(ScriptsFromLanguage(lang::WARAY_PHILIPPINES, nullptr), 0);
}

TEST(LanguageScriptMappingTest, LanguagesOfScripts) {
  std::vector<lang::Language> languages;
  EXPECT_EQ(LanguagesFromScript(UScript_Hebrew, &languages), 2);
  EXPECT_THAT(languages, ElementsAre(lang::HEBREW, lang::YIDDISH));
  EXPECT_EQ(LanguagesFromScript(UScript_Han, &languages), 5);
  EXPECT_THAT(languages, ElementsAre(lang::JAPANESE, lang::KOREAN,
                                     lang::CHINESE, lang::CHINESE_T,
                                     lang::ZHUANG));
  EXPECT_THAT(ClassidsFromScript(UScript_Hebrew), ElementsAre(6, 99));
  EXPECT_THAT(ClassidsFromScript(UScript_Ogham), IsEmpty());
  // Every class is listed under exactly one script.
  size_t total = 0;
  for (int s = 0; s < UScript_NUM_SCRIPTS; ++s) {
    total += ClassidsFromScript(static_cast<UnicodeScript>(s)).size();
  }
  EXPECT_EQ(total, 174u);
}

TEST(LanguageScriptMappingTest, ClassIds) {
  EXPECT_EQ(ScriptAndLanguageClassSize(), 174);
  EXPECT_EQ(ScriptAndLanguageToClassid(UScript_Han, lang::JAPANESE), 10);
  EXPECT_EQ(ScriptAndLanguageToClassid(UScript_Latin, lang::ENGLISH), 0);
  EXPECT_EQ(ScriptAndLanguageToClassid(UScript_Cyrillic, lang::ENGLISH), -1);
  EXPECT_EQ(ScriptAndLanguageToClassid(UScript_Latin, lang::MANX), 173);

  UnicodeScript script = UScript_Common;
  lang::Language language = lang::ENGLISH;
  EXPECT_TRUE(ScriptAndLanguageFromClassid(169, &script, &language));
  EXPECT_EQ(script, UScript_Han);
  EXPECT_EQ(language, lang::ZHUANG);
  EXPECT_FALSE(ScriptAndLanguageFromClassid(174, &script, &language));
  EXPECT_FALSE(ScriptAndLanguageFromClassid(-1, &script, &language));
  EXPECT_EQ(language, lang::ZHUANG);
  // Every class maps back to its id.
  for (int id = 0; id < 174; ++id) {
    ASSERT_TRUE(ScriptAndLanguageFromClassid(id, &script, &language));
    EXPECT_EQ(ScriptAndLanguageToClassid(script, language), id);
  }
}

TEST(LanguageScriptMappingTest, Compatibility) {
  EXPECT_TRUE(IsLanguageScriptCompatible(lang::SERBIAN, UScript_Cyrillic));
  EXPECT_TRUE(IsLanguageScriptCompatible(lang::SERBIAN, UScript_Latin));
  EXPECT_FALSE(IsLanguageScriptCompatible(lang::CROATIAN, UScript_Cyrillic));
  EXPECT_TRUE(LanguagesBelongToSameScript(lang::SERBIAN, lang::RUSSIAN));
  EXPECT_TRUE(LanguagesBelongToSameScript(lang::JAPANESE, lang::CHINESE));
  EXPECT_FALSE(LanguagesBelongToSameScript(lang::ENGLISH, lang::RUSSIAN));
  EXPECT_FALSE(
      LanguagesBelongToSameScript(lang::UNKNOWN_LANGUAGE, lang::ENGLISH));
  EXPECT_FALSE(LanguagesBelongToSameScript(lang::ENGLISH, lang::MONTENEGRIN));
}

TEST(LanguageScriptMappingTest, ValuesOutsideTheEnumerations) {
  const auto bad_language = static_cast<lang::Language>(-1);
  const auto bad_script = static_cast<UnicodeScript>(-1);
  std::vector<UnicodeScript> scripts = {UScript_Greek};
  EXPECT_EQ(ScriptsFromLanguage(bad_language, &scripts), 0);
  EXPECT_THAT(scripts, IsEmpty());
  EXPECT_EQ(ScriptsFromLanguage(static_cast<lang::Language>(183), nullptr), 0);
  EXPECT_EQ(ScriptAndLanguageToClassid(UScript_Latin, bad_language), -1);
  EXPECT_EQ(ScriptAndLanguageToClassid(bad_script, lang::ENGLISH), -1);
  EXPECT_EQ(ScriptAndLanguageToClassid(UScript_NUM_SCRIPTS, lang::ENGLISH),
            -1);
  EXPECT_FALSE(IsLanguageScriptCompatible(lang::ENGLISH, bad_script));
  EXPECT_FALSE(LanguagesBelongToSameScript(bad_language, lang::ENGLISH));
}

TEST(LanguageScriptMappingDeathTest, ChecksWithTheirTexts) {
  const char kScript[] =
      "script < UScript_NUM_SCRIPTS.*Invlid script enum id: ";
  EXPECT_DEATH(LanguagesFromScript(static_cast<UnicodeScript>(-1), nullptr),
               kScript);
  EXPECT_DEATH(LanguagesFromScript(UScript_NUM_SCRIPTS, nullptr), kScript);
  EXPECT_DEATH(ClassidsFromScript(static_cast<UnicodeScript>(-3)), kScript);
  const char kLanguage[] =
      "language < i18n::languages::NUM_LANGUAGES.*Invliad language enum :";
  EXPECT_DEATH(IsLanguageScriptCompatible(static_cast<lang::Language>(-1),
                                          UScript_Latin),
               kLanguage);
  EXPECT_DEATH(IsLanguageScriptCompatible(lang::NUM_LANGUAGES, UScript_Latin),
               kLanguage);
}

}  // namespace
}  // namespace LangId
