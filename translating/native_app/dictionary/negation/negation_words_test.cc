#include "translating/native_app/dictionary/negation/negation_words.h"

#include "gtest/gtest.h"

namespace translating::native_app::mergeddict {
namespace {

TEST(IsNegatedTest, NegationWordsOfEachLanguage) {
  const struct {
    const char* text;
    const char* language;
    bool negated;
  } kCases[] = {
      {"Cannot open %s", "en", true},
      {"Don't feed the goats", "en", true},
      {"Don\u2019t feed the goats", "en", true},
      {"NO FILES", "en", true},
      {"Unable to read file", "en", true},
      {"Save without asking", "en", true},
      {"Nothing to do", "en", false},
      {"Notes and Knots", "en", false},
      {"Open \u201cnot\u201d", "en", true},
      {"Datei kann nicht gelesen werden", "de", true},
      {"Keine Dateien", "de", true},
      {"Speichern fehlgeschlagen", "de", true},
      {"Nein", "de", true},
      {"Kei_ne Dateien", "de", true},
      {"Ni&cht", "de", true},
      {"Nicht_", "de", true},
      {"Keinerlei Nichtigkeit", "de", false},
      {"Scheune \u00f6ffnen", "de", false},
      {"nicht", "fr", false},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(IsNegated(c.text, c.language), c.negated)
        << c.text << " (" << c.language << ")";
  }
}

}  // namespace
}  // namespace translating::native_app::mergeddict
