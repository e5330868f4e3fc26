// Names a word's shape or the words around it show, through
// lingoweave-translate on the demo package: words joined by hyphens or dots
// that no dictionary holds as one word, a word after a noun that names what
// follows or before "to version N", and the words of a command line in
// quotes or options joined by a slash. The found lines replayed, and each
// rule again in positions of our own; what stays words stays translated.
#include <map>
#include <string>
#include <vector>

#include "absl/strings/match.h"
#include "absl/strings/str_cat.h"
#include "absl/strings/str_split.h"
#include "absl/strings/strip.h"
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

// A line, the name it keeps once as written (empty: none), a word it must
// not hold, and whether it is reported as kept without a rule's decision.
struct JoinedNameCase {
  std::string line;
  std::string kept;
  std::string not_held = "";
  bool undecided = false;
};

class JoinedNamesProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = ::translating::native_app::mergeddict::testing::MakeTestDirectory("joined_names");
  }

  static std::vector<std::string> FoundLines(const std::string& file) {
    return absl::StrSplit(ReadWholeFile(absl::StrCat(LW_TRANSLATE_TESTDATA, "/", file)), '\n',
                          absl::SkipEmpty());
  }

  // Translates the cases from `from` in one run: each keeps its name once,
  // holds no word it must not, and is reported as kept so exactly where it
  // is undecided; no line reports a kept token lost.
  void ExpectCases(const std::string& from, const std::vector<JoinedNameCase>& cases) {
    std::vector<std::string> lines;
    for (const JoinedNameCase& c : cases) lines.push_back(c.line);
    ProgramRun run;
    const std::vector<std::string> out = RunOverLines(
        dir_, {"--from", from, "--to", from == "en" ? "de" : "en"}, lines, &run);
    EXPECT_EQ(run.err.find("not all kept"), std::string::npos) << run.err;
    const std::map<int, std::string> reported = ReportedLines(run.err);
    for (size_t i = 0; i < cases.size(); ++i) {
      const JoinedNameCase& c = cases[i];
      if (!c.kept.empty()) {
        EXPECT_EQ(WholeOccurrences(out[i], c.kept), 1u) << c.line << " -> " << out[i];
      }
      if (!c.not_held.empty()) {
        EXPECT_EQ(WholeOccurrences(out[i], c.not_held), 0u) << c.line << " -> " << out[i];
      }
      const auto report = reported.find(static_cast<int>(i) + 1);
      const bool said_kept = report != reported.end() &&
                             absl::StrContains(report->second, "kept as written, as names");
      EXPECT_EQ(said_kept, c.undecided)
          << c.line << " -> " << out[i] << (report != reported.end() ? report->second : "");
    }
  }

  std::string dir_;
};

// The found lines: each name and command line kept as written, and the one
// the dictionaries also hold as a noun before a naming noun kept and said.
TEST_F(JoinedNamesProgramTest, FoundJoinedNamesAndCommandLinesComeOutAsWritten) {
  const std::vector<std::string> english =
      FoundLines("translate_en_de_joined_name_or_code_line_translated.txt");
  ASSERT_EQ(english.size(), 5u);
  ExpectCases("en", {{english[0], "tide-chart", "Gezeitentafel", /*undecided=*/true},
                     {english[1], "well-being", "Wohlbefinden"},
                     {english[2], "chat-room", "Plauschecke"},
                     {english[3], "tool-box", "Werkzeugkasten"},
                     {english[4], "apt list --upgradable", "begabt"}});
  const std::vector<std::string> german =
      FoundLines("translate_de_en_joined_name_or_code_line_translated.txt");
  ASSERT_EQ(german.size(), 2u);
  const std::vector<std::string> unit = FoundLines("translate_de_en_unit_file_name_translated.txt");
  ASSERT_EQ(unit.size(), 1u);
  ExpectCases("de", {{german[0], "noten-schlüssel", "key"},
                     {german[1], "sudo apt full-upgrade", "Aptian"},
                     {unit[0], "nacht-wache.service", "night"}});
}

// The rules in positions the found lines do not use: the naming noun first,
// after a possessive, in a question, before a version in German, the name
// before its noun, dotted, capitalised; command lines of a listed program,
// of an option, and of an unknown one, said to be kept; options joined by a
// slash.
TEST_F(JoinedNamesProgramTest, NamesByTheirSlotInOtherPositions) {
  ExpectCases("en", {{"Our service chat-room is down.", "chat-room", "Plauschecke"},
                     {"Is the tool well-being running?", "well-being", "Wohlbefinden"},
                     {"Upgrade snow-drift to version 2.", "snow-drift"},
                     {"Update the moon-dial package.", "moon-dial"},
                     {"Open tool-box.service now.", "tool-box.service"},
                     {"Install the app Mossgate now.", "Mossgate"},
                     {"Please run 'sudo apt update' first.", "sudo apt update"},
                     {"Type \"make install\" to build it.", "make install"},
                     {"Run \"zorbctl start\" to begin.", "zorbctl start", "", /*undecided=*/true},
                     {"Option \"--command/-e\" requires an argument.", "--command/-e", "Befehl"},
                     {"Use -h/--help for help.", "-h/--help"}});
  ExpectCases("de", {{"Dienst fenster-putzer.timer läuft nicht.", "fenster-putzer.timer"},
                     {"Mit dem Werkzeug licht-blick prüfen Sie Fehler.", "licht-blick"},
                     {"Aktualisieren Sie berg-blick auf Version 3.", "berg-blick"},
                     {"Der Dienst Nacht-Wache läuft.", "Nacht-Wache", "Night"},
                     {"Die App Eulenpost zeigt jede Sicherung.", "Eulenpost"},
                     {"Führen Sie „git pull --rebase“ aus.", "git pull --rebase"},
                     {"Mit -v/--verbose sehen Sie mehr.", "-v/--verbose"}});
}

// A German word in small letters after a naming noun is no noun of the
// sentence, German nouns being capitalised: a name wherever the noun
// stands (first, after a verb, in brackets, before a status); but an
// infinitive that ends a label is its verb, and a noun with its capital
// after the naming noun is read as words.
TEST_F(JoinedNamesProgramTest, GermanWordsInSmallLettersAfterANamingNoun) {
  ExpectCases("de", {{"Das Paket baum ist installiert.", "baum", "tree"},
                     {"Der Dienst wolke läuft.", "wolke", "cloud"},
                     {"Installieren Sie das Paket baum.", "baum", "tree"},
                     {"Album (das Modul garten)", "garten", "garden"},
                     {"Das Werkzeug hammer gespeichert.", "hammer"},
                     {"Das Paket herunterladen", "", "herunterladen"},
                     {"Das Programm beenden", "", "beenden"}});
}

// What the slots do not make names: a quoted phrase of words, a compound
// the dictionaries hold as an adjective after a naming noun, an ordinary
// noun before a version, and a word in small letters after a naming noun
// that the package does not know (copied and reported, never kept
// silently).
TEST_F(JoinedNamesProgramTest, WordsInTheSameSlotsStayWords) {
  ExpectCases("en", {{"Click \"Move it here\" to go on.", "", "Move it here"},
                     {"Type \"hello world\" in the box.", "", "hello"},
                     {"Is this folder read-only?", "", "read-only"},
                     {"Make the file read-only.", "", "read-only"},
                     {"Update the system to version 5.", "", "system"}});
  ProgramRun run;
  const std::vector<std::string> out =
      RunOverLines(dir_, {"--from", "de", "--to", "en"}, {"Die Datei schnarcht."}, &run);
  EXPECT_TRUE(absl::StrContains(run.err, "no translation for \"schnarcht\"")) << run.err;
}

// Words joined by hyphens by their place: one the dictionaries hold stays
// translated wherever it stands; one they do not is a name, but where a
// compound stands and each part is a word (before a noun, after a
// determiner: the parts' words, reported where the package says none).
TEST_F(JoinedNamesProgramTest, JoinedWordsByTheirPlace) {
  ExpectCases("en", {{"Start gnome-weather now.", "gnome-weather"},
                     {"gnome-weather shows the weather.", "gnome-weather"},
                     {"Use drag-and-drop to move it.", "", "drag-and-drop"},
                     {"Send an e-mail.", "", "e-mail"}});
  ExpectCases("de", {{"Das Bild ist schwarz-weiß.", "", "schwarz-weiß"},
                     {"Die schwarz-weiße Ansicht ist an.", "", "schwarz-weiße"},
                     {"Starten Sie wolken-waechter neu.", "wolken-waechter"}});
  ProgramRun run;
  RunOverLines(dir_, {"--from", "en", "--to", "de"}, {"Open the cloud-sync settings."}, &run);
  EXPECT_TRUE(absl::StrContains(run.err, "no translation for \"cloud-sync\"")) << run.err;
}

// The trial's hyphen lines: a compound is translated (never copied as
// written), a name kept once as written. "tree-house" is a noun the
// dictionaries hold ("tree house") in a place any word may take, so it
// stays translated: nothing in its line marks it as a name.
TEST_F(JoinedNamesProgramTest, TrialHyphenLinesTranslateCompoundsAndKeepNames) {
  std::vector<JoinedNameCase> english;
  std::vector<JoinedNameCase> german;
  const std::vector<std::string> rows =
      absl::StrSplit(ReadWholeFile(absl::StrCat(LW_TRANSLATE_TESTDATA, "/trial_hyphens.tsv")),
                     '\n', absl::SkipEmpty());
  ASSERT_EQ(rows.size(), 51u);
  for (size_t r = 1; r < rows.size(); ++r) {
    const std::vector<std::string> row = absl::StrSplit(rows[r], '\t');
    ASSERT_EQ(row.size(), 5u) << rows[r];
    if (row[2] == "C23") continue;
    JoinedNameCase c{row[0], ""};
    if (row[4] == "name") {
      c.kept = row[1].substr(row[1].find(' ') + 1);
    } else {
      // The compound as written: the line's word that holds a hyphen.
      for (absl::string_view word : absl::StrSplit(row[0], ' ')) {
        if (absl::StrContains(word, "-")) c.not_held = std::string(absl::StripSuffix(word, "."));
      }
    }
    (row[3] == "en" ? english : german).push_back(c);
  }
  ExpectCases("en", english);
  ExpectCases("de", german);
}

}  // namespace
}  // namespace lingoweave::examples
