#include "i18n/identifiers/languagetagtables.h"

#include <string>
#include <vector>

#include "absl/strings/str_split.h"
#include "gtest/gtest.h"

namespace i18n_identifiers {
namespace language_tag_tables {
namespace {

std::vector<absl::string_view> Pieces(absl::string_view text) {
  return absl::StrSplit(text, absl::ByAnyChar(", "), absl::SkipEmpty());
}

bool IsTwoOrThreeLetters(absl::string_view text) {
  if (text.size() < 2 || text.size() > 3) return false;
  for (char c : text) {
    if (c < 'a' || c > 'z') return false;
  }
  return true;
}

TEST(LanguageTagTablesTest, ValidLanguageSubtags) {
  for (const char* subtag :
       {"en", "iw", "in", "und", "mul", "mis", "zxx", "cmn", "yue", "jbo",
        "tlh", "qaa", "qtz", "zza", "sh", "mo"}) {
    EXPECT_TRUE(IsValidLanguageSubtag(subtag)) << subtag;
  }
  for (const char* subtag :
       {"eng", "fra", "deu", "fre", "ger", "xyz", "zzz", "zzo", "xx", "english",
        "e", "", "abcd", "EN", "e1"}) {
    EXPECT_FALSE(IsValidLanguageSubtag(subtag)) << subtag;
  }
}

// Every language the parser looks up in the other tables before it checks
// the subtag set must be in the set.
TEST(LanguageTagTablesTest, LanguagesOfTheOtherTablesAreValid) {
  std::vector<absl::string_view> languages;
  for (const char* map : {kGrandfatheredTags, kLanguageAliases}) {
    for (absl::string_view entry : Pieces(map)) {
      const std::vector<absl::string_view> kv = absl::StrSplit(entry, ':');
      ASSERT_EQ(kv.size(), 2u) << entry;
      languages.push_back(kv[0]);
      languages.push_back(*absl::StrSplit(kv[1], '-').begin());
    }
  }
  for (absl::string_view group : absl::StrSplit(kMacrolanguages, ';')) {
    for (absl::string_view member : Pieces(group)) languages.push_back(member);
  }
  int checked = 0;
  for (absl::string_view language : languages) {
    if (!IsTwoOrThreeLetters(language)) continue;
    EXPECT_TRUE(IsValidLanguageSubtag(language)) << language;
    ++checked;
  }
  EXPECT_GT(checked, 400);
}

TEST(LanguageTagTablesTest, Normalization) {
  const auto normalized = [](char c) {
    return static_cast<char>(
        kAsciiToLowerAndNormalize[static_cast<unsigned char>(c)]);
  };
  EXPECT_EQ(normalized('E'), 'e');
  EXPECT_EQ(normalized('z'), 'z');
  EXPECT_EQ(normalized('7'), '7');
  EXPECT_EQ(normalized('_'), '-');
  EXPECT_EQ(normalized(','), ';');
  for (char c : {'-', ';', '=', '@'}) EXPECT_EQ(normalized(c), c);
  for (char c : {'.', ' ', '/', '+', '*', '\0', '\xC3'}) {
    EXPECT_EQ(normalized(c), 0) << static_cast<int>(c);
  }
}

}  // namespace
}  // namespace language_tag_tables
}  // namespace i18n_identifiers
