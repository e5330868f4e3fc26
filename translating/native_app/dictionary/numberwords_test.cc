#include "translating/native_app/dictionary/numberwords.h"

#include <cstdint>
#include <string>
#include <vector>

#include "absl/strings/match.h"
#include "absl/strings/str_split.h"
#include "gtest/gtest.h"

namespace translating::native_app::mergeddict {
namespace {

std::vector<std::string> Words(absl::string_view text) {
  return absl::StrSplit(text, ' ', absl::SkipEmpty());
}

struct ReadCase {
  const char* language;
  const char* text;
  size_t at;
  uint64_t value;
  NumberKind kind;
  size_t tokens;
};

TEST(NumberWordsTest, ReadsWholeTokensOnly) {
  const ReadCase kCases[] = {
      {"en", "twenty-one files", 0, 21, NumberKind::kCardinal, 1},
      {"en", "Forty - two files", 0, 42, NumberKind::kCardinal, 3},
      // A hyphen between blanks as the preprocessor passes it on.
      {"en", "Forty -- two files", 0, 42, NumberKind::kCardinal, 3},
      {"en", "five -- six files", 0, 5, NumberKind::kCardinal, 1},
      {"en", "one hundred and one", 0, 101, NumberKind::kCardinal, 4},
      {"en", "earned three billion euros", 1, 3000000000, NumberKind::kCardinal, 2},
      {"en", "two thousand three hundred forty-five", 0, 2345, NumberKind::kCardinal, 5},
      {"en", "ELEVEN FOLDERS", 0, 11, NumberKind::kCardinal, 1},
      {"en", "the second item", 1, 2, NumberKind::kOrdinal, 1},
      {"en", "the twenty-first row", 1, 21, NumberKind::kOrdinal, 1},
      {"en", "the one thousandth", 1, 1000, NumberKind::kOrdinal, 2},
      // A range and a list are two numbers.
      {"en", "two - three", 0, 2, NumberKind::kCardinal, 1},
      {"en", "one and two", 0, 1, NumberKind::kCardinal, 1},
      {"en", "two thirds", 1, 3, NumberKind::kFraction, 1},
      {"en", "a third", 1, 3, NumberKind::kFraction, 1},
      {"de", "einundzwanzig", 0, 21, NumberKind::kCardinal, 1},
      {"de", "dreihundertvierzig", 0, 340, NumberKind::kCardinal, 1},
      {"de", "zweitausenddreihundert", 0, 2300, NumberKind::kCardinal, 1},
      {"de", "hundertzwei", 0, 102, NumberKind::kCardinal, 1},
      {"de", "zwei Millionen dreihunderttausend Nutzer", 0, 2300000, NumberKind::kCardinal, 3},
      {"de", "eine Milliarde", 0, 1000000000, NumberKind::kCardinal, 2},
      {"de", "Sieben Bilder", 0, 7, NumberKind::kCardinal, 1},
      {"de", "F\u00dcNF", 0, 5, NumberKind::kCardinal, 1},
      // Capitals write "ß" as "SS".
      {"de", "DREISSIG DATEIEN", 0, 30, NumberKind::kCardinal, 1},
      {"de", "DREIUNDDREISSIGTAUSEND", 0, 33000, NumberKind::kCardinal, 1},
      {"de", "einhunderteine Millionen", 0, 101000000, NumberKind::kCardinal, 2},
      {"de", "zw\u00f6lf", 0, 12, NumberKind::kCardinal, 1},
      {"de", "eins", 0, 1, NumberKind::kCardinal, 1},
      {"de", "neunhunderteins", 0, 901, NumberKind::kCardinal, 1},
      {"de", "zweitausendeins", 0, 2001, NumberKind::kCardinal, 1},
      {"de", "die zweiten", 1, 2, NumberKind::kOrdinal, 1},
      {"de", "drei Viertel", 1, 4, NumberKind::kFraction, 1},
      {"de", "zwei Drittel", 1, 3, NumberKind::kFraction, 1},
  };
  for (const ReadCase& c : kCases) {
    const std::vector<std::string> tokens = Words(c.text);
    const absl::optional<NumberWords> number = ReadNumberWords(tokens, c.at, c.language);
    ASSERT_TRUE(number.has_value()) << c.text;
    EXPECT_EQ(number->value, c.value) << c.text;
    EXPECT_EQ(number->kind, c.kind) << c.text;
    EXPECT_EQ(number->tokens, c.tokens) << c.text;
  }
}

// Every ordinal ICU's rules spell reads as an ordinal before its noun,
// bare ("thousandth", "hundertste"), declined and in any letter case;
// "one" or "a" before a scale's ordinal or a tenth makes a fraction.
TEST(NumberWordsTest, ReadsOrdinalsBareDeclinedAndCapitalised) {
  const ReadCase kCases[] = {
      {"en", "the thousandth visitor", 1, 1000, NumberKind::kOrdinal, 1},
      {"en", "The Millionth Visitor", 1, 1000000, NumberKind::kOrdinal, 1},
      {"en", "the hundredth day", 1, 100, NumberKind::kOrdinal, 1},
      {"en", "THE THOUSANDTH PAGE", 1, 1000, NumberKind::kOrdinal, 1},
      {"en", "Thousandth visitor", 0, 1000, NumberKind::kOrdinal, 1},
      {"en", "the two thousandth day", 1, 2000, NumberKind::kOrdinal, 2},
      {"en", "Twelfth apple", 0, 12, NumberKind::kOrdinal, 1},
      {"en", "the thirtieth contact", 1, 30, NumberKind::kOrdinal, 1},
      {"en", "the eighth file", 1, 8, NumberKind::kOrdinal, 1},
      {"en", "one thousandth of a second", 0, 1, NumberKind::kCardinal, 1},
      {"en", "one thousandth of a second", 1, 1000, NumberKind::kFraction, 1},
      {"en", "a thousandth of it", 1, 1000, NumberKind::kFraction, 1},
      {"en", "a tenth of the files", 1, 10, NumberKind::kFraction, 1},
      {"en", "one third", 1, 3, NumberKind::kFraction, 1},
      {"en", "the one thousandth", 2, 1000, NumberKind::kOrdinal, 1},
      {"de", "die achte Datei", 1, 8, NumberKind::kOrdinal, 1},
      {"de", "Achter Fehler", 0, 8, NumberKind::kOrdinal, 1},
      {"de", "im achten Ordner", 1, 8, NumberKind::kOrdinal, 1},
      {"de", "DIE ZEHNTE DATEI", 1, 10, NumberKind::kOrdinal, 1},
      {"de", "der tausendste Besucher", 1, 1000, NumberKind::kOrdinal, 1},
      {"de", "den tausendsten Besucher", 1, 1000, NumberKind::kOrdinal, 1},
      {"de", "die hundertste Seite", 1, 100, NumberKind::kOrdinal, 1},
      {"de", "am hundertsten Tag", 1, 100, NumberKind::kOrdinal, 1},
      {"de", "der millionste Besucher", 1, 1000000, NumberKind::kOrdinal, 1},
      {"de", "drei Viertel", 1, 4, NumberKind::kFraction, 1},
      {"de", "ein Zehntel", 1, 10, NumberKind::kFraction, 1},
      {"de", "ein Tausendstel", 1, 1000, NumberKind::kFraction, 1},
  };
  for (const ReadCase& c : kCases) {
    const std::vector<std::string> tokens = Words(c.text);
    const absl::optional<NumberWords> number = ReadNumberWords(tokens, c.at, c.language);
    ASSERT_TRUE(number.has_value()) << c.text;
    EXPECT_EQ(number->value, c.value) << c.text;
    EXPECT_EQ(number->kind, c.kind) << c.text;
    EXPECT_EQ(number->tokens, c.tokens) << c.text;
  }
  // Written as said before a noun: bare, in the ending asked for.
  const struct {
    uint64_t value;
    const char* language;
    GermanEnding ending;
    const char* text;
  } kWritten[] = {
      {1000, "de", GermanEnding::kE, "tausendste"},
      {1000, "de", GermanEnding::kEn, "tausendsten"},
      {100, "de", GermanEnding::kBare, "hundertste"},
      {1000000, "de", GermanEnding::kEr, "millionster"},
      {30, "de", GermanEnding::kEn, "drei\u00dfigsten"},
      {12, "de", GermanEnding::kEr, "zw\u00f6lfter"},
      {1000, "en", GermanEnding::kBare, "thousandth"},
      {100, "en", GermanEnding::kBare, "hundredth"},
      {2000, "en", GermanEnding::kBare, "two thousandth"},
  };
  for (const auto& w : kWritten) {
    EXPECT_EQ(WriteNumberWords(w.value, NumberKind::kOrdinal, w.language, w.ending), w.text)
        << w.value;
  }
  EXPECT_EQ(WriteNumberWords(1000, NumberKind::kFraction, "de"), "Tausendstel");
  EXPECT_EQ(WriteNumberWords(100, NumberKind::kFraction, "de"), "Hundertstel");
  EXPECT_EQ(WriteNumberWords(1000, NumberKind::kFraction, "en"), "thousandth");
}

TEST(NumberWordsTest, NoNumberInPrefixesArticlesOrLoneNames) {
  const std::pair<const char*, const char*> kCases[] = {
      {"de", "Elfen"},     {"de", "Achtung"},   {"de", "Sieb"},     {"de", "zweidrei"},
      {"de", "ein"},       {"de", "einer"},     {"de", "Millionen"}, {"de", "Viertel"},
      {"de", "erst"},      {"en", "a"},         {"en", "seconds"},  {"en", "thousands"},
      {"en", "twentyone"}, {"en", "quarter"},   {"en", "often"},    {"en", "none"},
      {"en", "million"},   {"en", "two-three"},
  };
  for (const auto& [language, word] : kCases) {
    EXPECT_FALSE(ReadNumberWord(word, language).has_value()) << word;
  }
}

TEST(NumberWordsTest, KnowsTheWordsOfNumbers) {
  EXPECT_TRUE(IsNumberWordPart("hundred", "en"));
  EXPECT_TRUE(IsNumberWordPart("Twenty", "en"));
  EXPECT_TRUE(IsNumberWordPart("Millionen", "de"));
  EXPECT_TRUE(IsNumberWordPart("DREI\u00dfIG", "de"));
  EXPECT_FALSE(IsNumberWordPart("tent", "en"));
  EXPECT_FALSE(IsNumberWordPart("Elfen", "de"));
  EXPECT_FALSE(IsNumberWordPart("seven", "fr"));
  EXPECT_EQ(ReadScaleWord("Milliarden", "de"), absl::optional<uint64_t>(1000000000));
  EXPECT_EQ(WriteScaleWord(1000000000, false, "de"), "Milliarden");
  EXPECT_EQ(WriteScaleWord(1000000000, true, "de"), "Milliarde");
  EXPECT_EQ(WriteScaleWord(1000000000000, false, "en"), "trillion");
  EXPECT_FALSE(ReadScaleWord("seven", "en").has_value());
}

TEST(NumberWordsTest, ReadsTheFormsOfGermanOne) {
  const std::pair<const char*, GermanEnding> kCases[] = {
      {"erste", GermanEnding::kBare}, {"ersten", GermanEnding::kEn},
      {"erstem", GermanEnding::kEm},  {"zweiter", GermanEnding::kEr},
  };
  for (const auto& [word, ending] : kCases) {
    const absl::optional<NumberWords> number = ReadNumberWord(word, "de");
    ASSERT_TRUE(number.has_value()) << word;
    EXPECT_EQ(number->ending, ending) << word;
  }
}

TEST(NumberWordsTest, WritesEachLanguagesWords) {
  EXPECT_EQ(WriteNumberWords(21, NumberKind::kCardinal, "en"), "twenty-one");
  EXPECT_EQ(WriteNumberWords(21, NumberKind::kCardinal, "de"), "einundzwanzig");
  EXPECT_EQ(WriteNumberWords(1, NumberKind::kCardinal, "de", GermanEnding::kE), "eine");
  EXPECT_EQ(WriteNumberWords(1, NumberKind::kCardinal, "de", GermanEnding::kEm), "einem");
  EXPECT_EQ(WriteNumberWords(2300, NumberKind::kCardinal, "de"), "zweitausenddreihundert");
  EXPECT_EQ(WriteNumberWords(1000000, NumberKind::kCardinal, "de"), "eine Million");
  EXPECT_EQ(WriteNumberWords(3000000000, NumberKind::kCardinal, "de"), "drei Milliarden");
  // A count before a scale word takes its feminine, as ICU spells it.
  EXPECT_EQ(WriteNumberWords(101000000, NumberKind::kCardinal, "de"),
            "einhunderteine Millionen");
  EXPECT_EQ(WriteNumberWords(21000000000, NumberKind::kCardinal, "de"),
            "einundzwanzig Milliarden");
  EXPECT_EQ(WriteNumberWords(3000000000, NumberKind::kCardinal, "en"), "three billion");
  EXPECT_EQ(WriteNumberWords(1000000000000, NumberKind::kCardinal, "de"), "eine Billion");
  EXPECT_EQ(WriteNumberWords(1000000000000, NumberKind::kCardinal, "en"), "one trillion");
  EXPECT_EQ(WriteNumberWords(2, NumberKind::kOrdinal, "de", GermanEnding::kEn), "zweiten");
  EXPECT_EQ(WriteNumberWords(21, NumberKind::kOrdinal, "en"), "twenty-first");
  EXPECT_EQ(WriteNumberWords(3, NumberKind::kFraction, "de"), "Drittel");
  EXPECT_EQ(WriteNumberWords(4, NumberKind::kFraction, "en", GermanEnding::kBare, true),
            "quarters");
  EXPECT_EQ(WriteNumberWords(2, NumberKind::kFraction, "de", GermanEnding::kBare, true),
            "H\u00e4lften");
}

TEST(NumberWordsTest, TranslatesInTheSourcesLetterCase) {
  const std::vector<std::string> tokens = {"SIEBEN", "Drei", "elf"};
  NumberWords seven{7, NumberKind::kCardinal, 1};
  EXPECT_EQ(TranslateNumberWords(tokens, 0, seven, "de", GermanEnding::kBare), "SEVEN");
  NumberWords three{3, NumberKind::kCardinal, 1};
  EXPECT_EQ(TranslateNumberWords(tokens, 1, three, "de", GermanEnding::kBare), "Three");
  NumberWords eleven{11, NumberKind::kCardinal, 1};
  EXPECT_EQ(TranslateNumberWords(tokens, 2, eleven, "de", GermanEnding::kBare), "eleven");
}

// Whatever the writer writes the reader reads back as the same number,
// and no soft hyphen of ICU's German reaches the text.
TEST(NumberWordsTest, ReadsBackWhatItWrites) {
  std::vector<uint64_t> values;
  for (uint64_t value = 0; value <= 2100; ++value) values.push_back(value);
  for (uint64_t value = 7; value < 1000000000000000ull; value = value * 37 + 11) {
    values.push_back(value);
  }
  for (const char* language : {"en", "de"}) {
    for (uint64_t value : values) {
      for (NumberKind kind : {NumberKind::kCardinal, NumberKind::kOrdinal}) {
        const std::string text = WriteNumberWords(value, kind, language);
        if (text.empty()) {
          EXPECT_TRUE(kind == NumberKind::kOrdinal && value >= 1000000) << value;
          continue;
        }
        ASSERT_FALSE(absl::StrContains(text, "\u00ad")) << text;
        const std::vector<std::string> tokens = Words(text);
        const absl::optional<NumberWords> number = ReadNumberWords(tokens, 0, language);
        // "ein" alone is the article's spelling.
        if (value == 1 && kind == NumberKind::kCardinal && language == std::string("de")) {
          EXPECT_FALSE(number.has_value());
          continue;
        }
        ASSERT_TRUE(number.has_value()) << language << " " << text;
        EXPECT_EQ(number->value, value) << language << " " << text;
        EXPECT_EQ(number->kind, kind) << language << " " << text;
        EXPECT_EQ(number->tokens, tokens.size()) << language << " " << text;
      }
    }
  }
}

}  // namespace
}  // namespace translating::native_app::mergeddict
