#include "i18n/icu/casemap.h"

#include <string>

#include "gtest/gtest.h"

namespace {

TEST(CaseMapTest, LowerAndUpperFollowTheLocale) {
  EXPECT_EQ(velkicu::ToLower("en", "HeLLo \xC3\x89T\xC3\x89"),
            "hello \xC3\xA9t\xC3\xA9");
  EXPECT_EQ(velkicu::ToUpper("en", "stra\xC3\x9F" "e"), "STRASSE");
  // Turkish dotted and dotless i.
  EXPECT_EQ(velkicu::ToUpper("tr", "i"), "\xC4\xB0");
  EXPECT_EQ(velkicu::ToLower("tr", "I"), "\xC4\xB1");
  EXPECT_EQ(velkicu::ToUpper("en", "i"), "I");
  EXPECT_EQ(velkicu::ToLower("en", ""), "");
  // Ill-formed bytes pass through unchanged.
  EXPECT_EQ(velkicu::ToLower("en", "A\xFF" "B"), "a\xFF" "b");
}

TEST(CaseMapTest, ToTitleFirstChangesOnlyTheFirstCasedCharacter) {
  struct Case {
    const char* text;
    const char* expected;
  } cases[] = {
      {"hELLO", "HELLO"},
      {"'hello", "'Hello"},
      {"hello world", "Hello world"},
      {"\xC7\x86" "ab", "\xC7\x85" "ab"},  // dž takes its title form Dž
      {"", ""},
      {"...", "..."},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(velkicu::ToTitleFirst("en", c.text), c.expected) << c.text;
    std::string in_place = c.text;
    velkicu::ToTitleFirst("en", &in_place);
    EXPECT_EQ(in_place, c.expected) << c.text;
  }
  // Dutch title-cases the digraph ij as a whole.
  EXPECT_EQ(velkicu::ToTitleFirst("nl", "ijsland"), "IJsland");
}

}  // namespace
