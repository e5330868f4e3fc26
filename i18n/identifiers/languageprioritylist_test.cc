#include "i18n/identifiers/languageprioritylist.h"

#include <cmath>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "i18n/identifiers/languagecode_testing.h"
#include "i18n/identifiers/languagecodeconverter.h"

namespace i18n_identifiers {
namespace {

std::vector<std::pair<std::string, double>> Pairs(
    const LanguagePriorityList& list) {
  std::vector<std::pair<std::string, double>> pairs;
  for (const LanguageWeightPair& pair : list.GetList()) {
    pairs.emplace_back(pair.code.ToString(), pair.weight);
  }
  return pairs;
}

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::Pair;

TEST(LanguagePriorityListTest, ParsesWeightedLists) {
  const struct {
    const char* text;
    const char* printed;
  } kCases[] = {
      {"en-US, fr;q=0.8, de;q=0.5", "en-US, fr;q=0.8, de;q=0.5"},
      // Not sorted by weight.
      {"de;q=0.5, en", "de;q=0.5, en"},
      // A later mention moves the code to the end with its new weight.
      {"en, fr, en;q=0.5", "fr, en;q=0.5"},
      {"French, DEUTSCH", "fr, de"},
      {" , ,en", "en"},
      {"und", "und"},
      {"xx-!!", ""},
      {"en_us ; q = 0.25 ,he", "en-US;q=0.25, iw"},
      // The weight must read whole; the piece is then no language at all.
      {"en;q=abc", ""},
      {"en;q=0.1", "en;q=0.1"},
      {"en;q=1", "en"},
      {"", ""},
  };
  for (const auto& c : kCases) {
    LanguagePriorityList list;
    list.AddLangListString(c.text);
    EXPECT_EQ(list.ToString(), c.printed) << c.text;
    // The printed form reads back as the same list.
    LanguagePriorityList reread;
    reread.AddLangListString(list.ToString());
    EXPECT_EQ(reread.GetList(), list.GetList()) << c.text;
  }
}

TEST(LanguagePriorityListTest, WeightsOutOfRangeRemoveTheCode) {
  for (const char* item : {"en;q=0", "en;q=1.5", "en;q=-1", "en;q=nan"}) {
    LanguagePriorityList list;
    list.AddLangListString("en, fr");
    list.AddLangListString(item);
    EXPECT_EQ(list.ToString(), "fr") << item;
  }
  LanguagePriorityList list;
  list.AddLangAndWeight(Code("en"), std::nan(""));
  EXPECT_THAT(list.GetList(), IsEmpty());
}

TEST(LanguagePriorityListTest, LenientParsingKeepsWhatCanBeRead) {
  LanguagePriorityList strict;
  strict.AddLangListStringGeneral("en-abc;q=0.5", true);
  EXPECT_THAT(Pairs(strict), IsEmpty());
  LanguagePriorityList lenient;
  lenient.AddLangListStringGeneral("en-abc;q=0.5", false);
  EXPECT_THAT(Pairs(lenient), ElementsAre(Pair("en", 0.5)));
}

TEST(LanguagePriorityListTest, AddingCodesAndLists) {
  LanguagePriorityList list;
  list.AddLang(Code("en")).AddLangAndWeight(Code("fr"), 0.3);
  list.AddLangSet({Code("de"), Code("en")});
  EXPECT_THAT(Pairs(list), ElementsAre(Pair("fr", 0.3), Pair("de", 1.0),
                                       Pair("en", 1.0)));

  LanguagePriorityList other;
  other.AddLangAndWeight(Code("fr"), 0.9).AddLang(Code("it"));
  list.AddLangPriorityList(other);
  EXPECT_THAT(Pairs(list), ElementsAre(Pair("de", 1.0), Pair("en", 1.0),
                                       Pair("fr", 0.9), Pair("it", 1.0)));
  // Adding a list to itself changes nothing.
  list.AddLangPriorityList(list);
  EXPECT_EQ(list.ToString(), "de, en, fr;q=0.9, it");

  std::ostringstream os;
  os << list;
  EXPECT_EQ(os.str(), "de, en, fr;q=0.9, it");
}

TEST(LanguagePriorityListTest, PrintsWeightsThatReadBackExactly) {
  LanguagePriorityList list;
  list.AddLangAndWeight(Code("en"), 0.1).AddLangAndWeight(Code("fr"), 1.0 / 3);
  EXPECT_EQ(list.ToString(), "en;q=0.1, fr;q=0.33333333333333331");
  LanguagePriorityList reread;
  reread.AddLangListString(list.ToString());
  EXPECT_EQ(reread.GetList(), list.GetList());
}

}  // namespace
}  // namespace i18n_identifiers
