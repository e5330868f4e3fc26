// Words joined by hyphens: an English one the catalogues or dictionaries
// hold whole is translated whole, in the word class its place gives it,
// never as the senses of its parts; one none holds is kept as written. A
// German one translates its parts, its last as the head, and keeps a first
// part that is an acronym as written.

#include <string>
#include <vector>

#include "absl/strings/ascii.h"
#include "absl/strings/str_cat.h"
#include "absl/strings/str_split.h"
#include "examples/translate/program_testing.h"
#include "gtest/gtest.h"
#include "translating/native_app/dictionary/package_testing.h"

namespace lingoweave::examples {
namespace {

using program_testing::ProgramRun;
using program_testing::ReadWholeFile;
using program_testing::RunOverLines;
using program_testing::WholeOccurrences;

struct CompoundCase {
  std::string line;
  // Words the translation holds as written, and words it must not hold.
  std::vector<std::string> held;
  std::vector<std::string> not_held;
};

std::vector<std::string> FoundCompoundLines(const std::string& file) {
  return absl::StrSplit(ReadWholeFile(absl::StrCat(LW_TRANSLATE_TESTDATA, "/", file)), '\n',
                        absl::SkipEmpty());
}

class CompoundsProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = ::translating::native_app::mergeddict::testing::MakeTestDirectory("compounds");
  }

  // Translates the lines in one run, each holding its words; with `clean`
  // every line is translated with nothing reported.
  void ExpectCases(const std::string& from, const std::string& to,
                   const std::vector<CompoundCase>& cases, bool clean = true) {
    std::vector<std::string> lines;
    for (const CompoundCase& c : cases) lines.push_back(c.line);
    ProgramRun run;
    const std::vector<std::string> out =
        RunOverLines(dir_, {"--from", from, "--to", to}, lines, &run);
    if (clean) {
      EXPECT_EQ(run.exit_code, 0) << run.err;
      EXPECT_EQ(run.err, "");
    }
    ASSERT_EQ(out.size(), cases.size()) << run.err;
    for (size_t i = 0; i < cases.size(); ++i) {
      for (const std::string& word : cases[i].held) {
        EXPECT_GT(WholeOccurrences(out[i], word), 0u) << lines[i] << " -> " << out[i] << ": " << word;
      }
      for (const std::string& word : cases[i].not_held) {
        EXPECT_EQ(WholeOccurrences(out[i], word), 0u) << lines[i] << " -> " << out[i] << ": " << word;
      }
    }
  }

  std::string dir_;
};

// The found English lines: each compound translated, none left as written.
TEST_F(CompoundsProgramTest, FoundEnglishCompoundsTranslated) {
  const std::vector<std::string> lines =
      FoundCompoundLines("translate_en_de_hyphen_compound_left_untranslated.txt");
  ASSERT_EQ(lines.size(), 6u);
  ExpectCases("en", "de",
              {{lines[0], {"schreibgeschützt"}, {"read-only"}},
               {lines[1], {}, {"built-in"}},
               {lines[2], {}, {"drop-down"}},
               {lines[3], {}, {"Right-click"}},
               {lines[4], {}, {"Double-click"}},
               {lines[5], {"Langfristig"}, {"Long-term"}}});
}

// The rule in other places: first in the sentence, before a noun, after a
// determiner, in a question, alone, as a plural; the joined word's sense,
// never its parts' nor an entry's gender endings; a name none holds kept
// whole.
TEST_F(CompoundsProgramTest, EnglishCompoundsByTheirPlace) {
  ExpectCases("en", "de",
              {{"Open the pop-up menu.", {}, {"auftauchen", "pop-up"}},
               {"Pop-up windows are blocked.", {}, {"Auftauchen", "Pop-up"}},
               {"The add-on is disabled.", {"Erweiterung"}, {"hinzurechnen", "add-on"}},
               {"Is the add-on disabled?", {"Erweiterung"}, {"hinzurechnen"}},
               {"The so-called root user can do anything.", {"sogenannte"}, {"r/s", "so-called"}},
               {"Read-only files cannot be changed.", {"Schreibgeschützt"}, {"Read-only"}},
               {"Is this folder read-only?", {"schreibgeschützt"}, {"read-only"}},
               {"Start xfce4-power-manager-settings now.", {"xfce4-power-manager-settings"}, {}},
               {"Add-on", {"Erweiterung"}, {"Dazurechnen", "Hinzurechnen", "Add-on"}},
               {"Pop-up", {}, {"Auftauchen", "Pop-up"}},
               {"Manage add-ons.", {"Erweiterung"}, {"hinzurechnen", "add-ons"}},
               {"Pop-ups are blocked.", {}, {"Auftauchen", "Pop-ups"}},
               {"Open sun-set.yaml.", {"sun-set.yaml"}, {}}});
}

// The found German lines: each part translated, an acronym kept.
TEST_F(CompoundsProgramTest, FoundGermanCompoundsTranslatedByTheirParts) {
  const std::vector<std::string> parts =
      FoundCompoundLines("translate_de_en_hyphen_compound_part_untranslated.txt");
  ASSERT_EQ(parts.size(), 2u);
  const std::vector<std::string> acronyms =
      FoundCompoundLines("translate_de_en_acronym_in_hyphen_compound_translated.txt");
  ASSERT_EQ(acronyms.size(), 9u);
  ExpectCases("de", "en",
              {{parts[0], {"mode"}, {"Vollbild"}},
               {parts[1], {"mode"}, {"Energiespar"}},
               {acronyms[0], {"ARM version"}, {"arm", "POOR"}},
               {acronyms[1], {"USV devices"}, {"uninterruptible"}},
               {acronyms[2], {"DSGVO form"}, {"Regulation"}},
               {acronyms[3], {"MUT"}, {"courage"}},
               {acronyms[4], {"DNS server"}, {"deoxyribonucleic"}},
               {acronyms[5], {"IP address"}, {"Interpol"}},
               {acronyms[6], {"GPS position"}, {"Positioning"}},
               {acronyms[8], {"TAG"}, {}}});
  // "TCP" alone is read elsewhere: here only its compound's parts count.
  ExpectCases("de", "en", {{acronyms[7], {"TCP/IP"}, {"Interpol"}}}, /*clean=*/false);
}

// The rule in other places: in a question, at the start, with another
// acronym and head.
TEST_F(CompoundsProgramTest, GermanCompoundsByTheirPlace) {
  ExpectCases("de", "en",
              {{"Ist der DNS-Server erreichbar?", {"DNS server"}, {"deoxyribonucleic"}},
               {"Ist der Vollbild-Modus aktiv?", {"mode"}, {"Vollbild"}},
               {"USV-Geräte sind teuer.", {"USV devices"}, {"uninterruptible"}},
               {"Die WLAN-Verbindung ist getrennt.", {"WLAN"}, {"wireless"}}});
}

// The noun after an acronym names a thing of the interface, in its sense
// there: "Einstellungen" is "settings" (not "stands") after "QZK-", and
// "settings" is "Einstellungen" (not "Rahmen") after "QZK"; a participle
// after it keeps the sentence's sense.
TEST_F(CompoundsProgramTest, NounAfterAnAcronymTakesTheInterfaceSense) {
  ExpectCases("de", "en",
              {{"Wo sind die QZK-Einstellungen?", {"QZK settings"}, {"stands"}},
               {"QZK-Einstellungen fehlen.", {"QZK settings"}, {"stands"}},
               {"Das QZK-Protokoll ist aktiv.", {"QZK protocol"}, {"record"}}});
  ExpectCases("en", "de",
              {{"Where are the QZK settings?", {"QZK", "Einstellungen"}, {"Rahmen"}},
               {"QZK settings are missing.", {"QZK", "Einstellungen"}, {"Rahmen"}},
               {"Send it to the QZK address.", {"QZK", "Adresse"}, {"Rede"}},
               {"QZK saved the file.", {"QZK"}, {"aufgehoben"}}});
}

// Labels: an acronym before a hyphen kept, and the two parts the
// dictionaries hold written together read so.
TEST_F(CompoundsProgramTest, GermanCompoundsInLabels) {
  ExpectCases("de", "en",
              {{"DNS-Server ändern", {"DNS server"}, {"deoxyribonucleic"}},
               {"DNS-Server", {"DNS"}, {"Deoxyribonucleic"}},
               {"ARM-Version", {"ARM"}, {"Arm", "POOR"}},
               {"MUT-Protokoll", {"MUT"}, {"Courage"}},
               {"Energiespar-Modus aktivieren", {"low-power mode"}, {"Energiespar"}}});
}

// The found lines: a number word and two adjectives as a compound's parts
// are those parts, and the head stands apart in English.
TEST_F(CompoundsProgramTest, FoundCompoundsKeepEveryPart) {
  const std::vector<std::string> lines =
      FoundCompoundLines("translate_de_en_compound_number_or_adjective_part_lost.txt");
  ASSERT_EQ(lines.size(), 2u);
  ProgramRun run;
  const std::vector<std::string> out = RunOverLines(dir_, {"--from", "de", "--to", "en"}, lines, &run);
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(out[0], "The one-click order is off.");
  EXPECT_EQ(out[1], "The black-and-white preview is on.");
}

// Other number words and adjectives, in other slots (object, after a
// preposition, a question, a label, a command label) and both ways; a
// side of a state's pair is no number.
TEST_F(CompoundsProgramTest, NumberWordsAndAdjectivesAsPartsBothWays) {
  ExpectCases("de", "en",
              {{"Öffnen Sie die Drei-Finger-Geste.", {"three-finger gesture"}, {"Three", "Drei"}},
               {"Ist die Rot-Grün-Ansicht an?", {"red-green view"}, {"hearts", "Rot"}},
               {"Mit der Zwei-Faktor-Anmeldung sind Sie sicher.", {"two-factor"}, {"Two"}},
               {"Ein-Klick-Bestellung", {"One-click"}, {"A"}},
               {"Zwei-Faktor-Anmeldung aktivieren", {"two-factor"}, {}},
               {"Schwarz-Weiß-Vorschau anzeigen", {"black-and-white"}, {"Weiß"}}});
  ExpectCases("de", "en", {{"Der Ein-Aus-Schalter ist rot.", {}, {"one"}}}, /*clean=*/false);
  ExpectCases("en", "de",
              {{"The one-click order is off.", {"Ein-Klick"}, {"one-click"}},
               {"Use the three-finger gesture.", {"Drei-Finger-Geste"}, {"three-finger"}},
               {"It has a clean two-pane design.", {}, {"two-pane"}}});
}

}  // namespace
}  // namespace lingoweave::examples
