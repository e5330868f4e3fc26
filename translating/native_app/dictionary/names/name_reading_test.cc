// The names of a reading on the demo package: kept tokens, acronyms, slash
// codes, words in capitals and names of ordinary words.
#include "translating/native_app/dictionary/names/name_reading.h"

#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "translating/native_app/dictionary/names/kept_names.h"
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
      {"en", "Answer YES", "YES", Read::kEmphasis},
      {"en", "NEVER share the list.", "NEVER", Read::kEmphasis},
      {"en", "It is VERY old.", "VERY", Read::kEmphasis},
      {"en", "The NEW window is open.", "NEW", Read::kEmphasis},
      {"de", "Das Fenster ist LEER.", "LEER", Read::kEmphasis},
      {"de", "Stand: AKTIV|INAKTIV", "AKTIV", Read::kEmphasis},
      {"en", "The LOP sensor is broken.", "LOP", Read::kName},
      {"en", "DIM mode is on.", "DIM", Read::kName},
      {"en", "Power source (UPS)", "UPS", Read::kName},
      {"de", "Der HUT meldet einen Fehler.", "HUT", Read::kName},
      {"de", "Das Modul RAD ist aus.", "RAD", Read::kName},
      // Nothing shows a name or weight: neither stressed nor kept by the
      // reading, but where the package's names keep it (below).
      {"en", "Press NEW, then close the window.", "NEW", Read::kNotStressed},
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

// The names the package keeps of a text (PackageNamesIn), and of them
// those nothing decides: words in capitals by their class and place, runs
// of capitalised words wherever they stand.
TEST_F(TextReadingTest, PackageNamesAndTheUndecided) {
  const struct {
    const char* language;
    const char* text;
    std::vector<std::string> names;
    std::vector<std::string> undecided;
  } kCases[] = {
      {"en", "The LOP sensor is broken.", {"LOP"}, {}},
      {"en", "ICES is not available.", {"ICES"}, {"ICES"}},
      {"en", "Weather data by MET (%s)", {"MET"}, {"MET"}},
      {"en", "Please do NOT share ALL files.", {}, {}},
      {"de", "Bitte entfernen Sie alle DATEN.", {"DATEN"}, {"DATEN"}},
      {"de", "Der RAT prüft alle Anträge.", {"RAT"}, {}},
      {"en", "Sync your notes with Paper Moon.", {"Paper Moon"}, {}},
      {"en", "Welcome to Cedar Bucket!", {"Cedar Bucket"}, {}},
      {"en", "Silver Ladder Plus could not start.", {"Silver Ladder Plus"}, {}},
      {"en", "Rusty Falcon is paused.", {"Rusty Falcon"}, {"Rusty Falcon"}},
      {"en", "Soon Harbor Sync is paused.", {"Harbor Sync"}, {}},
      {"en", "We met in New York.", {}, {}},
      {"de", "Starten Sie Stille Post neu.", {"Stille Post"}, {"Stille Post"}},
      {"de", "Mit Grüner Zweig planen Sie Beete.", {"Grüner Zweig"}, {}},
      {"de", "Mondlicht Radio sendet ab 8 Uhr.", {"Mondlicht Radio"}, {}},
      {"de", "Goldene Möwe sendet keine Nachrichten.", {"Goldene Möwe"}, {"Goldene Möwe"}},
      {"de", "Grüne Äpfel sind sauer.", {}, {}},
      {"de", "Gestern traf ich Herrn Klein.", {}, {}},
      {"de", "Er sagte „Gute Nacht“.", {}, {}},
      {"de", "Sieben Milliarden Ordner exportiert.", {}, {}},
  };
  for (const auto& c : kCases) {
    std::vector<std::string> undecided;
    const std::vector<std::string> names = PackageNamesIn(
        absl::string_view(c.language) == "en" ? *english_ : *german_, c.text, &undecided);
    EXPECT_EQ(names, c.names) << c.text;
    EXPECT_EQ(undecided, c.undecided) << c.text;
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
