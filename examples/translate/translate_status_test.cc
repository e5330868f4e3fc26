// Status messages through lingoweave-translate on the demo package stay the
// statements they are: a passive comes out as a passive, its participle in
// the sense the catalogues give it ("saved": "gespeichert"), its negation
// and number kept; German "wurde" is the passive's auxiliary, never
// "würde", while "würde" itself still says "would".
#include <cstdlib>
#include <iostream>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "absl/strings/ascii.h"
#include "absl/strings/match.h"
#include "absl/strings/str_cat.h"
#include "absl/strings/str_join.h"
#include "absl/strings/str_split.h"
#include "absl/strings/strip.h"
#include "examples/translate/program_testing.h"
#include "gtest/gtest.h"
#include "translating/native_app/dictionary/negationframe.h"
#include "translating/native_app/dictionary/package_testing.h"

namespace lingoweave::examples {
namespace {

using ::translating::native_app::mergeddict::ParsePassiveStatus;
using ::translating::native_app::mergeddict::PassiveStatus;
using program_testing::ProgramRun;
using program_testing::ReadWholeFile;
using program_testing::RunOverLines;
using program_testing::RunTranslator;

class StatusProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = ::translating::native_app::mergeddict::testing::MakeTestDirectory(
        "status");
  }

  // The lines translated in one run of the program.
  std::vector<std::string> TranslateLines(const std::string& from,
                                          const std::string& to,
                                          const std::vector<std::string>& lines,
                                          ProgramRun* run) {
    return RunOverLines(dir_, {"--from", from, "--to", to}, lines, run);
  }

  // The lines of one direction, each with what it must come out as.
  void ExpectTranslations(
      const std::string& from, const std::string& to,
      const std::vector<std::pair<std::string, std::string>>& lines) {
    std::vector<std::string> sources;
    for (const auto& line : lines) sources.push_back(line.first);
    ProgramRun run;
    const std::vector<std::string> out = TranslateLines(from, to, sources, &run);
    EXPECT_EQ(run.exit_code, 0) << run.err;
    for (size_t i = 0; i < sources.size(); ++i) {
      EXPECT_EQ(out[i], lines[i].second) << sources[i];
    }
  }

  std::string dir_;
};

// Passives of either kind, with other nouns, a name, placeholders,
// plurals, negations and a negated modal, come out as passives in the
// catalogues' words.
TEST_F(StatusProgramTest, PassivesComeOutAsPassives) {
  ExpectTranslations(
      "en", "de",
      {{"The document has been saved.", "Das Dokument wurde gespeichert."},
        {"The connection was closed.", "Die Verbindung wurde geschlossen."},
        {"The image was deleted.", "Das Bild wurde gel\u00f6scht."},
        {"The printer was not found.", "Der Drucker wurde nicht gefunden."},
        {"The files have been copied.", "Die Dateien wurden kopiert."},
        {"The settings were not changed.",
         "Die Einstellungen wurden nicht ge\u00e4ndert."},
        {"%s has not been removed", "%s wurde nicht entfernt"},
        {"The printer could not be found.",
         "Der Drucker konnte nicht gefunden werden."},
        {"The settings cannot be saved.",
         "Die Einstellungen k\u00f6nnen nicht gespeichert werden."},
        {"Anna's file was opened.", "Anna's Datei wurde ge\u00f6ffnet."},
        {"John was not found.", "John wurde nicht gefunden."},
        {"\u201c%s\u201d wasn\u2019t deleted.",
         "\u201c%s\u201d wurde nicht gel\u00f6scht."}});
  ExpectTranslations(
      "de", "en",
      {{"Die Liste wurde gespeichert.", "The list was saved."},
        {"Das Bild wurde nicht gefunden.", "The picture was not found."},
        {"Die Verbindung ist geschlossen worden.",
         "The connection has been closed."},
        {"Die Dateien wurden nicht kopiert.", "The files were not copied."},
        {"Der Ordner ist nicht erstellt worden.",
         "The folder has not been created."},
        {"%s wurde entfernt", "%s was removed"},
        {"Alle Dateien sind gel\u00f6scht worden.",
         "All files have been deleted."}});
}

// "wurde" is never read as "würde" ("would", "should"), in a status or in
// running text, while "würde" keeps its sense.
TEST_F(StatusProgramTest, WurdeIsNeverWouldWhileWuerdeIs) {
  const std::vector<std::string> kLines = {
      "Die Datei wurde nicht gefunden.", "Das Fenster wurde geschlossen.",
      "Gestern wurde das Haus verkauft.", "Der Brief wurde gestern geschrieben.",
      "Ich w\u00fcrde gern kommen.", "Das w\u00fcrde helfen."};
  ProgramRun run;
  const std::vector<std::string> out = TranslateLines("de", "en", kLines, &run);
  for (size_t i = 0; i < kLines.size(); ++i) {
    const std::string lower = absl::AsciiStrToLower(out[i]);
    const bool would = absl::StrContains(lower, "would");
    const bool should = absl::StrContains(lower, "should");
    if (absl::StrContains(kLines[i], "wurde")) {
      EXPECT_FALSE(would || should) << kLines[i] << " -> " << out[i];
    } else {
      EXPECT_TRUE(would) << kLines[i] << " -> " << out[i];
    }
  }
}

// The build catalogues' passive status messages (the interface wording's
// generator writes them with their participle's catalogue sense) come out
// as passives of the same negation with that participle, one run of the
// program each way: at least 95 % of them.
TEST_F(StatusProgramTest, CatalogueStatusMessagesStayPassives) {
  std::map<std::string, std::vector<std::pair<std::string, std::string>>>
      messages;
  for (absl::string_view line :
       absl::StrSplit(ReadWholeFile(LW_PASSIVE_MESSAGES), '\n',
                      absl::SkipEmpty())) {
    const std::vector<std::string> fields = absl::StrSplit(line, '\t');
    ASSERT_EQ(fields.size(), 3u) << line;
    messages[fields[0]].emplace_back(fields[1], fields[2]);
  }
  for (const auto& [from, to] : {std::pair<std::string, std::string>{"en", "de"},
                                 {"de", "en"}}) {
    const auto& cases = messages[from];
    ASSERT_GE(cases.size(), 30u) << from << ": " << LW_PASSIVE_MESSAGES;
    std::vector<std::string> lines;
    for (const auto& c : cases) lines.push_back(c.first);
    ProgramRun run;
    const std::vector<std::string> out = TranslateLines(from, to, lines, &run);
    std::vector<std::string> lost;
    for (size_t i = 0; i < lines.size(); ++i) {
      const absl::optional<PassiveStatus> source =
          ParsePassiveStatus(lines[i], from);
      ASSERT_TRUE(source.has_value()) << lines[i];
      const absl::optional<PassiveStatus> target =
          ParsePassiveStatus(out[i], to);
      if (!target.has_value() || target->negated != source->negated ||
          target->participle != cases[i].second) {
        lost.push_back(absl::StrCat(lines[i], " -> ", out[i], " (",
                                    cases[i].second, ")"));
      }
    }
    std::cout << from << " to " << to << ": " << lines.size() - lost.size()
              << " of " << lines.size()
              << " status messages stay passives in the catalogues' sense"
              << std::endl;
    EXPECT_LE(lost.size() * 100, lines.size() * 5)
        << lost.size() << " of " << lines.size() << " did not:\n"
        << absl::StrJoin(lost, "\n");
  }
}

}  // namespace
}  // namespace lingoweave::examples
