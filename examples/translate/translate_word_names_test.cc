// Names made of ordinary words ("Silver Ferret", "Mooskante Plus"): kept as
// written in both directions, while the interface's own labels, the words
// the dictionaries hold capitalised and title-case labels are translated.

#include <map>
#include <string>
#include <vector>

#include "absl/strings/ascii.h"
#include "absl/strings/match.h"
#include "absl/strings/str_cat.h"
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

// Whether `phrase` stands in `text` as written, between word boundaries.
bool HoldsPhrase(const std::string& text, const std::string& phrase) {
  size_t at = text.find(phrase);
  while (at != std::string::npos) {
    const size_t end = at + phrase.size();
    const bool open = at == 0 || !absl::ascii_isalnum(text[at - 1]);
    const bool closed = end == text.size() || !absl::ascii_isalnum(text[end]);
    if (open && closed) return true;
    at = text.find(phrase, at + 1);
  }
  return false;
}

struct NameCase {
  std::string line;
  // Phrases the translation holds as written, and phrases it must not hold.
  std::vector<std::string> held;
  std::vector<std::string> not_held;
  // The name the line is reported for as kept only because nothing showed
  // whether it is one, where it is.
  std::string undecided = "";
};

class WordNamesProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = ::translating::native_app::mergeddict::testing::MakeTestDirectory("word_names");
  }

  // Translates the lines in one run; `reported` lines may be reported (a
  // word of no entry beside the name), the others not.
  void ExpectCases(const std::string& from, const std::string& to,
                   const std::vector<NameCase>& cases, bool reported = false) {
    std::vector<std::string> lines;
    for (const NameCase& c : cases) lines.push_back(c.line);
    ProgramRun run;
    const std::vector<std::string> out =
        RunOverLines(dir_, {"--from", from, "--to", to}, lines, &run);
    const std::map<int, std::string> reports = ReportedLines(run.err);
    bool any_undecided = false;
    for (const NameCase& c : cases) any_undecided = any_undecided || !c.undecided.empty();
    if (!reported) {
      EXPECT_EQ(run.exit_code, any_undecided ? 1 : 0) << run.err;
    }
    ASSERT_EQ(out.size(), cases.size()) << run.err;
    for (size_t i = 0; i < cases.size(); ++i) {
      const auto report = reports.find(static_cast<int>(i + 1));
      if (!cases[i].undecided.empty()) {
        EXPECT_TRUE(report != reports.end() &&
                    absl::EndsWith(report->second, absl::StrCat("kept as written, as names: \"",
                                                                cases[i].undecided, "\"")))
            << lines[i] << " -> " << out[i] << ": " << run.err;
      } else if (!reported) {
        EXPECT_TRUE(report == reports.end()) << report->second;
      }
      for (const std::string& phrase : cases[i].held) {
        EXPECT_TRUE(HoldsPhrase(out[i], phrase)) << lines[i] << " -> " << out[i] << ": " << phrase;
      }
      for (const std::string& phrase : cases[i].not_held) {
        EXPECT_FALSE(HoldsPhrase(out[i], phrase)) << lines[i] << " -> " << out[i] << ": " << phrase;
      }
    }
  }

  static std::vector<std::string> FoundLines(const std::string& file) {
    return absl::StrSplit(ReadWholeFile(absl::StrCat(LW_TRANSLATE_TESTDATA, "/", file)), '\n',
                          absl::SkipEmpty());
  }

  std::string dir_;
};

// The found lines: the names come out whole, the rest translated.
TEST_F(WordNamesProgramTest, FoundNamesComeOutAsWritten) {
  const std::vector<std::string> english = FoundLines("translate_en_de_product_name_translated.txt");
  ASSERT_EQ(english.size(), 2u);
  ExpectCases("en", "de",
              {{english[0], {"Silver Ferret"}, {"Silber"}},
               {english[1], {"Harbor Sync", "ist"}, {"Hegen"}}});
  const std::vector<std::string> german = FoundLines("translate_de_en_product_name_translated.txt");
  ASSERT_EQ(german.size(), 2u);
  ExpectCases("de", "en",
              {{german[0], {"Sturmglas Pro", "is"}, {"glass"}},
               {german[1], {"Mooskante Plus"}, {"perks"}}},
              /*reported=*/true);
}

// More found lines: names of ordinary words wherever they stand, the
// sentence's end and its first words included, keep their words and their
// letter case; one that opens a sentence with a word of no class, or a
// German one that opens with an adjective before a full verb, is kept and
// reported.
TEST_F(WordNamesProgramTest, FoundNamesOfWordsKeptWhole) {
  const std::vector<std::string> english =
      FoundLines("translate_en_de_name_of_ordinary_words_translated.txt");
  ASSERT_EQ(english.size(), 4u);
  const std::vector<std::string> moon =
      FoundLines("translate_en_de_word_acronym_or_name_of_words_translated.txt");
  ASSERT_EQ(moon.size(), 2u);
  ExpectCases("en", "de",
              {{english[0], {"Cedar Bucket"}, {"Zeder", "Eimer"}},
               {english[1], {"Rusty Falcon"}, {"Rostig"}, "Rusty Falcon"},
               {english[2], {"Rusty Compass"}, {"Zirkel"}},
               {english[3], {"Silver Ladder Plus"}, {"plus"}},
               {moon[1], {"Paper Moon"}, {"Erdmond"}}});
  const std::vector<std::string> german =
      FoundLines("translate_de_en_name_of_ordinary_words_recased_or_translated.txt");
  ASSERT_EQ(german.size(), 3u);
  const std::vector<std::string> runs =
      FoundLines("translate_de_en_word_acronym_or_name_of_words_translated.txt");
  ASSERT_EQ(runs.size(), 6u);
  ExpectCases("de", "en",
              {{german[0], {"Velvet Bridge", "is"}, {"bridge"}},
               {german[1], {"Velvet Compass"}, {"velvet"}},
               {german[2], {"Amber Raven"}, {"ambergris"}},
               {runs[1], {"Goldene Möwe"}, {"gull"}, "Goldene Möwe"},
               {runs[2], {"Stille Post"}, {"whisper"}, "Stille Post"},
               {runs[3], {"Grüner Zweig"}, {"stick"}},
               {runs[5], {"Mondlicht Radio"}, {"Moonlight"}}});
}

// The runs of two capitalised words or more in other places: first, amid
// the sentence, asked, before a comma, after an exclamation's preposition,
// with a word held capitalised of its own ("Moon"), with a part after it;
// and where they stay words: a phrase of the dictionaries, a German run
// that opens the sentence with the interface's noun, before a plural verb
// or an auxiliary and its adjective, a capitalised adjective after a
// determiner, nouns side by side the package holds, a label the catalogues
// answer; and German runs that may be either, kept and said to be.
TEST_F(WordNamesProgramTest, RunsOfCapitalisedWordsByTheirPlace) {
  ExpectCases("en", "de",
              {{"Cedar Bucket is ready.", {"Cedar Bucket"}, {"Zeder"}},
               {"The Paper Moon app is open.", {"Paper Moon"}, {"Erdmond"}},
               {"Paper Moon lists your notes.", {"Paper Moon"}, {"Papier", "Erdmond"}},
               {"Is Paper Moon running?", {"Paper Moon"}, {"Erdmond"}},
               {"Your notes are in Paper Moon, not here.", {"Paper Moon"}, {"Erdmond"}},
               {"Welcome to Paper Moon!", {"Paper Moon"}, {"Papier"}},
               {"Start Silver Ladder Plus now.", {"Silver Ladder Plus"}, {"plus"}},
               {"Open Rusty Falcon.", {"Rusty Falcon"}, {"Übung"}},
               {"We met in New York.", {"New York"}, {}}});
  ExpectCases("de", "en",
              {{"Velvet Compass ist bereit.", {"Velvet Compass"}, {"velvet"}},
               {"Öffnen Sie Velvet Compass jetzt.", {"Velvet Compass"}, {"velvet"}},
               {"Die Datei kommt von Grüner Zweig.", {"Grüner Zweig"}, {"branch"}},
               {"Öffnen Sie Goldene Möwe.", {"Goldene Möwe"}, {"gull"}},
               {"Mondlicht Radio ist pausiert.", {"Mondlicht Radio"}, {"Moonlight"}},
               {"Velvet Bridge sendet ab 8 Uhr.", {"Velvet Bridge"}, {"bridge"}},
               {"Mit Amber Raven planen Sie Beete.", {"Amber Raven"}, {"ambergris"}},
               {"Stille Post sendet Nachrichten.", {}, {"Stille Post"}},
               // First before a status or a colon: a common noun there takes
               // an article, but the interface's nouns ("Neue Version ist
               // verfügbar") and a run before an adjective stay words.
               {"Grüner Zweig ist pausiert.", {"Grüner Zweig"}, {}},
               {"Rote Wolke gespeichert.", {"Rote Wolke"}, {"cloud"}},
               {"Sanfter Regen wird nicht unterstützt.", {"Sanfter Regen"}, {"rain"}},
               {"Rote Wolke: Öffnen Sie das Album.", {"Rote Wolke"}, {"cloud"}},
               {"Neue Version ist verfügbar.", {}, {"Neue Version"}},
               {"Neues Bild gespeichert.", {"New picture"}, {"Neues Bild"}},
               {"Grüner Zweig ist bereit.", {}, {"Grüner Zweig"}},
               // Two nouns side by side, first, after a verb or a number word.
               {"Eisen Brunnen ist bereit.", {"Eisen Brunnen"}, {"iron"}},
               {"Öffnen Sie Eisen Brunnen.", {"Eisen Brunnen"}, {"iron"}},
               {"Die Dateien von Eisen Brunnen", {"Eisen Brunnen"}, {"iron"}},
               // A preposition that opens the sentence is none of the name.
               {"Über Eisen Brunnen drucken Sie.", {"Eisen Brunnen"}, {"Über", "iron"}},
               {"Unter Freunden ist es schön.", {"friends"}, {"Unter"}},
               // First before a full verb of the plural form, and in brackets,
               // nothing decides.
               {"Rote Wolke drucken Sie hier.", {"Rote Wolke"}, {}, "Rote Wolke"},
               {"Das Fenster (Sanfter Regen) ist offen.", {"Sanfter Regen"}, {}, "Sanfter Regen"},
               {"Grüne Äpfel sind sauer.", {"apples"}, {"Grüne"}},
               {"Sie trinkt jeden Morgen ein Glas Saft.", {"glass"}, {"Glas"}},
               {"Nächste Woche wird es warm.", {}, {"Nächste Woche"}},
               {"Das Rote Kreuz hilft.", {"Red Cross"}, {"Rote"}}});
}

// The rule in other places: last, after a comma, asked, after a command's
// opener, before a colon, after a preposition in a sentence-case label;
// and where it keeps nothing: labels of the interface, a verb that
// commands, title case, one capitalised word of a label, a month.
TEST_F(WordNamesProgramTest, NamesOfWordsByTheirPlace) {
  ExpectCases("en", "de",
              {{"The backup runs with Copper Lantern.", {"Copper Lantern"}, {"Kupfer"}},
               {"Yesterday, Copper Lantern stopped.", {"Copper Lantern"}, {"Kupfer"}},
               {"Is Copper Lantern running?", {"Copper Lantern"}, {"Kupfer"}},
               {"Copper Lantern: the backup is done.", {"Copper Lantern"}, {"Kupfer"}},
               {"Use Copper Lantern for the backup.", {"Copper Lantern"}, {"Use"}},
               {"Copper Lantern Pro was installed.", {"Copper Lantern Pro"}, {"Kupfer"}},
               // An opener the catalogues hold as a label joins the run.
               {"Paper Ferret is paused.", {"Paper Ferret"}, {"Papier"}},
               // A label in sentence case: two capitalised words after a
               // preposition.
               {"Recent files in Copper Lantern", {"Copper Lantern"}, {"Kupfer"}}});
  // Translated as before: the opener a verb that commands, a label of
  // one word, a title-case label, a label's capitalised word, a month
  // held capitalised.
  ExpectCases("en", "de",
              {{"Press Copper to go on.", {}, {"Press Copper"}},
               {"Open Settings.", {}, {"Settings"}},
               {"Copper Lantern", {}, {"Copper Lantern"}},
               {"Switch to Copper mode", {}, {"Copper"}},
               {"Recent files in Copper", {}, {"Copper"}},
               {"Add pages to Reading List", {}, {"Reading List"}},
               {"The backup ran in January.", {"Januar"}, {"January"}}},
              /*reported=*/true);
  ExpectCases("de", "en",
              {{"Das Backup läuft mit Sturmglas Plus.", {"Sturmglas Plus"}, {"perks"}},
               {"Läuft Mooskante Pro noch?", {"Mooskante Pro"}, {}},
               {"Gestern, sagt er, lief Sturmglas Pro.", {"Sturmglas Pro"}, {"glass"}},
               {"Die Datei Plus", {}, {"Datei"}}},
              /*reported=*/true);
}

}  // namespace
}  // namespace lingoweave::examples
