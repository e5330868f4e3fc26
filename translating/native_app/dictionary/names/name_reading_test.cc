// The names of a reading on the demo package: kept tokens, acronyms, slash
// codes and words in capitals.
#include "translating/native_app/dictionary/names/name_reading.h"

#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "translating/native_app/dictionary/textreader.h"
#include "translating/native_app/dictionary/textreading_testing.h"

namespace translating::native_app::mergeddict {
namespace {

TEST_F(TextReadingTest, KeptTokensAcronymsSlashCodesAndStates) {
  const std::string text = "Send %s via KT/PAU and turn QZX on/off.";
  const size_t placeholder = text.find("%s");
  const TextReading reading =
      ReadText(english_, text, "en", {{placeholder, placeholder + 2, KeptAs::kPlaceholder}});
  std::vector<std::string> kept;
  for (const TextToken& token : reading.tokens()) {
    if (token.kept != KeptAs::kNotKept) kept.emplace_back(reading.TokenText(token));
  }
  EXPECT_EQ(kept, (std::vector<std::string>{"%s", "KT/PAU", "QZX"}));
  int pairs = 0;
  for (const TextToken& token : reading.tokens()) {
    if (token.state_pair >= 0) {
      ++pairs;
      EXPECT_EQ(token.state_joiner, '/');
    }
  }
  EXPECT_EQ(pairs, 2);
  // A word in capitals the package spells in small letters is written so
  // for weight.
  const TextReading weight = ReadText(english_, "Do NOT close the window.", "en", {});
  for (const TextToken& token : weight.tokens()) {
    EXPECT_NE(token.kept, KeptAs::kAcronym) << weight.TokenText(token);
  }
}

// A word in capitals amid small letters: a name after a noun naming a
// field or key and in quotes, a word of the language written for weight,
// or an acronym (the package's own, made up, or two letters), which the
// rules of acronyms decide as before.
TEST_F(TextReadingTest, WordsInCapitalsByTheirPlace) {
  enum class Read { kName, kEmphasis, kAcronym, kNotStressed };
  const struct {
    const char* language;
    const char* text;
    const char* word;
    Read read;
  } kCases[] = {
      {"de", "Im Feld TAG steht nichts.", "TAG", Read::kName},
      {"de", "Die Spalte NAME fehlt", "NAME", Read::kName},
      {"de", "Geben Sie \"NEU\" ein.", "NEU", Read::kName},
      {"en", "The option SIZE is wrong.", "SIZE", Read::kName},
      {"en", "Set the variable PATH first.", "PATH", Read::kName},
      {"de", "TAG und Nacht", "TAG", Read::kEmphasis},
      {"de", "Sind Sie sicher? JA, bitte.", "JA", Read::kEmphasis},
      {"de", "Nur NEUE Fenster", "NEUE", Read::kEmphasis},
      {"en", "Press NEW, then close the window.", "NEW", Read::kEmphasis},
      {"en", "Answer YES", "YES", Read::kEmphasis},
      {"en", "Plug in the USB stick.", "USB", Read::kAcronym},
      {"en", "The ZVBK is ready.", "ZVBK", Read::kAcronym},
      {"de", "Der QRT ist bereit.", "QRT", Read::kAcronym},
      {"en", "HO is ready", "HO", Read::kAcronym},
      {"de", "FEHLER: nichts gefunden", "FEHLER", Read::kNotStressed},
  };
  for (const auto& c : kCases) {
    const TextReading reading =
        ReadText(absl::string_view(c.language) == "en" ? english_ : german_, c.text, c.language, {});
    bool found = false;
    for (const TextToken& token : reading.tokens()) {
      if (reading.TokenText(token) != c.word) continue;
      found = true;
      switch (c.read) {
        case Read::kName:
          EXPECT_EQ(token.kept, KeptAs::kAcronym) << c.text;
          EXPECT_FALSE(token.emphasis) << c.text;
          break;
        case Read::kAcronym:
        case Read::kNotStressed:
          EXPECT_FALSE(token.emphasis) << c.text;
          break;
        case Read::kEmphasis:
          EXPECT_EQ(token.kept, KeptAs::kNotKept) << c.text;
          EXPECT_TRUE(token.emphasis) << c.text;
          break;
      }
    }
    EXPECT_TRUE(found) << c.text;
  }
}

// A placeholder's letters ("%d") are no text in small letters: the words
// of a text in capitals around it stress nothing.
TEST_F(TextReadingTest, PlaceholderMakesNoWordInCapitalsEmphasis) {
  const TextReading reading =
      ReadText(english_, "%d FILES: OPEN THE LIST NOW.", "en", {{0, 2, KeptAs::kPlaceholder}});
  for (const TextToken& token : reading.tokens()) {
    EXPECT_FALSE(token.emphasis) << reading.TokenText(token);
  }
}

}  // namespace
}  // namespace translating::native_app::mergeddict
