// What the maker reads: a text with nothing to read, a label's ordinals.
#include "translating/native_app/dictionary/textreader.h"

#include <cstdint>
#include <vector>

#include "gtest/gtest.h"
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

}  // namespace
}  // namespace translating::native_app::mergeddict
