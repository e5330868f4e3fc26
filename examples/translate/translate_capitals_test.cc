// Words in capitals amid small letters: names after a noun that names a
// field or key, in quotes and where a name stands are kept; words of the
// language written for weight are translated and keep their capitals;
// acronyms are kept; a word whose class and place decide nothing is kept
// and reported.

#include <map>
#include <string>
#include <vector>

#include "absl/strings/ascii.h"
#include "absl/strings/str_cat.h"
#include "absl/strings/str_join.h"
#include "absl/strings/str_split.h"
#include "examples/translate/program_testing.h"
#include "gtest/gtest.h"
#include "translating/native_app/dictionary/package_testing.h"

namespace lingoweave::examples {
namespace {

using program_testing::ProgramRun;
using program_testing::ReadWholeFile;
using program_testing::ReportedLines;
using program_testing::RunOverLines;
using program_testing::WholeOccurrences;

struct CapitalsCase {
  std::string line;
  // Words the translation holds as written, and words it must not hold.
  std::vector<std::string> held;
  std::vector<std::string> not_held;
  // The words the line is reported for as kept only because nothing
  // showed whether they are names; a line without is not reported.
  std::vector<std::string> undecided = {};
};

class CapitalsProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = ::translating::native_app::mergeddict::testing::MakeTestDirectory("capitals");
  }

  // Translates the lines in one run: every line translated, each holding
  // its words, reported only for its undecided words.
  void ExpectCases(const std::string& from, const std::string& to,
                   const std::vector<CapitalsCase>& cases) {
    std::vector<std::string> lines;
    bool any_undecided = false;
    for (const CapitalsCase& c : cases) {
      lines.push_back(c.line);
      any_undecided = any_undecided || !c.undecided.empty();
    }
    ProgramRun run;
    const std::vector<std::string> out =
        RunOverLines(dir_, {"--from", from, "--to", to}, lines, &run);
    EXPECT_EQ(run.exit_code, any_undecided ? 1 : 0) << run.err;
    const std::map<int, std::string> reported = ReportedLines(run.err);
    for (size_t i = 0; i < cases.size() && i < out.size(); ++i) {
      for (const std::string& word : cases[i].held) {
        EXPECT_GT(WholeOccurrences(out[i], word), 0u) << lines[i] << " -> " << out[i] << ": " << word;
      }
      for (const std::string& word : cases[i].not_held) {
        EXPECT_EQ(WholeOccurrences(out[i], word), 0u) << lines[i] << " -> " << out[i] << ": " << word;
      }
      const auto report = reported.find(static_cast<int>(i + 1));
      if (cases[i].undecided.empty()) {
        EXPECT_TRUE(report == reported.end()) << lines[i] << ": " << report->second;
        continue;
      }
      std::vector<std::string> quoted;
      for (const std::string& word : cases[i].undecided) quoted.push_back(absl::StrCat("\"", word, "\""));
      EXPECT_EQ(report == reported.end() ? "" : report->second,
                absl::StrCat("lingoweave-translate: line ", i + 1,
                             ": translated; kept as written, as names: ", absl::StrJoin(quoted, ", ")))
          << lines[i] << " -> " << out[i];
    }
  }

  static std::vector<std::string> FoundLines(const std::string& file) {
    return absl::StrSplit(ReadWholeFile(absl::StrCat(LW_TRANSLATE_TESTDATA, "/", file)), '\n',
                          absl::SkipEmpty());
  }

  std::string dir_;
};

// The found lines: the stressed answers come out translated in capitals.
TEST_F(CapitalsProgramTest, FoundWordsForWeightTranslatedInCapitals) {
  const std::vector<std::string> lines = FoundLines("translate_de_en_weight_word_in_capitals_kept.txt");
  ASSERT_EQ(lines.size(), 2u);
  ExpectCases("de", "en",
              {{lines[0], {"YES", "NO"}, {"JA", "NEIN"}}, {lines[1], {"NEW"}, {"NEU"}}});
  const std::vector<std::string> never = FoundLines("translate_en_de_emphasis_never_in_small_letters.txt");
  ASSERT_EQ(never.size(), 2u);
  ExpectCases("en", "de", {{never[0], {"NIE"}, {"nie", "NEVER"}}, {never[1], {"NIE"}, {"nie", "NEVER"}}});
}

// The found lines: acronyms that are words too are kept, in a text in
// capitals too; one whose class and place decide nothing is kept and
// reported.
TEST_F(CapitalsProgramTest, FoundAcronymsThatAreWordsKept) {
  const std::vector<std::string> english =
      FoundLines("translate_en_de_acronym_in_wrapper_or_word_acronym_translated.txt");
  ASSERT_EQ(english.size(), 3u);
  const std::vector<std::string> dim =
      FoundLines("translate_en_de_word_acronym_or_name_of_words_translated.txt");
  ASSERT_EQ(dim.size(), 2u);
  ExpectCases("en", "de",
              {{english[0], {"BT", "BV"}, {"SCHWARZER"}},
               {english[1], {"LOP", "Sensor"}, {"HERABSINKEN"}},
               {english[2], {"ICES"}, {"VEREIST"}, {"ICES"}},
               {dim[0], {"DIM"}, {"ABBLENDEN"}}});
  const std::vector<std::string> german =
      FoundLines("translate_de_en_word_acronym_or_name_of_words_translated.txt");
  ASSERT_EQ(german.size(), 6u);
  ExpectCases("de", "en",
              {{german[0], {"BUND", "export"}, {"covenant"}},
               {german[4], {"RAD", "module"}, {"WHEEL", "wheel"}}});
}

// The rule in other positions: first, last, before a comma, in a label;
// and where it keeps: a name after its noun or in quotes, a heading, an
// acronym; and where class and place decide nothing, kept and reported.
TEST_F(CapitalsProgramTest, WordsInCapitalsByTheirPlace) {
  ExpectCases("de", "en",
              {{"NEU ist das Fenster.", {"NEW"}, {"NEU"}},
               {"NEUE Liste", {"NEW"}, {"NEUE"}},
               {"Wählen Sie KLEINE Symbole.", {"SMALL"}, {"KLEINE"}},
               {"Das Fenster ist LEER.", {"EMPTY"}, {"LEER"}},
               {"Löschen Sie NICHT alle Dateien.", {"NOT"}, {"NICHT"}},
               {"Antworten Sie NEIN.", {"NO"}, {"NEIN"}},
               // Read apart from the word after it, whatever phrase the two
               // make in small letters.
               {"Lesen Sie die Liste SEHR genau.", {"VERY"}, {"SEHR"}},
               {"Im Feld TAG steht nichts.", {"TAG"}, {}},
               {"Drücken Sie die Taste ENDE.", {"ENDE"}, {}},
               {"Geben Sie \"NEU\" ein.", {"NEU"}, {}},
               {"FEHLER: %s", {"ERROR"}, {"FEHLER"}},
               {"Die QRT ist mit USB verbunden.", {"QRT", "USB"}, {}},
               // Nouns of the package where a name stands: after an
               // article or a naming noun, before a hyphen.
               {"Heute meldet der HUT einen Fehler.", {"HUT"}, {"HAT", "hat"}},
               {"Starten Sie das Modul RAD neu.", {"RAD"}, {"WHEEL", "wheel"}},
               {"RAD-Export gestartet", {"RAD"}, {"WHEEL", "wheel"}},
               // A noun after a quantifier, or before a comma: nothing
               // shows a name or weight.
               {"Bitte entfernen Sie alle DATEN.", {"DATEN"}, {"DATA"}, {"DATEN"}},
               {"DATEN, Bilder und Musik", {"DATEN"}, {"DATA"}, {"DATEN"}}});
  ExpectCases("en", "de",
              {{"Then press YES, please.", {"JA"}, {"YES"}},
               {"Please NEVER share the list.", {"NIE"}, {"NEVER", "nie"}},
               {"Do NOT close the window.", {"NICHT"}, {"NOT"}},
               {"Close ALL the lists.", {"ALLE"}, {"ALL"}},
               {"The NEW window is open.", {"NEUE"}, {"NEW"}},
               {"The window is EMPTY.", {"LEER"}, {"EMPTY"}},
               // In a label the composer words: the weight word before its
               // adjective, never a name joined to the noun.
               {"VERY old window", {"SEHR"}, {"VERY"}},
               {"REALLY small list", {"WIRKLICH"}, {"REALLY"}},
               {"The option SIZE is wrong.", {"SIZE"}, {}},
               {"Set the variable PATH first.", {"PATH"}, {}},
               {"Plug in the USB stick and the XKW.", {"USB", "XKW"}, {}},
               // Words of the package where a name stands: first or amid the
               // sentence before a noun, after a number or an article.
               {"LOP sensors are broken.", {"LOP"}, {"HERABSINKEN"}},
               {"Two LOP sensors are broken.", {"LOP"}, {"HERABSINKEN"}},
               {"The sensor of the LOP is broken.", {"LOP"}, {"HERABSINKEN"}},
               {"Enable DIM mode.", {"DIM"}, {"ABBLENDEN"}},
               // After "where is" a thing is asked for, not how it is.
               {"Where is DIM?", {"DIM"}, {"BESCHR\u00c4NKT", "ABBLENDEN"}},
               {"So where is BRIGHT now?", {"BRIGHT"}, {"HELL"}, {"BRIGHT"}},
               // Nothing shows a name or weight.
               {"NEW opens a window.", {"NEW"}, {"NEU"}, {"NEW"}},
               {"Print the list, then choose NEW", {"NEW"}, {"NEU"}, {"NEW"}},
               {"Weather data by MET (%s)", {"MET"}, {"TRAF"}, {"MET"}}});
}

// A German text wholly in capitals: its nouns are words the package holds
// with their capital ("KNOPF", "SEITE" are no acronyms of no word),
// translated and unreported wherever they stand (first, after a number
// word, in brackets, before a colon), while an acronym stays.
TEST_F(CapitalsProgramTest, GermanTextInCapitalsReadsItsNouns) {
  ExpectCases("de", "en",
              {{"DER ZWEITE KNOPF IST ROT.", {"BUTTON"}, {"KNOPF"}},
               {"KNOPF UND LISTE", {"BUTTON"}, {"KNOPF"}},
               {"MIT DIESEM KNOPF ÖFFNEN SIE ZWEI ORDNER.", {"BUTTON"}, {"KNOPF"}},
               {"DIE LISTE (DRITTE SEITE)", {"THIRD"}, {"SEITE"}},
               {"DIE ERSTE SEITE: ÖFFNEN SIE DIE LISTE.", {"FIRST"}, {"SEITE"}},
               {"DIE GPS-KARTE IST LEER.", {"GPS"}, {"KARTE"}}});
}

// In a text wholly in capitals a word after a number or a placeholder is a
// word of the text, translated and written in capitals: no name.
TEST_F(CapitalsProgramTest, WordsAfterANumberInATextInCapitals) {
  ExpectCases("en", "de",
              {{"12 FILES DELETED.", {"DATEIEN"}, {"FILES"}},
               {"THE FILES: 4 PAGES SAVED.", {"SEITEN"}, {"PAGES"}},
               {"%d FOLDERS IN THE LIST", {"ORDNER"}, {"FOLDERS"}}});
}

}  // namespace
}  // namespace lingoweave::examples
