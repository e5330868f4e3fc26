// Numbers of every form in every kind of sentence, both ways, through
// both programs as the reading's cross product runs them: ordinals
// (declined for their noun in German), "second" the unit after "a", "one"
// or a count with no noun after it against "a second copy" the ordinal,
// the hour "one o'clock" against "page one", scale words (and "ein"
// before one taking its gender), counts in capitals (with "SS" for "ß"),
// and words that are numbers only before a noun ("sieben" the verb, "der
// Elf", "Acht geben"). Each output is judged by the reading's judges (the
// number's value, its noun's number, the kind) and by this file's own
// lists of words each line's translation must and must not hold. A line
// may be kept or reported only where this file's list says the package
// lacks a word for it; a report on a line every judge passes is a false
// alarm, and wrong too.

#include <cstdint>
#include <iostream>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "absl/strings/ascii.h"
#include "absl/strings/match.h"
#include "absl/strings/str_cat.h"
#include "absl/strings/str_join.h"
#include "absl/strings/str_split.h"
#include "examples/localize/both_programs_testing.h"
#include "examples/localize/programs_run_testing.h"
#include "examples/localize/reading_cross_product_testing.h"
#include "gtest/gtest.h"

namespace lingoweave::localize::number_forms {
namespace {

namespace rc = reading_cross_product;
using programs_run::RunPrograms;
using programs_run::Written;
using rc::Kind;
using rc::SourceNumber;

enum class NumberForm {
  kOrdinal,
  kSecond,
  kHour,
  kScaleWord,
  kCapitals,
  kHomograph,
  // Of some kinds only: a count or an ordinal beside a number sign, a
  // count that opens a verb's object, a count in words of a noun German
  // spells alike in both numbers (and as a surname).
  kBeside,
};
constexpr NumberForm kForms[] = {NumberForm::kOrdinal,   NumberForm::kSecond,
                                 NumberForm::kHour,      NumberForm::kScaleWord,
                                 NumberForm::kCapitals,  NumberForm::kHomograph};

const char* NumberFormName(NumberForm form) {
  switch (form) {
    case NumberForm::kOrdinal: return "ordinal";
    case NumberForm::kSecond: return "second: unit or ordinal";
    case NumberForm::kHour: return "hour or number after a noun";
    case NumberForm::kScaleWord: return "scale word";
    case NumberForm::kCapitals: return "count in capitals";
    case NumberForm::kHomograph: return "number homograph";
    case NumberForm::kBeside: return "number beside a sign, a verb or a noun alike in both numbers";
  }
  return "";
}

// The kinds this file covers: a German polite imperative is a command.
constexpr Kind kCoveredKinds[] = {Kind::kCommand, Kind::kStatement, Kind::kQuestion, Kind::kStatus,
                                  Kind::kLabel};

// Of number_words::Nouns().
constexpr int kFile = 0, kFolder = 1, kRoom = 4, kPicture = 6, kPage = 8, kNone = -1;

SourceNumber Count(uint64_t value, int noun) { return {SourceNumber::kCardinal, value, 0, noun}; }
SourceNumber Ordinal(uint64_t value) { return {SourceNumber::kOrdinal, value, 0, kNone}; }

// A source line and what its translation must hold: the number the
// reading's judge reads (none where only the words below judge), each of
// `wanted` (one of the forms between '|') as whole words, none of
// `unwanted`; compared without regard to letter case unless `cased`.
struct NumberLine {
  NumberForm form;
  Kind kind;
  const char* verb;  // of rc::Verbs(), for the kind's judge; null for none
  std::string text;
  absl::optional<SourceNumber> number;
  std::vector<std::string> wanted;
  std::vector<std::string> unwanted = {};
  bool cased = false;
};

// English sources.
std::vector<NumberLine> EnglishLines() {
  using F = NumberForm;
  return {
      // Ordinals: the German stem with any ending.
      {F::kOrdinal, Kind::kCommand, "open", "Open the eighth folder.", Ordinal(8), {"Ordner"}},
      {F::kOrdinal, Kind::kCommand, "print", "Print the twelfth page again.", Ordinal(12),
       {"Seite"}},
      {F::kOrdinal, Kind::kCommand, "delete", "Delete the thousandth picture.", Ordinal(1000),
       {"Bild|Foto"}, {"Promille"}},
      {F::kOrdinal, Kind::kStatement, nullptr, "The eighth page is empty.", Ordinal(8),
       {"Seite"}, {"Achtel"}},
      {F::kOrdinal, Kind::kStatement, nullptr, "The thousandth folder is full.", Ordinal(1000),
       {"Ordner"}, {"Promille"}},
      {F::kOrdinal, Kind::kQuestion, nullptr, "Where is the twelfth file?", Ordinal(12),
       {"Datei"}},
      {F::kOrdinal, Kind::kQuestion, nullptr, "Is the eighth picture saved?", Ordinal(8),
       {"Bild|Foto"}, {"Achtel"}},
      {F::kOrdinal, Kind::kStatus, "move", "Twelfth folder moved.", Ordinal(12), {"Ordner"}},
      {F::kOrdinal, Kind::kStatus, "print", "Eighth page printed.", Ordinal(8), {"Seite"}},
      {F::kOrdinal, Kind::kLabel, nullptr, "Eighth folder", Ordinal(8), {"Ordner"}, {"Achtel"}},
      {F::kOrdinal, Kind::kLabel, nullptr, "Thousandth page (draft)", Ordinal(1000), {"Seite"}},
      // "second" the unit with no noun after it; before a noun the ordinal.
      {F::kSecond, Kind::kCommand, nullptr, "Wait a second.", {}, {"eine Sekunde"}, {"zweite"}},
      {F::kSecond, Kind::kCommand, nullptr, "Make a second copy.", {}, {"zweite"}, {"Sekunde"}},
      {F::kSecond, Kind::kStatement, nullptr, "It takes one second.", {}, {"eine Sekunde"},
       {"zweite"}},
      {F::kSecond, Kind::kStatement, nullptr, "There is a second copy.", {}, {"zweite"},
       {"Sekunde"}},
      {F::kSecond, Kind::kQuestion, nullptr, "Can you wait a second?", {}, {"eine Sekunde"},
       {"zweite"}},
      {F::kSecond, Kind::kQuestion, nullptr, "Do you need a second copy?", {}, {"zweite"},
       {"Sekunde"}},
      {F::kSecond, Kind::kStatus, nullptr, "Paused for a second.", {}, {"eine Sekunde"},
       {"zweite"}},
      {F::kSecond, Kind::kStatus, "save", "A second copy saved.", {}, {"zweite"}, {"Sekunde"}},
      {F::kSecond, Kind::kLabel, nullptr, "Delay (one second)", {}, {"eine Sekunde"},
       {"zweite"}},
      {F::kSecond, Kind::kLabel, nullptr, "Second copy", {}, {"zweite"}, {"Sekunde"}},
      // One o'clock is "ein Uhr"; a number after its noun is "eins".
      {F::kHour, Kind::kCommand, nullptr, "Start the backup at one o'clock.", {}, {"ein Uhr"},
       {"eins Uhr"}},
      {F::kHour, Kind::kCommand, "open", "Open page one.", {}, {"Seite eins"}, {"Seite ein"}},
      {F::kHour, Kind::kStatement, nullptr, "The meeting starts at one o'clock.", {},
       {"ein Uhr"}, {"eins Uhr"}},
      {F::kHour, Kind::kStatement, nullptr, "It is on page one.", {}, {"Seite eins"},
       {"Seite ein"}},
      {F::kHour, Kind::kQuestion, nullptr, "Does the meeting start at one o'clock?", {},
       {"ein Uhr"}, {"eins Uhr"}},
      {F::kHour, Kind::kQuestion, nullptr, "Is it on page one?", {}, {"Seite eins"},
       {"Seite ein"}},
      {F::kHour, Kind::kStatus, "plan", "Meeting planned for one o'clock.", {}, {"ein Uhr"},
       {"eins Uhr"}},
      {F::kHour, Kind::kStatus, "print", "Page one printed.", {}, {"Seite eins"}, {"Seite ein"}},
      {F::kHour, Kind::kLabel, nullptr, "Meeting at one o'clock", {}, {"ein Uhr"}, {"eins Uhr"}},
      {F::kHour, Kind::kLabel, nullptr, "Page One", {}, {"Seite eins"}, {"Seite ein"}},
      {F::kHour, Kind::kCommand, nullptr, "Read chapter one first.", {}, {"Kapitel eins"},
       {"Kapitel ein"}},
      // After a plural noun "one" counts the noun after it.
      {F::kHour, Kind::kCommand, nullptr, "Shift the rows one row down.", {}, {"eine Zeile|eine Reihe"},
       {"eins"}},
      // Scale words: digits or words, "one" taking the scale word's gender.
      {F::kScaleWord, Kind::kCommand, "copy", "Copy 5 billion folders to the archive.",
       Count(5000000000, kFolder), {"5 Milliarden Ordner"}},
      {F::kScaleWord, Kind::kCommand, "copy", "Copy one million files to the archive.",
       Count(1000000, kFile), {"eine Million Dateien"}, {"ein Million", "eins Million"}},
      {F::kScaleWord, Kind::kStatement, nullptr, "The archive has three million pictures.",
       Count(3000000, kPicture), {"drei Millionen Bilder"}},
      {F::kScaleWord, Kind::kStatement, nullptr, "There are one billion pages.",
       Count(1000000000, kPage), {"eine Milliarde Seiten"}, {"ein Milliarde", "eins Milliarde"}},
      {F::kScaleWord, Kind::kQuestion, nullptr, "Can I copy 5 billion folders?",
       Count(5000000000, kFolder), {"5 Milliarden Ordner"}},
      {F::kScaleWord, Kind::kStatus, "copy", "One million files copied.", Count(1000000, kFile),
       {"eine Million Dateien"}, {"ein Million", "eins Million"}},
      {F::kScaleWord, Kind::kStatus, "save", "2 million pictures saved.",
       Count(2000000, kPicture), {"2 Millionen Bilder"}},
      {F::kScaleWord, Kind::kLabel, nullptr, "Archive (one billion pages)",
       Count(1000000000, kPage), {"eine Milliarde Seiten"}, {"ein Milliarde"}},
      {F::kScaleWord, Kind::kLabel, nullptr, "12 million folders", Count(12000000, kFolder),
       {"12 Millionen Ordner"}},
      {F::kScaleWord, Kind::kCommand, "copy", "Copy 3 billion pictures.",
       Count(3000000000, kPicture), {"3 Milliarden Bilder"}},
      // Counts in capitals come back in capitals, the noun plural.
      {F::kCapitals, Kind::kCommand, "copy", "COPY TWENTY-EIGHT ROOMS NOW.", Count(28, kRoom),
       {"ACHTUNDZWANZIG", "ZIMMER|R\u00c4UME"}, {}, true},
      {F::kCapitals, Kind::kStatement, nullptr, "THE HOTEL HAS THIRTY ROOMS.", Count(30, kRoom),
       {"DREISSIG|DREI\u00dfIG", "ZIMMER|R\u00c4UME"}, {}, true},
      {F::kCapitals, Kind::kQuestion, nullptr, "ARE THERE TWENTY-EIGHT ROOMS?", Count(28, kRoom),
       {"ACHTUNDZWANZIG", "ZIMMER|R\u00c4UME"}, {}, true},
      {F::kCapitals, Kind::kStatus, "save", "THIRTY-THREE FILES SAVED.", Count(33, kFile),
       {"DREIUNDDREISSIG|DREIUNDDREI\u00dfIG", "DATEIEN"}, {}, true},
      {F::kCapitals, Kind::kLabel, nullptr, "HOTEL (TWENTY-EIGHT ROOMS)", Count(28, kRoom),
       {"ACHTUNDZWANZIG", "ZIMMER|R\u00c4UME"}, {}, true},
      {F::kCapitals, Kind::kLabel, nullptr, "ONE MILLION FILES", Count(1000000, kFile),
       {"EINE MILLION DATEIEN"}, {}, true},
      // Numbers before nouns, where German has a homograph.
      {F::kHomograph, Kind::kCommand, "save", "Save seven pictures.", Count(7, kPicture),
       {"sieben Bilder"}},
      {F::kHomograph, Kind::kStatement, nullptr, "The album has eleven pages.",
       Count(11, kPage), {"elf Seiten"}},
      {F::kHomograph, Kind::kQuestion, nullptr, "Are there eight folders?", Count(8, kFolder),
       {"acht Ordner"}},
      {F::kHomograph, Kind::kStatus, "find", "Eleven folders found.", Count(11, kFolder),
       {"elf Ordner"}},
      {F::kHomograph, Kind::kLabel, nullptr, "Eight pages", Count(8, kPage), {"acht Seiten"}},
      // The number sign before a placeholder, an ordinal after it.
      {F::kBeside, Kind::kCommand, "show", "Show page no. %d first.", {}, {"Nr"},
       {"keine", "kein"}},
      {F::kBeside, Kind::kStatement, nullptr, "Folder no. %d is the third.", Ordinal(3),
       {"Nr"}, {"keine", "kein"}},
      // A count right after a command's verb, which is no noun numbered.
      {F::kBeside, Kind::kCommand, "copy", "Copy 4 pictures.", Count(4, kPicture), {"Bilder"}},
  };
}

// German sources.
std::vector<NumberLine> GermanLines() {
  using F = NumberForm;
  return {
      // Ordinals declined for their noun's gender and case.
      {F::kOrdinal, Kind::kCommand, "open", "\u00d6ffnen Sie den achten Ordner.", Ordinal(8),
       {"folder"}},
      {F::kOrdinal, Kind::kCommand, "print", "Drucken Sie die zw\u00f6lfte Seite erneut.",
       Ordinal(12), {"page|side"}},
      {F::kOrdinal, Kind::kCommand, "delete", "L\u00f6schen Sie das tausendste Bild.",
       Ordinal(1000), {"picture|image|photo"}},
      {F::kOrdinal, Kind::kStatement, nullptr, "Die achte Seite ist leer.", Ordinal(8),
       {"page|side"}, {"eighths"}},
      {F::kOrdinal, Kind::kStatement, nullptr, "Auf der zw\u00f6lften Seite steht nichts.",
       Ordinal(12), {"page|side"}},
      {F::kOrdinal, Kind::kStatement, nullptr, "Der tausendste Ordner ist voll.", Ordinal(1000),
       {"folder"}},
      {F::kOrdinal, Kind::kQuestion, nullptr, "Wo ist das achte Bild?", Ordinal(8),
       {"picture|image|photo"}},
      {F::kOrdinal, Kind::kQuestion, nullptr, "Ist der zw\u00f6lfte Ordner leer?", Ordinal(12),
       {"folder"}},
      {F::kOrdinal, Kind::kStatus, "move", "Zw\u00f6lfter Ordner verschoben.", Ordinal(12),
       {"folder"}},
      {F::kOrdinal, Kind::kStatus, "save", "Achtes Bild gespeichert.", Ordinal(8),
       {"picture|image|photo"}},
      {F::kOrdinal, Kind::kLabel, nullptr, "Achter Ordner", Ordinal(8), {"folder"}},
      {F::kOrdinal, Kind::kLabel, nullptr, "Tausendste Seite (Entwurf)", Ordinal(1000),
       {"page|side"}},
      // "Sekunde" the unit, "zweite" the ordinal.
      {F::kSecond, Kind::kCommand, nullptr, "Warten Sie eine Sekunde.", {},
       {"a second|one second"}},
      {F::kSecond, Kind::kCommand, nullptr, "Erstellen Sie eine zweite Kopie.", {},
       {"second copy"}},
      {F::kSecond, Kind::kStatement, nullptr, "Es dauert eine Sekunde.", {},
       {"a second|one second"}},
      {F::kSecond, Kind::kStatement, nullptr, "Das ist die zweite Kopie.", {}, {"second copy"}},
      {F::kSecond, Kind::kQuestion, nullptr, "Brauchen Sie eine zweite Kopie?", {},
       {"second copy"}},
      {F::kSecond, Kind::kStatus, "save", "Zweite Kopie gespeichert.", {}, {"second copy"}},
      {F::kSecond, Kind::kLabel, nullptr, "Verz\u00f6gerung (eine Sekunde)", {},
       {"a second|one second"}},
      {F::kSecond, Kind::kLabel, nullptr, "Zweite Kopie", {}, {"second copy"}},
      // "ein Uhr" is one o'clock; "Seite eins" page one.
      {F::kHour, Kind::kCommand, nullptr, "Starten Sie die Sicherung um ein Uhr.", {},
       {"one o'clock"}, {"a clock"}},
      {F::kHour, Kind::kCommand, "open", "\u00d6ffnen Sie Seite eins.", {}, {"one"},
       {"o'clock"}},
      {F::kHour, Kind::kStatement, nullptr, "Das Treffen beginnt um ein Uhr.", {},
       {"one o'clock"}, {"a clock"}},
      {F::kHour, Kind::kStatement, nullptr, "Das steht auf Seite eins.", {}, {"one"},
       {"o'clock"}},
      {F::kHour, Kind::kQuestion, nullptr, "Beginnt das Treffen um ein Uhr?", {},
       {"one o'clock"}, {"a clock"}},
      {F::kHour, Kind::kStatus, "plan", "Treffen f\u00fcr ein Uhr geplant.", {},
       {"one o'clock"}, {"a clock"}},
      {F::kHour, Kind::kStatus, "print", "Seite eins gedruckt.", {}, {"one"}, {"o'clock"}},
      {F::kHour, Kind::kLabel, nullptr, "Treffen um ein Uhr", {}, {"one o'clock"}, {"a clock"}},
      {F::kHour, Kind::kLabel, nullptr, "Seite eins", {}, {"Page One"}, {"o'clock"}, true},
      // Scale words: "eine" before a feminine one.
      {F::kScaleWord, Kind::kCommand, "copy", "Kopieren Sie 5 Milliarden Ordner in das Archiv.",
       Count(5000000000, kFolder), {"5 billion folders"}},
      {F::kScaleWord, Kind::kCommand, "copy", "Kopieren Sie eine Million Dateien in das Archiv.",
       Count(1000000, kFile), {"one million files|a million files"}},
      {F::kScaleWord, Kind::kStatement, nullptr, "Das Archiv hat drei Millionen Bilder.",
       Count(3000000, kPicture), {"three million"}},
      {F::kScaleWord, Kind::kQuestion, nullptr, "Gibt es 5 Milliarden Ordner?",
       Count(5000000000, kFolder), {"5 billion folders"}},
      {F::kScaleWord, Kind::kStatus, "copy", "Eine Million Dateien kopiert.",
       Count(1000000, kFile), {"one million files|a million files"}},
      {F::kScaleWord, Kind::kStatus, "save", "2 Millionen Bilder gespeichert.",
       Count(2000000, kPicture), {"2 million"}},
      {F::kScaleWord, Kind::kLabel, nullptr, "Archiv (eine Milliarde Seiten)",
       Count(1000000000, kPage), {"one billion|a billion"}},
      {F::kScaleWord, Kind::kLabel, nullptr, "12 Milliarden Ordner", Count(12000000000, kFolder),
       {"12 billion folders"}},
      // Counts in capitals, "ß" written "SS".
      {F::kCapitals, Kind::kCommand, "copy", "KOPIEREN SIE ACHTUNDZWANZIG ZIMMER.",
       Count(28, kRoom), {"TWENTY-EIGHT ROOMS"}, {}, true},
      {F::kCapitals, Kind::kStatement, nullptr, "DAS HOTEL HAT DREISSIG ZIMMER.",
       Count(30, kRoom), {"THIRTY ROOMS"}, {}, true},
      {F::kCapitals, Kind::kQuestion, nullptr, "HAT DAS HOTEL ACHTUNDZWANZIG ZIMMER?",
       Count(28, kRoom), {"TWENTY-EIGHT ROOMS"}, {}, true},
      {F::kCapitals, Kind::kStatus, "save", "DREIUNDDREISSIG DATEIEN GESPEICHERT.",
       Count(33, kFile), {"THIRTY-THREE FILES"}, {}, true},
      {F::kCapitals, Kind::kLabel, nullptr, "HOTEL (ACHTUNDZWANZIG ZIMMER)", Count(28, kRoom),
       {"TWENTY-EIGHT ROOMS"}, {}, true},
      {F::kCapitals, Kind::kLabel, nullptr, "DREISSIG ORDNER", Count(30, kFolder),
       {"THIRTY FOLDERS"}, {}, true},
      // Homographs: the verb "sieben", the noun "Elf", "Acht geben"; and
      // the same words as numbers before a noun.
      {F::kHomograph, Kind::kCommand, nullptr, "Sieben Sie das Mehl.", {}, {"sieve|sift"},
       {"seven"}},
      {F::kHomograph, Kind::kCommand, nullptr, "Geben Sie Acht.", {},
       {"attention|careful|care|watch out|look out"}, {"eight"}},
      {F::kHomograph, Kind::kCommand, "save", "Speichern Sie sieben Bilder.",
       Count(7, kPicture), {"seven"}},
      {F::kHomograph, Kind::kStatement, nullptr, "Sie m\u00fcssen das Mehl sieben.", {},
       {"sieve|sift"}, {"seven"}},
      {F::kHomograph, Kind::kStatement, nullptr, "Der Elf tanzt im Wald.", {}, {"elf|fairy"},
       {"eleven"}},
      {F::kHomograph, Kind::kStatement, nullptr, "Das Album hat elf Seiten.", Count(11, kPage),
       {"eleven"}},
      {F::kHomograph, Kind::kQuestion, nullptr, "Soll ich das Mehl sieben?", {}, {"sieve|sift"},
       {"seven"}},
      {F::kHomograph, Kind::kQuestion, nullptr, "Tanzt der Elf im Wald?", {}, {"elf|fairy"},
       {"eleven"}},
      {F::kHomograph, Kind::kQuestion, nullptr, "Gibt es acht Ordner?", Count(8, kFolder),
       {"eight"}},
      {F::kHomograph, Kind::kStatus, "find", "Elf Ordner gefunden.", Count(11, kFolder),
       {"eleven"}},
      {F::kHomograph, Kind::kStatus, "save", "Sieben Bilder gespeichert.", Count(7, kPicture),
       {"seven"}},
      {F::kHomograph, Kind::kLabel, nullptr, "Acht Seiten", Count(8, kPage), {"eight"}},
      {F::kHomograph, Kind::kLabel, nullptr, "Der Elf im Wald", {}, {"elf|fairy"}, {"eleven"}},
      // A count opens the object of the verb after "Sie": the verb takes
      // the sense a thing takes, in a statement as in a command.
      {F::kBeside, Kind::kStatement, nullptr, "Im Archiv finden Sie dann 37 Bilder.",
       Count(37, kPicture), {"find|locate"}, {"think"}},
      {F::kBeside, Kind::kCommand, "find", "Finden Sie jetzt 12 Ordner.", Count(12, kFolder),
       {"find|locate"}, {"think"}},
      {F::kBeside, Kind::kStatement, nullptr, "Das Hotel hat drei\u00dfig Zimmer.",
       Count(30, kRoom), {"rooms"}, {"Zimmer"}},
      {F::kBeside, Kind::kQuestion, nullptr, "Hat das Haus neun Zimmer?", Count(9, kRoom),
       {"rooms"}, {"Zimmer"}},
      {F::kBeside, Kind::kCommand, "copy", "Kopieren Sie zwanzig Ordner.", Count(20, kFolder),
       {"folders"}},
  };
}

// Where the package lacks a word a line needs: such a line may be kept or
// reported. Source texts.
const std::set<std::string>& PackageLacks() {
  static const auto* const lacks = new std::set<std::string>{};
  return *lacks;
}

// `text` with the punctuation around words cut to blanks, framed by
// blanks, so that a form is found only as whole words.
std::string Padded(const std::string& text, bool cased) {
  std::string padded = " ";
  for (char c : cased ? text : absl::AsciiStrToLower(text)) {
    padded.push_back(absl::StrContains(".,;:!?()\"", c) ? ' ' : c);
  }
  padded.push_back(' ');
  return padded;
}

// Lower() of the reading's judges lowers the German capitals with umlauts
// too.
std::string Folded(const std::string& text, bool cased) {
  return cased ? text : rc::Lower(text);
}

// What is wrong with the words of `out`; empty where nothing is.
std::string WordsFault(const NumberLine& line, const std::string& out) {
  const std::string padded = Padded(Folded(out, line.cased), line.cased);
  for (const std::string& wanted : line.wanted) {
    bool found = false;
    for (absl::string_view form : absl::StrSplit(wanted, '|')) {
      found = found ||
              absl::StrContains(padded, absl::StrCat(" ", Folded(std::string(form), line.cased),
                                                     " "));
    }
    if (!found) return absl::StrCat("lacks \"", wanted, "\"");
  }
  for (const std::string& unwanted : line.unwanted) {
    if (absl::StrContains(padded,
                          absl::StrCat(" ", Folded(unwanted, line.cased), " "))) {
      return absl::StrCat("holds \"", unwanted, "\"");
    }
  }
  return "";
}

rc::ReadLine AsReadLine(const NumberLine& line) {
  rc::ReadLine read;
  read.text = line.text;
  read.kind = line.kind;
  read.verb = line.verb == nullptr ? -1 : rc::VerbIndex(line.verb);
  read.number = line.number;
  for (const char* placeholder : {"%d", "{count}"}) {
    if (absl::StrContains(line.text, placeholder)) read.kept.push_back(placeholder);
  }
  return read;
}

// The faults of `out` by every judge.
std::vector<std::string> Faults(const NumberLine& line, const std::string& out,
                                bool into_english) {
  std::vector<std::string> faults;
  for (const rc::Fault& fault : rc::Judged(AsReadLine(line), out, into_english)) {
    faults.push_back(absl::StrCat(rc::JudgeName(fault.judge), ": ", fault.why));
  }
  if (std::string why = WordsFault(line, out); !why.empty()) {
    faults.push_back(absl::StrCat("words: ", why));
  }
  return faults;
}

// The lines that still fail, as program, direction, source and output
// (tab-separated): no other line may fail, and a listed line that passes
// leaves the list.
std::set<std::string> KnownOpenLines() {
  std::set<std::string> open;
  for (absl::string_view line :
       absl::StrSplit(both_programs::ReadFileBytes(std::string(LW_LOCALIZE_TESTDATA) +
                                                   "/number_forms_open.tsv"),
                      '\n', absl::SkipEmpty())) {
    if (!absl::StartsWith(line, "#")) open.emplace(line);
  }
  return open;
}

TEST(NumberFormsPropertyTest, EveryFormInEveryKindIsTranslatedRight) {
  std::set<std::string> open = KnownOpenLines();
  std::vector<std::string> new_failures;
  for (const std::string from : {"en", "de"}) {
    const std::vector<NumberLine> lines = from == "en" ? EnglishLines() : GermanLines();
    // Every form in every kind.
    std::map<std::pair<NumberForm, Kind>, int> covered;
    for (const NumberLine& line : lines) ++covered[{line.form, line.kind}];
    for (NumberForm form : kForms) {
      for (Kind kind : kCoveredKinds) {
        const std::pair<NumberForm, Kind> cell(form, kind);
        EXPECT_GT(covered[cell], 0)
            << from << ": " << NumberFormName(form) << " in no " << rc::KindName(kind);
      }
    }
    std::vector<std::string> texts;
    for (const NumberLine& line : lines) texts.push_back(line.text);
    std::string failure;
    const std::vector<Written> written = RunPrograms(from, texts, &failure);
    EXPECT_EQ(failure, "");
    const std::string direction = from == "en" ? "en->de" : "de->en";
    for (const Written& program : written) {
      int right = 0, allowed = 0, wrong = 0;
      for (size_t i = 0; i < lines.size() && i < program.out.size(); ++i) {
        std::vector<std::string> faults = Faults(lines[i], program.out[i], from == "de");
        if (faults.empty() && !program.reported[i].any()) {
          ++right;
          continue;
        }
        // A report on a right translation is a false alarm.
        if (faults.empty()) faults.push_back("reported, though every judge passes");
        const bool kept_or_reported =
            program.out[i] == lines[i].text || program.reported[i].any();
        if (kept_or_reported && PackageLacks().count(lines[i].text) > 0) {
          ++allowed;
          continue;
        }
        ++wrong;
        const std::string key =
            absl::StrCat(program.program, "\t", direction, "\t", lines[i].text, "\t",
                         program.out[i]);
        if (open.erase(key) == 0) {
          new_failures.push_back(absl::StrCat(key, "\t[", NumberFormName(lines[i].form), " x ",
                                              rc::KindName(lines[i].kind), "] ",
                                              absl::StrJoin(faults, "; ")));
        }
      }
      std::cout << program.program << " " << direction << ": " << lines.size()
                << " lines, right " << right << ", kept or reported for a lacking word "
                << allowed << ", wrong " << wrong << "\n";
    }
  }
  EXPECT_TRUE(new_failures.empty()) << new_failures.size() << " lines wrong:\n"
                                    << absl::StrJoin(new_failures, "\n");
  EXPECT_TRUE(open.empty()) << open.size()
                            << " listed open lines are right now; take them off the list:\n"
                            << absl::StrJoin(open, "\n");
}

// The file's own judge on translations written here: a right one passes,
// a wrong one fails.
TEST(NumberFormsPropertyTest, JudgesPassRightTranslationsAndNameWrongOnes) {
  const struct {
    bool into_english;
    NumberLine line;
    const char* out;
    bool right;
  } kCases[] = {
      {false,
       {NumberForm::kSecond, Kind::kCommand, nullptr, "Wait a second.", {}, {"eine Sekunde"},
        {"zweite"}},
       "Warten Sie eine Sekunde.", true},
      {false,
       {NumberForm::kSecond, Kind::kCommand, nullptr, "Wait a second.", {}, {"eine Sekunde"},
        {"zweite"}},
       "Warten Sie eine zweite.", false},
      {false,
       {NumberForm::kHour, Kind::kLabel, nullptr, "Page One", {}, {"Seite eins"}, {"Seite ein"}},
       "Seite ein", false},
      {false,
       {NumberForm::kOrdinal, Kind::kLabel, nullptr, "Eighth folder", Ordinal(8), {"Ordner"}},
       "Achter Ordner", true},
      {false,
       {NumberForm::kOrdinal, Kind::kLabel, nullptr, "Eighth folder", Ordinal(8), {"Ordner"}},
       "Achtel Ordner", false},
      {true,
       {NumberForm::kCapitals, Kind::kStatement, nullptr, "DAS HOTEL HAT DREISSIG ZIMMER.",
        Count(30, kRoom), {"THIRTY ROOMS"}, {}, true},
       "THE HOTEL HAS THIRTY ROOMS.", true},
      {true,
       {NumberForm::kCapitals, Kind::kStatement, nullptr, "DAS HOTEL HAT DREISSIG ZIMMER.",
        Count(30, kRoom), {"THIRTY ROOMS"}, {}, true},
       "THE HOTEL HAS THIRTY ROOM.", false},
      {true,
       {NumberForm::kHomograph, Kind::kStatement, nullptr, "Der Elf tanzt im Wald.", {},
        {"elf|fairy"}, {"eleven"}},
       "The Eleven dances in the forest.", false},
      {true,
       {NumberForm::kScaleWord, Kind::kLabel, nullptr, "12 Milliarden Ordner",
        Count(12000000000, kFolder), {"12 billion folders"}},
       "12 billion folders", true},
      {true,
       {NumberForm::kScaleWord, Kind::kLabel, nullptr, "12 Milliarden Ordner",
        Count(12000000000, kFolder), {"12 billion folders"}},
       "12 trillion folders", false},
  };
  for (const auto& c : kCases) {
    const std::vector<std::string> faults = Faults(c.line, c.out, c.into_english);
    EXPECT_EQ(faults.empty(), c.right)
        << c.line.text << " -> " << c.out << ": " << absl::StrJoin(faults, "; ");
  }
}

}  // namespace
}  // namespace lingoweave::localize::number_forms
