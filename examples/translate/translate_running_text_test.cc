// Running text through lingoweave-translate on the demo package keeps what
// each word is: the senses the build catalogues give interface words lead
// only where a word plays the part they give it. A finite verb after its
// subject stays finite in its tense, a participle stays a participle, a verb
// stays a verb and a plural a plural, and no label's capital comes into the
// middle of a sentence.
#include <cstddef>
#include <iostream>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <utility>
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
using program_testing::RunOverLines;

// The words of a translation: its runs of letters (of any script) and
// apostrophes.
std::set<std::string> RunningTextWordsOf(const std::string& text) {
  std::set<std::string> words;
  std::string word;
  for (size_t i = 0; i <= text.size(); ++i) {
    const unsigned char c = i < text.size() ? text[i] : ' ';
    if (c >= 0x80 || absl::ascii_isalpha(c)) {
      word.push_back(static_cast<char>(c));
    } else if (!word.empty()) {
      words.insert(word);
      word.clear();
    }
  }
  return words;
}

// A line, the words its translation must hold and those it must not.
struct WordsOfLine {
  std::string line;
  std::vector<std::string> held;
  std::vector<std::string> not_held;
};

class RunningTextProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = ::translating::native_app::mergeddict::testing::MakeTestDirectory(
        "running_text");
  }

  // Translates the lines of one direction in one run and checks the words
  // of each translation.
  void ExpectWords(const std::string& from, const std::string& to,
                   const std::vector<WordsOfLine>& cases) {
    std::vector<std::string> lines;
    for (const WordsOfLine& c : cases) lines.push_back(c.line);
    ProgramRun run;
    const std::vector<std::string> out =
        RunOverLines(dir_, {"--from", from, "--to", to}, lines, &run);
    for (size_t i = 0; i < cases.size(); ++i) {
      const std::set<std::string> words = RunningTextWordsOf(out[i]);
      for (const std::string& word : cases[i].held) {
        EXPECT_TRUE(words.count(word))
            << cases[i].line << " -> " << out[i] << " lacks " << word;
      }
      for (const std::string& word : cases[i].not_held) {
        EXPECT_FALSE(words.count(word))
            << cases[i].line << " -> " << out[i] << " holds " << word;
      }
    }
  }

  std::string dir_;
};

// The lines found once to change a word's tense, class or number: a German
// present read as the participle, a plural as a singular, a label's sense
// no majority of messages gives; an English verb read as a noun.
TEST_F(RunningTextProgramTest, FoundLinesKeepTenseClassAndNumber) {
  const std::map<std::string, std::vector<std::string>> kHeld = {
      {"Das Programm unterstützt keine Ebenen.", {"supports"}},
      {"Diese Option aktiviert die Vorschau.", {"activates"}},
      {"Die Ordner sind leer.", {"folders", "are"}},
      {"The app stores your photos.", {"speichert"}},
      {"He stores the boxes.", {"speichert"}},
      {"The system stores files.", {"speichert"}},
      {"Das Programm speichert die Datei.", {"stores"}},
      {"Die App speichert deine Fotos auf dem Gerät.", {"stores"}},
      {"Die Fenster bleiben offen.", {"windows"}},
      {"Die Fenster sind offen.", {"windows"}},
      {"Die Lautsprecher spielen zu leise.", {"speakers"}},
      {"Alle Regler stehen auf null.", {"controllers"}},
      {"Der Filter verbirgt Spam.", {"filter"}},
  };
  const std::map<std::string, std::vector<std::string>> kNotHeld = {
      {"Das Programm unterstützt keine Ebenen.", {"supported"}},
      {"Diese Option aktiviert die Vorschau.", {"activated", "enabled"}},
      {"Die Ordner sind leer.", {"folder"}},
      {"Die Schrittweite ist zu groß.", {"significance"}},
      {"Update the list.", {"Aktualisierung"}},
      {"The function returns a list of names.", {"Liefert", "Ertrag"}},
      {"The app stores your photos.", {"speichertb"}},
      {"He stores the boxes.", {"speichertb"}},
      {"The system stores files.", {"speichertb"}},
      {"Das Programm speichert die Datei.", {"speichert"}},
      {"Die App speichert deine Fotos auf dem Gerät.", {"speichert"}},
      {"Die Fenster bleiben offen.", {"window"}},
      {"Die Fenster sind offen.", {"window"}},
      {"Die Lautsprecher spielen zu leise.", {"speaker"}},
      {"Alle Regler stehen auf null.", {"controller"}},
      {"Die Updates beheben mehrere Fehler.", {"fault", "mistake", "error"}},
      {"Der Filter verbirgt Spam.", {"filters"}},
      {"Report this message as spam.", {"Bericht"}},
      {"Sort the files by date.", {"Art"}},
      {"Print the boarding pass.", {"Druck"}},
      {"Schedule the message for tomorrow.", {"Zeitplan"}},
      {"Reply to the message later.", {"Antwort"}},
      {"These files use a lot of space.", {"Gebrauch"}},
      {"The updates fix several bugs.", {"aufregt"}},
  };
  for (const auto& [file, from, to] :
       {std::tuple<const char*, const char*, const char*>{
            "translate_de_en_running_text_sense_changes_tense_class_number.txt",
            "de", "en"},
        {"translate_en_de_running_text_verb_read_as_noun.txt", "en", "de"},
        {"translate_en_de_present_made_up_word.txt", "en", "de"},
        {"translate_de_en_german_present_untranslated.txt", "de", "en"},
        {"translate_de_en_alike_noun_plural_lost.txt", "de", "en"},
        {"translate_en_de_verb_opening_or_after_subject_read_as_noun.txt", "en",
         "de"}}) {
    std::vector<WordsOfLine> cases;
    for (absl::string_view line : absl::StrSplit(
             ReadWholeFile(absl::StrCat(LW_TRANSLATE_TESTDATA, "/", file)),
             '\n', absl::SkipEmpty())) {
      WordsOfLine c{std::string(line), {}, {}};
      if (auto it = kHeld.find(c.line); it != kHeld.end()) c.held = it->second;
      if (auto it = kNotHeld.find(c.line); it != kNotHeld.end()) {
        c.not_held = it->second;
      }
      ASSERT_FALSE(c.held.empty() && c.not_held.empty())
          << file << ": " << line;
      cases.push_back(std::move(c));
    }
    ASSERT_FALSE(cases.empty()) << file;
    ExpectWords(from, to, cases);
  }
}

// The rules in other words and places: a German form that is participle and
// present reads as the present after its subject, before its object or at
// the end of a clause the subject opens, and as the participle with an
// auxiliary (a modal after it too) or in a status without a subject; an
// English finite verb after its subject stays a verb of its tense, a past
// after "be" a participle (an adjective too), after "have" a participle, a
// verb opening an imperative the labels' command verb and
// no noun; a German noun spelt alike in both numbers takes the number its
// determiner or verb says; no label's capital comes into a sentence.
TEST_F(RunningTextProgramTest, WordsKeepTheirPartInTheirClause) {
  ExpectWords(
      "de", "en",
      {{"Der Dienst verwendet eine sichere Verbindung.", {"uses"}, {"used"}},
       {"Das Werkzeug entfernt alle Leerzeichen.", {"removes"}, {"away"}},
       {"Ich weiß, dass der Dienst es verwendet.",
        {"uses"},
        {"used"}},
       {"Bluetooth aktiviert", {}, {"activates"}},
       {"Die Vorschau wird aktiviert.", {}, {"activates"}},
       {"Der Name, der ersetzt werden soll.", {}, {"replaces"}},
       {"Wird jetzt berechnet", {"calculated"}, {"calculates", "bills"}},
       {"Mehrere Ordner fehlen.", {"folders"}, {"folder"}},
       {"Die Filter sind aktiv.", {"filters"}, {"filter"}},
       {"Jeder Filter kann entfernt werden.", {"filter"}, {"filters"}},
       {"Der Ordner ist leer.", {"folder"}, {"folders"}},
       {"Die kleinen Zeichen fehlen.", {}, {"character", "sign"}},
       {"Dateien im Papierkorb löschen.", {"trash"}, {"Trash"}},
       // The number of a noun spelt alike in both numbers by the ending of
       // the verb after it, not after a noun that has a plural of its own
       // ("Datei"); a plural whose senses lack the plural takes it.
       {"Die Drucker funktionieren nicht.", {"printers"}, {"printer"}},
       {"Der Drucker funktioniert nicht.", {"printer"}, {"printers"}},
       {"Die Lehrer warten.", {"teachers"}, {"teacher"}},
       {"Die Datei öffnen", {"file"}, {"files"}},
       {"Mehrere Zimmer sind frei.", {"rooms"}, {"room"}},
       // German presents of verbs in "-ern" and "-eln".
       {"Der Dienst ändert die Datei.", {"changes"}, {}},
       {"Sie sammelt Daten.", {"collects"}, {}},
       {"ER SPEICHERT ALLES.", {"STORES"}, {"SPEICHERT"}}});
  ExpectWords(
      "en", "de",
      {{"The tool removes all spaces.", {"entfernt"}, {}},
       {"The dialog displayed the file.", {"zeigte"}, {"angezeigt"}},
       {"The option is enabled by default.", {"aktiviert"}, {"ermöglichte"}},
       {"I am tired.", {"müde"}, {"ermüdet"}},
       {"Please update your system.", {}, {"Aktualisierung"}},
       // Ding's misspelt present ("speichertb") is no form of "saves".
       {"She saves the file.", {}, {"speichertb"}},
       {"EVERY APP STORES DATA.", {}, {"SPEICHERTB"}},
       // A bare verb opening a sentence (after "please" too) or right after
       // a plural subject, before its object, is a verb; a word in "-s"
       // after a determiner or quantifier a plural noun.
       {"Sort all photos by name.", {}, {"Art"}},
       {"PRINT THE PAGE.", {}, {"DRUCK"}},
       {"Please schedule a meeting.", {}, {"Zeitplan"}},
       {"Report the bug to us.", {}, {"Bericht"}},
       {"Both apps use the camera.", {}, {"Gebrauch"}},
       {"The tests find several bugs.", {}, {"aufregt"}},
       {"The app shows recent changes.", {}, {"ändert", "wechselt"}},
       // A verb opening an imperative says what the labels' command verb
       // says, but for a plain verb the command adds a particle to.
       {"Save the drawing.", {"Speichern"}, {"Retten", "Bis"}},
       {"Please open the folder.", {"öffnen"}, {"offen"}},
       {"Paste the text here.", {"Einfügen"}, {"Kleister"}},
       {"Take the bag with you.", {"Nehmen"}, {"Aufnehmen"}},
       // After "has", "have" or "had" (and an adverb) a past is the
       // participle, never a German past or an adjective.
       {"Lea has joined the group.", {}, {"machte"}},
       {"You have not left the room.", {}, {"ließ"}},
       {"The team has shared two files.", {"geteilt"}, {"gemeinsam"}},
       {"They had already shared the photos.", {"geteilt"}, {"gemeinsam"}}});
}

// The build catalogues' messages whose subject a finite verb follows (the
// interface wording's generator writes them, each with the forms of its
// verb's other tense or class that Ding gives: "verwendet": "used";
// "paints": "Bemalt") keep the verb's tense and class, one run
// of the program each way: at least 95 % of them hold none of those forms.
TEST_F(RunningTextProgramTest, CatalogueFiniteVerbsKeepTenseAndClass) {
  std::map<std::string, std::vector<std::pair<std::string, std::string>>>
      messages;
  for (absl::string_view line : absl::StrSplit(
           ReadWholeFile(LW_FINITE_MESSAGES), '\n', absl::SkipEmpty())) {
    const std::vector<std::string> fields = absl::StrSplit(line, '\t');
    ASSERT_EQ(fields.size(), 4u) << line;
    messages[fields[0]].emplace_back(fields[1], fields[3]);
  }
  for (const auto& [from, to, least] :
       {std::tuple<std::string, std::string, size_t>{"de", "en", 50},
        {"en", "de", 5}}) {
    const auto& cases = messages[from];
    ASSERT_GE(cases.size(), least) << from << ": " << LW_FINITE_MESSAGES;
    std::vector<std::string> lines;
    for (const auto& c : cases) lines.push_back(c.first);
    ProgramRun run;
    const std::vector<std::string> out =
        RunOverLines(dir_, {"--from", from, "--to", to}, lines, &run);
    std::vector<std::string> changed;
    for (size_t i = 0; i < lines.size(); ++i) {
      const std::set<std::string> words = RunningTextWordsOf(out[i]);
      for (absl::string_view form :
           absl::StrSplit(cases[i].second, ' ', absl::SkipEmpty())) {
        if (words.count(std::string(form))) {
          changed.push_back(
              absl::StrCat(lines[i], " -> ", out[i], " (", form, ")"));
          break;
        }
      }
    }
    std::cout << from << " to " << to << ": " << lines.size() - changed.size()
              << " of " << lines.size()
              << " finite verbs keep their tense and class" << std::endl;
    EXPECT_LE(changed.size() * 100, lines.size() * 5)
        << changed.size() << " of " << lines.size() << " did not:\n"
        << absl::StrJoin(changed, "\n");
  }
}

}  // namespace
}  // namespace lingoweave::examples
