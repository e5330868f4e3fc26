// What the maker reads: a text with nothing to read, a label's ordinals,
// the counts of the record's tokens and of a re-entry's.
#include "translating/native_app/dictionary/textreader.h"

#include <cstdint>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "translating/native_app/dictionary/countreading.h"
#include "translating/native_app/dictionary/textreading.h"
#include "translating/native_app/dictionary/textreading_testing.h"

namespace translating::native_app::mergeddict {
namespace {

TEST(TextReadingScopeTest, OnlyPhrasesOfPlainWordsHoldNothingToRead) {
  for (const char* phrase : {"house", "good morning", "thanks a lot", "don't", "well-known"}) {
    EXPECT_TRUE(HoldsNothingToRead(phrase, "en")) << phrase;
  }
  // A capital, a digit, a mark, a number in words, a joiner of states or a
  // fourth word: read.
  for (const char* text : {"House", "2 dogs", "dog.", "two dogs", "forty-two", "on or off",
                           "a b c d", "", "%s files", "dog/cat"}) {
    EXPECT_FALSE(HoldsNothingToRead(text, "en")) << text;
  }
}

// A label's words take the ordinals the record reads: the record of the
// text it was cut from where it holds them, else a reading of the label
// alone; a fraction and a word of no number are none.
TEST_F(TextReadingTest, LabelOrdinalsAreTheRecordsOrdinals) {
  const struct {
    const char* language;
    const char* text;
    std::vector<uint64_t> ordinals;
  } kCases[] = {
      {"en", "Open the tenth file", {0, 0, 10, 0}},
      {"en", "Twelfth apple", {12, 0}},
      {"en", "Open the twenty-first file", {0, 0, 21, 0}},
      {"en", "The thousandth visitor", {0, 1000, 0}},
      {"en", "Only a tenth of it", {0, 0, 0, 0, 0}},
      {"de", "Die achte Datei \u00f6ffnen", {0, 8, 0, 0}},
      {"de", "Achter Fehler", {8, 0}},
      {"de", "Drei Viertel", {0, 0}},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(LabelOrdinals(nullptr, c.text, c.language), c.ordinals) << c.text;
  }
  const TextReading whole = ReadText(english_, "Next: Open the ninth page", "en", {});
  EXPECT_EQ(LabelOrdinals(&whole, "Open the ninth page", "en"),
            (std::vector<uint64_t>{0, 0, 9, 0}));
}

std::vector<std::string> TokensOf(const TextReading& reading) {
  std::vector<std::string> tokens;
  for (size_t i = 0; i < reading.size(); ++i) tokens.emplace_back(reading.TokenText(i));
  return tokens;
}

bool SameSpan(const CountSpan& a, const CountSpan& b) {
  return a.count == b.count && a.tokens == b.tokens && a.few == b.few && a.value == b.value;
}

// The maker reads each token's counts once: what CountAt (in either
// CountWords) and CountOfToken read of the record's tokens.
TEST_F(TextReadingTest, RecordHoldsTheCountsOfItsTokens) {
  const struct {
    const char* language;
    const char* text;
    std::vector<KeptSpan> kept;
  } kCases[] = {
      {"en", "Delete 3 files and 2,5 pages.", {}},
      {"en", "Copy two hundred and one pictures, forty - two of them.", {}},
      {"en", "A few minutes ago, a user and an admin left.", {}},
      {"en", "5 billion users; all files; All of them.", {}},
      {"en", "One third of the files, the one thousandth visitor, a fifth.", {}},
      {"en", "Copy %d files in a few seconds", {{5, 7, KeptAs::kPlaceholder}}},
      {"en", "a {few} files and a `two` count", {{2, 7, KeptAs::kPlaceholder},
                                                {20, 25, KeptAs::kCodeSpan}}},
      {"en", "USB: 3 DEVICES, TWO FILES", {}},
      {"de", "Ein paar Dateien, ein Paar Schuhe und EIN PAAR Tage.", {}},
      {"de", "Alle neuen Dateien, allen Benutzern, aller Daten.", {}},
      {"de", "Drei Millionen Menschen, 9 Milliarden, einundzwanzig Tage.", {}},
      {"de", "Ein Zehntel, drei Viertel, eine Datei, einem Benutzer, eins.", {}},
  };
  for (const auto& c : kCases) {
    const MergedDictState* const package = c.language[0] == 'e' ? english_ : german_;
    for (const MergedDictState* state : {package, static_cast<const MergedDictState*>(nullptr)}) {
      const TextReading reading = ReadText(state, c.text, c.language, c.kept);
      const std::vector<std::string> tokens = TokensOf(reading);
      for (size_t i = 0; i <= tokens.size(); ++i) {
        for (const CountWords words : {CountWords::kNumbersAndArticles, CountWords::kForNouns}) {
          EXPECT_TRUE(SameSpan(reading.CountAt(i, words), CountAt(tokens, i, c.language, words)))
              << c.text << " at " << i;
        }
        if (i == tokens.size()) continue;
        EXPECT_EQ(reading.CountOfToken(i), CountOfToken(tokens[i], c.language))
            << c.text << " at " << i;
      }
    }
  }
  // What the table reads, where the reading is right.
  const TextReading english = ReadText(nullptr, "Keep a few of all 5 billion files", "en", {});
  EXPECT_TRUE(english.CountAt(1).few);
  EXPECT_EQ(english.CountAt(1).tokens, 2u);
  EXPECT_EQ(english.CountAt(4).count, Count::kNone);
  EXPECT_EQ(english.CountAt(4, CountWords::kForNouns).count, Count::kMany);
  EXPECT_EQ(english.CountAt(5).value, 5000000000u);
  EXPECT_EQ(english.CountOfToken(1), Count::kOne);
  const TextReading german = ReadText(nullptr, "ein Paar Schuhe", "de", {});
  EXPECT_FALSE(german.CountAt(0).few);
  EXPECT_EQ(german.CountAt(0).count, Count::kOne);
}

// A re-entry reads a count off the record only where that reads what its
// own tokens would: where the tokens differ from the record's, the record
// reads further than the re-entry holds, or a stand-in replaces a kept
// token, its own tokens decide.
TEST_F(TextReadingTest, ReentryCountsAreTheCountsOfItsTokens) {
  const struct {
    const char* language;
    const char* text;
    std::vector<KeptSpan> kept;
    std::vector<std::string> reentry;
  } kCases[] = {
      // The record's own.
      {"en", "Delete 3 files. Keep a few of all 5 billion pictures.", {},
       {"Keep", "a", "few", "of", "all", "5", "billion", "pictures", "."}},
      {"en", "Copy two hundred and one pictures.", {},
       {"Copy", "two", "hundred", "and", "one", "pictures", "."}},
      // Cut before the record's count ends, or after "the".
      {"en", "Take a few.", {}, {"Take", "a"}},
      {"en", "Copy two hundred and one pictures.", {}, {"Copy", "two", "hundred", "and"}},
      {"en", "See the one thousandth visitor.", {}, {"one", "thousandth", "visitor", "."}},
      {"en", "Take 5 billion.", {}, {"Take", "5"}},
      // Another spelling or split.
      {"de", "Ein Paar Schuhe.", {}, {"ein", "paar", "Schuhe", "."}},
      {"en", "Copy forty-two files.", {}, {"Copy", "forty", "-", "two", "files", "."}},
      // A stand-in for a placeholder that counts.
      {"en", "Copy %d files.", {{5, 7, KeptAs::kPlaceholder}}, {"Copy", "3", "files", "."}},
      // The record's own, in German.
      {"de", "Drei Dateien.", {}, {"Drei", "Dateien", "."}},
  };
  for (const auto& c : kCases) {
    TextReading reading = ReadText(nullptr, c.text, c.language, c.kept);
    reading.IndexForAlignment();
    const SentenceCounts own(c.reentry, c.language);
    const ReentryCounts counts(c.reentry, c.language, &reading);
    for (size_t i = 0; i <= c.reentry.size(); ++i) {
      for (const CountWords words : {CountWords::kNumbersAndArticles, CountWords::kForNouns}) {
        EXPECT_TRUE(SameSpan(counts.CountAt(i, words), own.CountAt(i, words)))
            << c.text << " at " << i;
      }
      if (i == c.reentry.size()) continue;
      EXPECT_EQ(counts.CountOfToken(i), own.CountOfToken(i)) << c.text << " at " << i;
    }
  }
  const TextReading german = ReadText(nullptr, "Drei Dateien.", "de", {});
  const std::vector<std::string> tokens = {"Drei", "Dateien", "."};
  EXPECT_EQ(ReentryCounts(tokens, "en", &german).CountOfToken(0), Count::kNone);
  EXPECT_EQ(ReentryCounts(tokens, "de", &german).CountOfToken(0), Count::kMany);
}

}  // namespace
}  // namespace translating::native_app::mergeddict
