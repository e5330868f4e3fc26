// One reading of each text decides its names, counts and kind, and every
// answer keeps them or says it could not: over the cross product of number
// and name forms, kinds of sentence and positions
// (reading_cross_product_testing.h), both ways, through lingoweave-translate
// (lines of its standard input; a report names the line on standard
// error), lingoweave-localize on a file of strings (a note names a reported
// line, --verbose one left untranslated) and on a template (a comment on
// the entry). Each line comes out translated right (no word of it copied
// untranslated, nothing reported), kept as names and reported so, copied
// and reported, or wrong and reported: never changed or copied silently,
// never reported where it is right. The counts of each outcome are printed
// by form, program and direction. The found lines of the reading's faults
// are judged the same way. The lines not there yet are on open lists that
// only shrink.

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

// The lines of the cross product, and the found lines, that are still
// silent or falsely reported, as programs_run::OpenLineKey writes them.
constexpr char kOpenCrossProduct[] = "reading_cross_product_open.tsv";
constexpr char kOpenFoundLines[] = "reading_found_lines_open.tsv";

// The outcome of every line through every program of one direction,
// counted by form into `counts`; the lines silent or falsely reported that
// `open` does not list are returned (with the judges' words), those it
// lists taken off it.
std::vector<std::string> JudgeDirection(const std::string& from,
                                        const std::vector<ReadLine>& lines,
                                        programs_run::OutcomeCounts* counts,
                                        std::set<std::string>* open) {
  std::vector<std::string> texts;
  for (const ReadLine& line : lines) texts.push_back(line.text);
  std::string failure;
  const std::vector<Written> written = RunPrograms(from, texts, &failure);
  EXPECT_EQ(failure, "");
  const std::string direction = from == "en" ? "en->de" : "de->en";
  std::vector<std::string> unlisted;
  for (const Written& program : written) {
    for (size_t i = 0; i < lines.size() && i < program.out.size(); ++i) {
      const std::vector<rc::Fault> faults =
          rc::JudgedWithCopies(lines[i], program.out[i], from == "de");
      const programs_run::Outcome outcome =
          rc::Classify(lines[i], program.out[i], program.reported[i], faults);
      counts->Count(lines[i].form, program.program, direction, outcome);
      if (outcome != programs_run::Outcome::kSilent &&
          outcome != programs_run::Outcome::kFalseReport) {
        continue;
      }
      const std::string key = programs_run::OpenLineKey(program.program, direction, lines[i].text,
                                                        program.out[i], outcome);
      if (open->erase(key) > 0) continue;
      std::vector<std::string> why;
      for (const rc::Fault& fault : faults) {
        why.push_back(absl::StrCat(rc::JudgeName(fault.judge), ": ", fault.why));
      }
      unlisted.push_back(absl::StrCat(key, "\t[", lines[i].what, "] ", absl::StrJoin(why, "; "),
                                      program.reported[i].any() ? " (said: " : "",
                                      program.reported[i].said,
                                      program.reported[i].any() ? ")" : ""));
    }
  }
  return unlisted;
}

// Fails on each line silent or falsely reported that the open list does
// not hold, with the judges' words after the key, and on each listed line
// that is neither any more.
void ExpectOnlyListedLines(const std::vector<std::string>& unlisted,
                           const std::set<std::string>& listed_but_not_seen,
                           const programs_run::OutcomeCounts& counts) {
  std::cout << counts.Table();
  EXPECT_TRUE(unlisted.empty()) << unlisted.size()
                                << " lines silent or falsely reported, not on the open list:\n"
                                << absl::StrJoin(unlisted, "\n");
  EXPECT_TRUE(listed_but_not_seen.empty())
      << listed_but_not_seen.size()
      << " listed open lines are right, kept-and-reported or reported now; take them off the "
         "list:\n"
      << absl::StrJoin(listed_but_not_seen, "\n");
}

TEST(ReadingCrossProductTest, EveryFormKindAndPositionIsRightKeptOrReported) {
  std::set<std::string> open = programs_run::OpenLines(kOpenCrossProduct);
  programs_run::OutcomeCounts counts;
  std::vector<std::string> unlisted;
  for (const std::string from : {"en", "de"}) {
    const std::vector<ReadLine> lines = rc::CrossProduct(from == "en", kSeed);
    // Each combination once: none lost to another's text.
    EXPECT_EQ(lines.size(), (std::size(rc::kNumberForms) * 2 + std::size(rc::kNameForms) +
                             std::size(rc::kWordNameForms)) *
                                std::size(rc::kKinds) * std::size(rc::kPositions));
    for (std::string& line : JudgeDirection(from, lines, &counts, &open)) {
      unlisted.push_back(std::move(line));
    }
  }
  ExpectOnlyListedLines(unlisted, open, counts);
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
      // After the word that leads it, a German infinitive without "Sie" is
      // no command; "Sie" after the verb, or the infinitive last, is.
      {"en", Found("Finally open the album.", Kind::kSequencedCommand, "open"),
       "\u00d6ffnen Sie abschlie\u00dfend das Album.", absl::nullopt},
      {"en", Found("Finally open the album.", Kind::kSequencedCommand, "open"),
       "Abschlie\u00dfend das Album \u00f6ffnen.", absl::nullopt},
      {"en", Found("Finally open the album.", Kind::kSequencedCommand, "open"),
       "Abschlie\u00dfend \u00f6ffnen das Album.", rc::Judge::kKind},
      {"en", Found("Then print the album.", Kind::kSequencedCommand, "print"),
       "Dann drucken das Album.", rc::Judge::kKind},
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
      // A kept command line's own words are no verb of the sentence.
      {"de",
       Found("\"find . -name x\" finden Sie im Men\u00fc.", Kind::kFrontedStatement, "find",
             {"\"find . -name x\""}),
       "\"find . -name x\" you find in the menu.", absl::nullopt},
      {"de", Found("Drei Bilder gespeichert.", Kind::kStatus, "save", {}, Count(3, kPicture)),
       "Three pictures saved.", absl::nullopt},
      {"de", Found("Drei Bilder gespeichert.", Kind::kStatus, "save", {}, Count(3, kPicture)),
       "Save three pictures.", rc::Judge::kKind},
      {"en", Found("Album saved.", Kind::kStatus, "save"), "Album gespeichert?", rc::Judge::kKind},
      {"en", Found("Can I open the album now?", Kind::kQuestion, "open"),
       "Kann ich das Album jetzt \u00f6ffnen.", rc::Judge::kKind},
      // A German question's English keeps "can I" before its verb.
      {"de", Found("Kann ich das Album jetzt \u00f6ffnen?", Kind::kQuestion, "open"),
       "Can I open the album now?", absl::nullopt},
      {"de", Found("Kann ich das Album jetzt \u00f6ffnen?", Kind::kQuestion, "open"),
       "Can I the album now open?", rc::Judge::kKind},
      // No word of the source copied but what is kept, and what the other
      // language writes alike.
      {"en", Found("Sync Progress (QZX)", Kind::kNounLabel, "sync", {"QZX"}),
       "Sync Progress (QZX)", rc::Judge::kCopied},
      {"de", Found("Wo finde ich I/O?", Kind::kQuestion, "find", {"I/O"}), "Where do I find I/O?",
       absl::nullopt},
      {"en", Found("Copy Copper Meadow to the archive.", Kind::kCommand, "copy", {"Copper Meadow"}),
       "Kopieren Sie Copper Meadow in das Archiv.", absl::nullopt},
      {"en", Found("Copy Copper Meadow to the archive.", Kind::kCommand, "copy", {"Copper Meadow"}),
       "Kopieren Sie Copper Meadow to das Archiv.", rc::Judge::kCopied},
      {"en", Found("Copy Copper Meadow to the archive.", Kind::kCommand, "copy", {"Copper Meadow"}),
       "Kopieren Sie Kupfer Wiese in das Archiv.", rc::Judge::kKept},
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
    const std::vector<rc::Fault> faults =
        rc::JudgedWithCopies(c.line, c.out, std::string(c.from) == "de");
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
      line.form = found.file;
      by_source[from].push_back(std::move(line));
    }
  }
  std::set<std::string> open = programs_run::OpenLines(kOpenFoundLines);
  programs_run::OutcomeCounts counts;
  std::vector<std::string> unlisted;
  for (const auto& [from, lines] : by_source) {
    for (std::string& line : JudgeDirection(from, lines, &counts, &open)) {
      unlisted.push_back(std::move(line));
    }
  }
  ExpectOnlyListedLines(unlisted, open, counts);
}

}  // namespace
}  // namespace lingoweave::localize
