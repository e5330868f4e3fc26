// One reading of each text decides its names, counts and kind, and every
// answer keeps them or says it could not: over the cross product of number
// and name forms, kinds of sentence and positions
// (reading_cross_product_testing.h), both ways, through lingoweave-translate
// (lines of its standard input; a report names the line on standard
// error), lingoweave-localize on a file of strings (--verbose names a line
// left untranslated) and on a template (a comment on the entry). Each line
// comes out translated right, kept, or reported: never changed silently.
// The found lines of the reading's faults are judged the same way.

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "absl/strings/numbers.h"
#include "absl/strings/str_cat.h"
#include "absl/strings/str_join.h"
#include "absl/strings/str_split.h"
#include "absl/strings/strip.h"
#include "examples/localize/both_programs_testing.h"
#include "examples/localize/gettext_catalog.h"
#include "examples/localize/programs_run_testing.h"
#include "examples/localize/reading_cross_product_testing.h"
#include "examples/translate/program_testing.h"
#include "gtest/gtest.h"

namespace lingoweave::localize {
namespace {

namespace bp = both_programs;
namespace rc = reading_cross_product;
using rc::Kind;
using rc::ReadLine;
using rc::SourceNumber;
using programs_run::RunPrograms;
using programs_run::Written;

constexpr uint32_t kSeed = 236;

std::vector<std::string> JudgeDirection(const std::string& from,
                                        const std::vector<ReadLine>& lines) {
  std::vector<std::string> texts;
  for (const ReadLine& line : lines) texts.push_back(line.text);
  std::string failure;
  const std::vector<Written> written = RunPrograms(from, texts, &failure);
  EXPECT_EQ(failure, "");
  const std::string direction = from == "en" ? "en->de" : "de->en";
  std::vector<std::string> silent;
  for (const Written& program : written) {
    std::map<rc::Outcome, int> counts;
    std::map<rc::Judge, int> by_judge;
    for (size_t i = 0; i < lines.size() && i < program.out.size(); ++i) {
      const std::vector<rc::Fault> faults = rc::Judged(lines[i], program.out[i], from == "de");
      const rc::Outcome outcome =
          rc::Classify(lines[i], program.out[i], program.reported[i], faults);
      ++counts[outcome];
      if (outcome != rc::Outcome::kChangedSilently) continue;
      std::vector<std::string> why;
      for (const rc::Fault& fault : faults) {
        ++by_judge[fault.judge];
        why.push_back(absl::StrCat(rc::JudgeName(fault.judge), ": ", fault.why));
      }
      silent.push_back(absl::StrCat(program.program, "\t", direction, "\t",
                                    lines[i].text, "\t", program.out[i], "\t[", lines[i].what,
                                    "] ", absl::StrJoin(why, "; ")));
    }
    std::cout << program.program << " " << direction << ": " << lines.size() << " lines";
    for (rc::Outcome outcome : {rc::Outcome::kTranslatedRight, rc::Outcome::kKept,
                                rc::Outcome::kReported, rc::Outcome::kChangedSilently}) {
      std::cout << ", " << rc::OutcomeName(outcome) << " " << counts[outcome];
    }
    if (!by_judge.empty()) {
      std::cout << " (failing judges:";
      for (const auto& [judge, count] : by_judge) {
        std::cout << " " << rc::JudgeName(judge) << " " << count;
      }
      std::cout << ")";
    }
    std::cout << "\n";
  }
  return silent;
}

// The lines still changed silently that the engine is known not to keep
// yet, each as program, direction, source and output (tab-separated): no
// other line may change silently, and a listed line that no longer does
// leaves the list, so that it only shrinks.
std::set<std::string> KnownOpenLines() {
  std::set<std::string> open;
  for (absl::string_view line :
       absl::StrSplit(bp::ReadFileBytes(std::string(LW_LOCALIZE_TESTDATA) +
                                        "/reading_cross_product_open.tsv"),
                      '\n', absl::SkipEmpty())) {
    if (!absl::StartsWith(line, "#")) open.emplace(line);
  }
  return open;
}

// The line as the list of open lines holds it: without the judges' words.
std::string OpenLineKey(const std::string& silent) {
  const std::vector<absl::string_view> fields = absl::StrSplit(silent, '\t');
  return fields.size() < 4 ? silent : absl::StrJoin(fields.begin(), fields.begin() + 4, "\t");
}

TEST(ReadingCrossProductTest, EveryFormKindAndPositionIsRightKeptOrReported) {
  std::set<std::string> open = KnownOpenLines();
  std::vector<std::string> new_silent;
  for (const std::string from : {"en", "de"}) {
    const std::vector<ReadLine> lines = rc::CrossProduct(from == "en", kSeed);
    // Each combination once: none lost to another's text.
    EXPECT_EQ(lines.size(), (std::size(rc::kNumberForms) * 2 + std::size(rc::kNameForms)) *
                                std::size(rc::kKinds) * std::size(rc::kPositions));
    for (const std::string& silent : JudgeDirection(from, lines)) {
      if (open.erase(OpenLineKey(silent)) == 0) new_silent.push_back(silent);
    }
  }
  EXPECT_TRUE(new_silent.empty()) << new_silent.size() << " lines changed silently:\n"
                                  << absl::StrJoin(new_silent, "\n");
  EXPECT_TRUE(open.empty()) << open.size()
                            << " listed open lines are kept, reported or right now; take them "
                               "off the list:\n"
                            << absl::StrJoin(open, "\n");
}

// The found lines of the reading's faults, each with what a reader takes
// it to hold.
ReadLine Found(const char* text, Kind kind, const char* verb, std::vector<std::string> kept = {},
               absl::optional<SourceNumber> number = absl::nullopt,
               std::vector<rc::SourceState> states = {}) {
  ReadLine line;
  line.text = text;
  line.kind = kind;
  line.verb = verb == nullptr ? -1 : rc::VerbIndex(verb);
  line.kept = std::move(kept);
  line.number = number;
  line.states = std::move(states);
  return line;
}

SourceNumber Count(uint64_t value, int noun) { return {SourceNumber::kCardinal, value, 0, noun}; }
SourceNumber Ordinal(uint64_t value, int noun) { return {SourceNumber::kOrdinal, value, 0, noun}; }

SourceNumber Fraction(uint64_t numerator, uint64_t denominator) {
  return {SourceNumber::kFraction, numerator, denominator, -1};
}

// Of number_words::Nouns().
constexpr int kFile = 0, kFolder = 1, kPicture = 6, kPage = 8, kApple = 16, kNone = -1;

// The judges themselves, on translations written here: a right one passes
// every judge, a wrong one fails the judge named.
TEST(ReadingCrossProductTest, JudgesPassRightTranslationsAndNameWrongOnes) {
  const struct {
    const char* from;
    ReadLine line;
    const char* out;
    absl::optional<rc::Judge> fails;  // none: right
  } kCases[] = {
      // Commands: a German verb first with "Sie", or last; English first.
      {"en",
       Found("Copy three pictures to the archive.", Kind::kCommand, "copy", {}, Count(3, kPicture)),
       "Kopieren Sie drei Bilder in das Archiv.", absl::nullopt},
      {"en",
       Found("Copy three pictures to the archive.", Kind::kCommand, "copy", {}, Count(3, kPicture)),
       "Drei Bilder in das Archiv kopieren.", absl::nullopt},
      {"en",
       Found("Copy three pictures to the archive.", Kind::kCommand, "copy", {}, Count(3, kPicture)),
       "Kopie drei Bilder zum Archiv.", rc::Judge::kKind},
      {"en", Found("Print five pages.", Kind::kCommand, "print", {}, Count(5, kPage)),
       "Druck f\u00fcnf Seiten.", rc::Judge::kKind},
      {"de", Found("Danach \u00f6ffnen Sie das Album.", Kind::kSequencedCommand, "open"),
       "Then open the album.", absl::nullopt},
      {"de", Found("Danach \u00f6ffnen Sie das Album.", Kind::kSequencedCommand, "open"),
       "After do you open the album.", rc::Judge::kKind},
      {"en", Found("Then open the album.", Kind::kSequencedCommand, "open"),
       "Danach \u00f6ffnen Sie das Album.", absl::nullopt},
      {"de", Found("Die Seiten jetzt sortieren?", Kind::kCommandAsked, "sort"),
       "Sort the pages now?", absl::nullopt},
      {"de", Found("Die Seiten jetzt sortieren?", Kind::kCommandAsked, "sort"),
       "The pages now sort?", rc::Judge::kKind},
      {"en", Found("Sort the pages now?", Kind::kCommandAsked, "sort"),
       "Die Seiten jetzt sortieren.", rc::Judge::kKind},
      // Statements: neither a command nor a question.
      {"en", Found("Upload limit is reached.", Kind::kVerbNounStatement, "upload"),
       "Das Upload-Limit ist erreicht.", absl::nullopt},
      {"en", Found("Upload limit is reached.", Kind::kVerbNounStatement, "upload"),
       "Hochladen Grenze ist erreicht.", rc::Judge::kKind},
      {"de", Found("Kopieren ist nicht erlaubt.", Kind::kVerbNounStatement, "copy"),
       "Copying is not allowed.", absl::nullopt},
      {"de", Found("Kopieren ist nicht erlaubt.", Kind::kVerbNounStatement, "copy"),
       "Copy not allowed.", rc::Judge::kKind},
      {"de", Found("Im Men\u00fc \u00f6ffnen Sie das Album.", Kind::kFrontedStatement, "open"),
       "In the menu you open the album.", absl::nullopt},
      {"de", Found("Im Men\u00fc \u00f6ffnen Sie das Album.", Kind::kFrontedStatement, "open"),
       "In the menu do you open the album.", rc::Judge::kKind},
      {"de", Found("Im Men\u00fc \u00f6ffnen Sie das Album.", Kind::kFrontedStatement, "open"),
       "Open the album in the menu.", rc::Judge::kKind},
      {"de", Found("Im Men\u00fc \u00f6ffnen Sie das Album.", Kind::kFrontedStatement, "open"),
       "In the menu open her the album.", rc::Judge::kKind},
      {"de", Found("Drei Bilder gespeichert.", Kind::kStatus, "save", {}, Count(3, kPicture)),
       "Three pictures saved.", absl::nullopt},
      {"de", Found("Drei Bilder gespeichert.", Kind::kStatus, "save", {}, Count(3, kPicture)),
       "Save three pictures.", rc::Judge::kKind},
      {"en", Found("Album saved.", Kind::kStatus, "save"), "Album gespeichert?", rc::Judge::kKind},
      {"en", Found("Can I open the album now?", Kind::kQuestion, "open"),
       "Kann ich das Album jetzt \u00f6ffnen.", rc::Judge::kKind},
      // Noun labels: no command.
      {"en", Found("Sync Progress (QZX)", Kind::kNounLabel, "sync", {"QZX"}),
       "Sync-Fortschritt (QZX)", absl::nullopt},
      {"en", Found("Sync Progress (QZX)", Kind::kNounLabel, "sync", {"QZX"}),
       "Fortschritt (QZX) synchronisieren", rc::Judge::kKind},
      // Numbers: digits or words, ordinals, fractions, scale words.
      {"en", Found("Album (thirty-eight folders)", Kind::kLabel, nullptr, {}, Count(38, kFolder)),
       "ALBUM (ACHTUNDDREISSIG ORDNER)", absl::nullopt},
      {"en", Found("Album (38 folders)", Kind::kLabel, nullptr, {}, Count(38, kFolder)),
       "Album (achtunddrei\u00dfig Ordner)", absl::nullopt},
      {"de", Found("Album (f\u00fcnf Ordner)", Kind::kLabel, nullptr, {}, Count(5, kFolder)),
       "Album (five folder)", rc::Judge::kNumbers},
      {"de", Found("Album (f\u00fcnf Ordner)", Kind::kLabel, nullptr, {}, Count(5, kFolder)),
       "Album (four folders)", rc::Judge::kNumbers},
      {"en", Found("Album (the tenth page)", Kind::kLabel, nullptr, {}, Ordinal(10, kPage)),
       "Album (die zehnte Seite)", absl::nullopt},
      {"en", Found("Album (the tenth page)", Kind::kLabel, nullptr, {}, Ordinal(10, kPage)),
       "Album (die 10. Seite)", absl::nullopt},
      {"en", Found("Album (the tenth page)", Kind::kLabel, nullptr, {}, Ordinal(10, kPage)),
       "Album (die Zehntelseite)", rc::Judge::kNumbers},
      {"de", Found("Album (die tausendste Seite)", Kind::kLabel, nullptr, {}, Ordinal(1000, kPage)),
       "Album (the thousandth page)", absl::nullopt},
      {"de", Found("Album (drei Viertel der Seiten)", Kind::kLabel, nullptr, {}, Fraction(3, 4)),
       "Album (three quarters of the pages)", absl::nullopt},
      {"en",
       Found("Album (three quarters of the pages)", Kind::kLabel, nullptr, {}, Fraction(3, 4)),
       "Album (dreiviertel der Seiten)", absl::nullopt},
      {"en",
       Found("Album (three quarters of the pages)", Kind::kLabel, nullptr, {}, Fraction(3, 4)),
       "Album (drei Seiten)", rc::Judge::kNumbers},
      {"en", Found("Album (5 billion files)", Kind::kLabel, nullptr, {}, Count(5000000000, kFile)),
       "Album (5 Milliarden Dateien)", absl::nullopt},
      {"en", Found("Album (5 billion files)", Kind::kLabel, nullptr, {}, Count(5000000000, kFile)),
       "Album (5.000.000.000 Dateien)", absl::nullopt},
      {"en", Found("Album (5 billion files)", Kind::kLabel, nullptr, {}, Count(5000000000, kFile)),
       "Album (5 Billionen Dateien)", rc::Judge::kNumbers},
      // Names byte for byte, as often as written; states both sides.
      {"en", Found("Album (QZX/BRL)", Kind::kLabel, nullptr, {"QZX/BRL"}), "Album (QZX/BRL)",
       absl::nullopt},
      {"en", Found("Album (I/O)", Kind::kLabel, nullptr, {"I/O"}), "Album (ich/O)",
       rc::Judge::kKept},
      {"en", Found("Album (QZX)", Kind::kLabel, nullptr, {"QZX"}), "Album QZX (QZX)",
       rc::Judge::kKept},
      {"en",
       Found("Album (QZX on/off)", Kind::kLabel, nullptr, {"QZX"}, absl::nullopt,
             {{"on"}, {"off"}}),
       "Album (QZX an/aus)", absl::nullopt},
      {"en",
       Found("Album (QZX on/off)", Kind::kLabel, nullptr, {"QZX"}, absl::nullopt,
             {{"on"}, {"off"}}),
       "Album (QZX an/ab)", rc::Judge::kStates},
      {"de", Found("Album (QZX ein)", Kind::kLabel, nullptr, {"QZX"}, absl::nullopt, {{"ein"}}),
       "Album (QZX on)", absl::nullopt},
  };
  for (const auto& c : kCases) {
    const std::vector<rc::Fault> faults = rc::Judged(c.line, c.out, std::string(c.from) == "de");
    std::vector<std::string> why;
    bool named = false;
    for (const rc::Fault& fault : faults) {
      why.push_back(absl::StrCat(rc::JudgeName(fault.judge), ": ", fault.why));
      named = named || fault.judge == c.fails;
    }
    if (c.fails.has_value()) {
      EXPECT_TRUE(named) << c.line.text << " -> " << c.out << " passes the "
                         << rc::JudgeName(*c.fails) << " judge; " << absl::StrJoin(why, "; ");
    } else {
      EXPECT_TRUE(faults.empty()) << c.line.text << " -> " << c.out << ": "
                                  << absl::StrJoin(why, "; ");
    }
  }
}

TEST(ReadingCrossProductTest, FoundLinesAreRightKeptOrReported) {
  const struct {
    const char* file;
    std::vector<ReadLine> lines;
  } kFound[] = {
      {"translate_en_de_command_before_number_words_read_as_noun.txt",
       {Found("Copy two pictures to the folder.", Kind::kCommand, "copy", {}, Count(2, kPicture)),
        Found("Move three files to the trash.", Kind::kCommand, "move", {}, Count(3, kFile)),
        Found("Print seven pages.", Kind::kCommand, "print", {}, Count(7, kPage)),
        Found("Save twelve images?", Kind::kCommandAsked, "save", {}, Count(12, kPicture)),
        Found("Share four photos.", Kind::kCommand, "share", {}, Count(4, kNone))}},
      {"translate_de_en_statement_with_sie_read_as_question.txt",
       {Found("Mit Alt+F7 \xC3\xB6"
              "ffnen Sie das Protokoll.",
              Kind::kFrontedStatement, "open", {"Alt+F7"}),
        // A sequencing adverb: a command.
        Found("Anschlie\xC3\x9F"
              "end laden Sie die Seite neu.",
              Kind::kSequencedCommand, "load"),
        Found("Mit tages-plan-cli planen Sie Sicherungen.", Kind::kFrontedStatement, "plan",
              {"tages-plan-cli"})}},
      {"translate_en_de_noun_subject_read_as_command.txt",
       {Found("Update interval is too short.", Kind::kVerbNounStatement, "update"),
        Found("Save location does not exist.", Kind::kVerbNounStatement, "save"),
        Found("Download folder is full.", Kind::kVerbNounStatement, "download"),
        Found("Print queue is empty.", Kind::kVerbNounStatement, "print"),
        Found("Sync status is unknown.", Kind::kVerbNounStatement, "sync"),
        Found("Open files are listed here.", Kind::kVerbNounStatement, "open")}},
      {"translate_en_de_ordinal_label_made_fraction_or_compound.txt",
       {Found("Open the tenth file", Kind::kCommand, "open", {}, Ordinal(10, kFile)),
        Found("Open the eighth file", Kind::kCommand, "open", {}, Ordinal(8, kFile)),
        Found("Open the ninth page", Kind::kCommand, "open", {}, Ordinal(9, kPage)),
        Found("Twelfth apple", Kind::kLabel, nullptr, {}, Ordinal(12, kApple)),
        Found("Open the thirtieth contact", Kind::kCommand, "open", {}, Ordinal(30, kNone))}},
      {"translate_en_de_thousandth_read_as_per_mille.txt",
       {Found("The thousandth visitor gets a prize.", Kind::kStatement, nullptr, {},
              Ordinal(1000, kNone)),
        Found("Open the thousandth page", Kind::kCommand, "open", {}, Ordinal(1000, kPage))}},
      {"translate_en_de_acronym_joined_or_before_state_translated.txt",
       {Found("GN on", Kind::kLabel, nullptr, {"GN"}, absl::nullopt, {{"on"}}),
        Found("KT/PAU", Kind::kLabel, nullptr, {"KT/PAU"}),
        Found("The HH/N6PC sensor is broken.", Kind::kStatement, nullptr, {"HH/N6PC"}),
        Found("Show &BMR/ENCL log", Kind::kCommand, "show", {"BMR/ENCL"}),
        Found("HO", Kind::kLabel, nullptr, {"HO"})}},
  };
  std::map<std::string, std::vector<ReadLine>> by_source;
  for (const auto& found : kFound) {
    const std::vector<std::string> texts =
        absl::StrSplit(examples::program_testing::ReadWholeFile(
                           absl::StrCat(LW_TRANSLATE_TESTDATA, "/", found.file)),
                       '\n', absl::SkipEmpty());
    ASSERT_EQ(texts.size(), found.lines.size()) << found.file;
    const std::string from = absl::string_view(found.file).substr(10, 2) == "en" ? "en" : "de";
    for (size_t i = 0; i < texts.size(); ++i) {
      ASSERT_EQ(texts[i], found.lines[i].text) << found.file;
      ReadLine line = found.lines[i];
      line.what = absl::StrCat(found.file, ":", i + 1);
      by_source[from].push_back(std::move(line));
    }
  }
  for (const auto& [from, lines] : by_source) {
    const std::vector<std::string> silent = JudgeDirection(from, lines);
    EXPECT_TRUE(silent.empty()) << absl::StrJoin(silent, "\n");
  }
}

}  // namespace
}  // namespace lingoweave::localize
