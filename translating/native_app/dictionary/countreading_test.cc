#include "translating/native_app/dictionary/countreading.h"

#include <string>
#include <vector>

#include "absl/strings/ascii.h"
#include "absl/strings/str_cat.h"
#include "absl/strings/str_split.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "translating/native_app/dictionary/timephrases.h"

namespace translating::native_app::mergeddict {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

std::vector<std::string> Tokens(absl::string_view sentence) {
  return absl::StrSplit(sentence, ' ');
}

TEST(CountReadingTest, WhatOneTokenCounts) {
  EXPECT_EQ(CountOfToken("1", "en"), Count::kOne);
  EXPECT_EQ(CountOfToken("An", "en"), Count::kOne);
  EXPECT_EQ(CountOfToken("einem", "de"), Count::kOne);
  EXPECT_EQ(CountOfToken("0", "en"), Count::kMany);
  EXPECT_EQ(CountOfToken("1,5", "de"), Count::kMany);
  EXPECT_EQ(CountOfToken("Zwölf", "de"), Count::kMany);
  EXPECT_EQ(CountOfToken("twelve", "en"), Count::kMany);
  for (const char* no_count : {"-1", "10:30", "3.", "1.2.3", "v2", "the", ""}) {
    EXPECT_EQ(CountOfToken(no_count, "en"), Count::kNone) << no_count;
  }
  EXPECT_EQ(CountOfToken("zwei", "en"), Count::kNone);
}

TEST(CountReadingTest, CountsThatOpenAtAToken) {
  const struct {
    const char* language;
    const char* sentence;
    CountWords words;
    Count count;
    size_t tokens;
    bool few;
    uint64_t value;
  } kCases[] = {
      {"en", "forty - two crates", CountWords::kNumbersAndArticles, Count::kMany, 3, false, 42},
      {"de", "7 Millionen Kisten", CountWords::kNumbersAndArticles, Count::kMany, 2, false,
       7000000},
      {"en", "ONE crate", CountWords::kNumbersAndArticles, Count::kOne, 1, false, 1},
      {"en", "An owl", CountWords::kNumbersAndArticles, Count::kOne, 1, false, 0},
      {"de", "einer Kiste", CountWords::kNumbersAndArticles, Count::kOne, 1, false, 0},
      {"en", "A FEW crates", CountWords::kNumbersAndArticles, Count::kMany, 2, true, 0},
      {"de", "Ein paar Kisten", CountWords::kNumbersAndArticles, Count::kMany, 2, true, 0},
      // "ein Paar" is a pair: the article counts one.
      {"de", "ein Paar Socken", CountWords::kNumbersAndArticles, Count::kOne, 1, false, 0},
      // An ordinal counts nothing; "all" counts only before nouns.
      {"en", "fifth crate", CountWords::kForNouns, Count::kNone, 0, false, 0},
      {"en", "all crates", CountWords::kNumbersAndArticles, Count::kNone, 0, false, 0},
      {"en", "All crates", CountWords::kForNouns, Count::kMany, 1, false, 0},
      {"de", "allen Kisten", CountWords::kForNouns, Count::kMany, 1, false, 0},
      {"de", "the crates", CountWords::kForNouns, Count::kNone, 0, false, 0},
  };
  for (const auto& c : kCases) {
    const CountSpan count = CountAt(Tokens(c.sentence), 0, c.language, c.words);
    EXPECT_EQ(count.count, c.count) << c.sentence;
    EXPECT_EQ(count.tokens, c.tokens) << c.sentence;
    EXPECT_EQ(count.few, c.few) << c.sentence;
    EXPECT_EQ(count.value, c.value) << c.sentence;
  }
  EXPECT_EQ(CountAt(Tokens("two"), 1, "en").count, Count::kNone);
}

// Every way of writing a count is one to the time phrases and to the
// counted nouns alike: a count in words, digits with a scale word, an
// article and two words that count more than one.
TEST(CountReadingTest, EveryCountReachesTheTimesAndTheCountedNounsAlike) {
  const struct {
    const char* language;
    const char* count;
    const char* unit;  // as the count takes it
    const char* noun;  // as the count takes it
  } kCounts[] = {
      {"en", "seventeen", "weeks", "crates"},
      {"en", "4 billion", "years", "owls"},
      {"en", "a few", "minutes", "crates"},
      {"en", "an", "hour", "owl"},
      {"en", "ONE", "week", "crate"},
      {"de", "siebzehn", "Wochen", "Kisten"},
      {"de", "4 Milliarden", "Jahren", "Eulen"},
      {"de", "ein paar", "Minuten", "Kisten"},
      {"de", "einer", "Stunde", "Kiste"},
  };
  for (const auto& c : kCounts) {
    const bool german = std::string(c.language) == "de";
    const CountSpan count = CountAt(Tokens(c.count), 0, c.language);
    ASSERT_NE(count.count, Count::kNone) << c.count;
    const size_t width = Tokens(c.count).size();
    EXPECT_EQ(count.tokens, width) << c.count;

    // "vor <count> <unit>", "<count> <unit> ago": the unit is read.
    const std::string time = german ? absl::StrCat("vor ", c.count, " ", c.unit)
                                    : absl::StrCat(c.count, " ", c.unit, " ago");
    const std::vector<std::string> time_tokens = Tokens(time);
    const size_t unit = german ? width + 1 : width;
    bool unit_read = false;
    for (const auto& phrase :
         ReadTimePhrases(time_tokens, c.language, [](absl::string_view) { return ""; })) {
      for (const TokenReading& reading : phrase) unit_read = unit_read || reading.token == unit;
    }
    EXPECT_TRUE(unit_read) << time;

    // "<count> <noun>": counted as more than one where the count is.
    const std::vector<std::string> noun_tokens = Tokens(absl::StrCat(c.count, " ", c.noun));
    const std::vector<size_t> counted = CountedNouns(
        noun_tokens, c.language, [&](size_t k) { return noun_tokens[k] == c.noun; },
        [](size_t) { return false; });
    if (count.count == Count::kMany) {
      EXPECT_THAT(counted, ElementsAre(width)) << c.count;
      EXPECT_TRUE(CountedAsMany(noun_tokens, width, c.language)) << c.count;
    } else {
      EXPECT_THAT(counted, IsEmpty()) << c.count;
      EXPECT_FALSE(CountedAsMany(noun_tokens, width, c.language)) << c.count;
    }
  }
}

// A noun right before a count numbers a thing ("Seite 2 Zeichen"), but
// after its article it is a clause's subject or object and the count
// counts the noun after it ("Hat das Hotel 28 Zimmer?").
TEST(CountedNounsTest, ANounBeforeTheCountNumbersAThingButAfterItsArticle) {
  const auto counted = [](const std::string& sentence) {
    const std::vector<std::string> tokens = Tokens(sentence);
    return CountedNouns(
        tokens, "de",
        [&](size_t k) { return !tokens[k].empty() && absl::ascii_isupper(tokens[k][0]); },
        [](size_t) { return false; });
  };
  EXPECT_THAT(counted("Seite 2 Zeichen"), IsEmpty());
  EXPECT_THAT(counted("auf Seite 2 Zeichen"), IsEmpty());
  EXPECT_THAT(counted("Hat das Hotel 28 Zimmer ?"), ElementsAre(4));
  EXPECT_THAT(counted("Das Archiv hat 8 Ordner ."), ElementsAre(4));
  // Digits and a scale word count the noun after the scale word.
  EXPECT_THAT(counted("kopieren 3 Milliarden Bilder ."), ElementsAre(3));
  EXPECT_TRUE(CountedAsMany(Tokens("Copy 3 billion pictures ."), 3, "en"));
}

}  // namespace
}  // namespace translating::native_app::mergeddict
