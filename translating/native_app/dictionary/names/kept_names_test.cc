#include "translating/native_app/dictionary/names/kept_names.h"

#include <vector>

#include "absl/strings/string_view.h"
#include "gtest/gtest.h"

namespace translating::native_app::mergeddict {
namespace {

// A hyphened number word is the language's own, never a name: every part
// a count as the number table reads it, tens included.
TEST(KeptNamesTest, NumberWordsOfParts) {
  const struct {
    std::vector<absl::string_view> parts;
    absl::string_view language;
    bool number;
  } kCases[] = {
      {{"twenty", "one"}, "en", true},
      {{"Ninety", "nine"}, "en", true},
      {{"seventy", "three"}, "en", true},
      {{"forty"}, "en", true},
      {{"twenty", "first"}, "en", false},  // an ordinal counts nothing
      {{"built", "in"}, "en", false},
      {{"gnome", "weather"}, "en", false},
      {{"zwei", "drei"}, "de", true},
      {{"forty", "two"}, "de", false},
      {{}, "en", false},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(IsNumberWordOfParts(c.parts, c.language), c.number)
        << (c.parts.empty() ? "" : c.parts[0]) << " (" << c.language << ")";
  }
}

// By shape alone (no package): a part that is one letter, holds a digit,
// or every part an acronym makes a code; words, numbers and states do not.
TEST(KeptNamesTest, SlashCodesByShape) {
  for (const char* code : {"I/O", "n/a", "x86/ARM", "A/B", "QTP/ZIP", "i386/amd64", "E/A"}) {
    EXPECT_TRUE(IsSlashCode(nullptr, code, "en")) << code;
  }
  for (const char* word : {"and/or", "on/off", "Ein/Aus", "24/7", "1/2", "read/write", "/usr",
                           "a/", "x//y", "km/h-x"}) {
    EXPECT_FALSE(IsSlashCode(nullptr, word, word[0] == 'E' ? "de" : "en")) << word;
  }
}

// By the list alone (no package): two capitals are an abbreviation but for
// the short words an interface writes so.
TEST(KeptNamesTest, TwoCapitalsByTheList) {
  for (const char* word : {"OK", "ON", "NO", "UP", "JA", "AN"}) {
    EXPECT_TRUE(IsWordOfTwoCapitals(nullptr, word)) << word;
  }
  for (const char* word : {"HO", "KT", "WT", "GN", "OFF", "O", ""}) {
    EXPECT_FALSE(IsWordOfTwoCapitals(nullptr, word)) << word;
  }
}

TEST(KeptNamesTest, OneLetterWords) {
  EXPECT_TRUE(IsOneLetterWord("a", "en"));
  EXPECT_TRUE(IsOneLetterWord("I", "en"));
  EXPECT_FALSE(IsOneLetterWord("x", "en"));
  EXPECT_FALSE(IsOneLetterWord("a", "de"));
  EXPECT_FALSE(IsOneLetterWord("ab", "en"));
}

}  // namespace
}  // namespace translating::native_app::mergeddict
