// Lines of one source language through both programs, as the property
// tests of this directory run them: lingoweave-translate on them as lines
// of its standard input (a report names the line on standard error),
// lingoweave-localize on a file of strings (a report names the line on
// standard error, --verbose a line left untranslated too) and on a
// template (a comment on the entry says what was reported; an entry left
// untranslated keeps its source); and what the property tests make of
// each output: its outcome, the words it copied, the open lines.
#ifndef LINGOWEAVE_EXAMPLES_LOCALIZE_PROGRAMS_RUN_TESTING_H_
#define LINGOWEAVE_EXAMPLES_LOCALIZE_PROGRAMS_RUN_TESTING_H_

#include <algorithm>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "absl/strings/ascii.h"
#include "absl/strings/match.h"
#include "absl/strings/numbers.h"
#include "absl/strings/str_cat.h"
#include "absl/strings/str_join.h"
#include "absl/strings/str_replace.h"
#include "absl/strings/str_split.h"
#include "absl/strings/strip.h"
#include "examples/localize/both_programs_testing.h"
#include "examples/localize/gettext_catalog.h"
#include "examples/translate/program_testing.h"

namespace lingoweave::localize::programs_run {

namespace bp = both_programs;

// What a program said of one line: that it copied words through untranslated
// (or the whole line, or left the string untranslated), that something
// else was not kept (lost, changed, the kind of sentence), that words were
// kept as written as names it could not tell from words; or none of these.
struct Report {
  bool copied = false;
  bool other = false;
  bool as_names = false;
  // What it said, as written.
  std::string said;
  bool not_kept() const { return copied || other; }
  bool any() const { return copied || other || as_names; }
};

inline void Add(const Report& more, Report* report) {
  report->copied = report->copied || more.copied;
  report->other = report->other || more.other;
  report->as_names = report->as_names || more.as_names;
  absl::StrAppend(&report->said, report->said.empty() ? "" : " | ", more.said);
}

// The report of the notes of a line, as both programs word them, each
// after "; ": "no translation for \"X\", \"Y\"", "kept as written, as
// names: \"X\"", anything else ("\"3\" lost").
inline Report ReportOfNotes(absl::string_view notes) {
  Report report;
  while (!notes.empty()) {
    absl::string_view note = notes;
    const bool copied = absl::ConsumePrefix(&note, "no translation for ");
    const bool as_names = !copied && absl::ConsumePrefix(&note, "kept as written, as names: ");
    if (copied || as_names) {
      report.copied = report.copied || copied;
      report.as_names = report.as_names || as_names;
      // The quoted words, separated by ", ".
      while (absl::ConsumePrefix(&note, "\"")) {
        const size_t close = note.find('"');
        note.remove_prefix(close == absl::string_view::npos ? note.size() : close + 1);
        if (!absl::ConsumePrefix(&note, ", ")) break;
      }
    } else {
      report.other = true;
      const size_t end = note.find("; ");
      note.remove_prefix(end == absl::string_view::npos ? note.size() : end);
    }
    notes = note;
    absl::ConsumePrefix(&notes, "; ");
    if (!notes.empty() && notes == note) break;  // nothing read: a note past reading
  }
  return report;
}

// The report of one note of the localiser (a line of standard error past
// "FILE:LINE: ", a comment past "# "): "not all kept: NOTE; NOTE",
// "kept as written, as names: ...", "left untranslated: ...".
inline Report ReportOfNote(absl::string_view note) {
  const std::string said(note);
  Report report;
  if (absl::ConsumePrefix(&note, "not all kept: ") ||
      absl::StartsWith(note, "kept as written, as names:")) {
    report = ReportOfNotes(note);
  } else {
    report.copied = absl::StartsWith(note, "left untranslated:");
  }
  report.said = said;
  return report;
}

// The report of a line of lingoweave-translate, past its line number: "no
// translation; copied through", "partly translated; NOTE; ...",
// "translated, not all kept; NOTE; ...", "translated; kept as written, as
// names: ...".
inline Report ReportOfTranslatorLine(absl::string_view line) {
  const size_t colon = line.find(": ", line.find("line "));
  absl::string_view rest = colon == absl::string_view::npos ? line : line.substr(colon + 2);
  Report report;
  const size_t notes = rest.find("; ");
  if (absl::StartsWith(rest, "no translation;") || absl::StartsWith(rest, "not valid UTF-8;")) {
    report.copied = true;
  } else if (notes != absl::string_view::npos) {
    report = ReportOfNotes(rest.substr(notes + 2));
  } else if (rest != "translated") {
    // A status that names more than its notes.
    report.other = true;
  }
  report.said = std::string(rest);
  return report;
}

// What one program wrote for each line, and what it said of each.
struct Written {
  const char* program;
  std::vector<std::string> out;
  std::vector<Report> reported;
};

// The three runs over the lines of one source language; `failure` says
// what went wrong where a run did not do its work, or where the
// localiser's closing count and exit code disagree with what it reported
// of the lines.
inline std::vector<Written> RunPrograms(const std::string& from,
                                        const std::vector<std::string>& texts,
                                        std::string* failure) {
  const std::string to = from == "en" ? "de" : "en";
  char pattern[] = "/tmp/lingoweave_programs_run-XXXXXX";
  if (mkdtemp(pattern) == nullptr) {
    *failure = "cannot make a temporary directory";
    return {};
  }
  const std::string dir = pattern;
  std::vector<Written> written;

  Written& translator = written.emplace_back();
  translator.program = "lingoweave-translate";
  examples::program_testing::ProgramRun run;
  translator.out =
      examples::program_testing::RunOverLines(dir, {"--from", from, "--to", to}, texts, &run);
  // 1 says a line was reported.
  if (run.exit_code != 0 && run.exit_code != 1) {
    absl::StrAppend(failure, "lingoweave-translate: exit ", run.exit_code, ", ", run.err, "; ");
  }
  translator.reported.assign(texts.size(), Report());
  for (const auto& [number, report] : examples::program_testing::ReportedLines(run.err)) {
    if (number >= 1 && static_cast<size_t>(number) <= texts.size()) {
      translator.reported[number - 1] = ReportOfTranslatorLine(report);
    }
  }

  // A file of strings: each reported line is named as "FILE:LINE: ...",
  // and with --verbose each line left untranslated too (the program's
  // path takes the option after it).
  Written& localiser = written.emplace_back();
  localiser.program = "lingoweave-localize (strings)";
  const std::string input = absl::StrCat(absl::StrJoin(texts, "\n"), "\n");
  const int localized = bp::internal::RunIn(dir, absl::StrCat(LW_LOCALIZE_PROGRAM, " --verbose"),
                                            from, to, "strings.txt", input, false);
  localiser.out = absl::StrSplit(bp::ReadFileBytes(dir + "/out"), '\n');
  const std::string localized_err = bp::ReadFileBytes(dir + "/err");
  if ((localized != 0 && localized != 1) || localiser.out.size() != texts.size() + 1) {
    absl::StrAppend(failure, "lingoweave-localize on strings: exit ", localized, ", ",
                    localized_err, "; ");
  }
  localiser.out.resize(texts.size());
  localiser.reported.assign(texts.size(), Report());
  const std::string noted = dir + "/strings.txt:";
  for (absl::string_view note : absl::StrSplit(localized_err, '\n')) {
    int line = 0;
    if (absl::ConsumePrefix(&note, noted) &&
        absl::SimpleAtoi(note.substr(0, note.find(':')), &line) && line >= 1 &&
        static_cast<size_t>(line) <= texts.size()) {
      Add(ReportOfNote(absl::StripLeadingAsciiWhitespace(note.substr(note.find(':') + 1))),
          &localiser.reported[line - 1]);
    }
  }
  absl::StrAppend(failure,
                  bp::ClosingCountFault(localized, localized_err,
                                        bp::ReportedLinesOf(localized_err, dir + "/strings.txt")
                                            .size()));

  // A template: a suggestion is fuzzy; a comment the localiser wrote says
  // what it reported of the entry. An entry left untranslated keeps its
  // source.
  Written& suggestion = written.emplace_back();
  suggestion.program = "lingoweave-localize (template)";
  std::string pot = "msgid \"\"\nmsgstr \"\"\n\"Content-Type: text/plain; charset=UTF-8\\n\"\n";
  for (const std::string& text : texts) {
    pot += "\n";
    AppendField("msgid", text, "\n", "\n", &pot);
    AppendField("msgstr", "", "\n", "\n", &pot);
  }
  const int suggested =
      bp::internal::RunIn(dir, LW_LOCALIZE_PROGRAM, from, to, "strings.pot", pot, false);
  const std::string suggested_err = bp::ReadFileBytes(dir + "/err");
  const absl::StatusOr<GettextCatalog> catalog =
      ReadGettextCatalog(bp::ReadFileBytes(dir + "/out"));
  std::map<std::string, std::pair<std::string, Report>> by_id;
  if ((suggested != 0 && suggested != 1) || !catalog.ok()) {
    absl::StrAppend(failure, "lingoweave-localize on a template: exit ", suggested, ", ",
                    suggested_err, catalog.status().ToString());
  } else {
    for (const GettextEntry& entry : catalog->entries()) {
      const GettextMessage message = catalog->Message(entry);
      if (message.IsHeader() || message.translations.size() != 1) continue;
      Report reported;
      for (absl::string_view comment : message.comments) {
        if (IsEditNote(comment)) Add(ReportOfNote(comment.substr(2)), &reported);
      }
      by_id[message.id] = {message.translations[0].empty() ? message.id : message.translations[0],
                           reported};
    }
  }
  for (const std::string& text : texts) {
    const auto found = by_id.find(text);
    suggestion.out.push_back(found == by_id.end() ? "(missing)" : found->second.first);
    suggestion.reported.push_back(found == by_id.end() ? Report() : found->second.second);
  }
  if (catalog.ok()) {
    absl::StrAppend(failure,
                    bp::ClosingCountFault(suggested, suggested_err, bp::ReportedEntries(*catalog)));
  }
  std::filesystem::remove_all(dir);
  return written;
}

// ---- What became of a line.

enum class Outcome {
  kRight,             // every judge passes, nothing reported
  kKeptAndReported,   // a name kept and reported as kept undecided, or
                      // copied and reported
  kReported,          // wrong, and the program said something was not kept
  kSilent,            // wrong, and nothing said it
  kFalseReport,       // right, but reported as not all kept
};
constexpr Outcome kOutcomes[] = {Outcome::kRight, Outcome::kKeptAndReported, Outcome::kReported,
                                 Outcome::kSilent, Outcome::kFalseReport};

inline const char* OutcomeName(Outcome outcome) {
  switch (outcome) {
    case Outcome::kRight: return "right";
    case Outcome::kKeptAndReported: return "kept-and-reported";
    case Outcome::kReported: return "reported";
    case Outcome::kSilent: return "SILENT";
    case Outcome::kFalseReport: return "FALSE REPORT";
  }
  return "";
}

// The outcome of a line the judges found `wrong` or right, `only_copied`
// where all they found is the source copied (whole, or words of it
// untranslated), `copy_expected` where the right output copies a word that
// the program must report (a word the package does not know). A copy
// counts as kept only where it was reported; a right line reported as
// copied or kept as names (a name the package does not know) is kept and
// reported, one reported for anything else falsely; a report that names
// only words kept as names does not speak for any other fault.
inline Outcome Classify(bool wrong, bool only_copied, const Report& report,
                        bool copy_expected = false) {
  if (!wrong) {
    if (!report.any()) return Outcome::kRight;
    // What it kept, it said it kept; anything else it said is false.
    if (copy_expected || !report.other) return Outcome::kKeptAndReported;
    return Outcome::kFalseReport;
  }
  if (only_copied && report.any()) return Outcome::kKeptAndReported;
  return report.not_kept() ? Outcome::kReported : Outcome::kSilent;
}

// The counts of each outcome, by form, program and direction, as the
// tests print them.
class OutcomeCounts {
 public:
  void Count(const std::string& form, const std::string& program, const std::string& direction,
             Outcome outcome) {
    ++counts_[{form, program, direction}][static_cast<int>(outcome)];
  }
  std::string Table() const {
    std::string table = "form\tprogram\tdirection";
    for (Outcome outcome : kOutcomes) absl::StrAppend(&table, "\t", OutcomeName(outcome));
    table += "\n";
    for (const auto& [key, counts] : counts_) {
      absl::StrAppend(&table, std::get<0>(key), "\t", std::get<1>(key), "\t", std::get<2>(key));
      for (int count : counts) absl::StrAppend(&table, "\t", count);
      table += "\n";
    }
    return table;
  }

 private:
  std::map<std::tuple<std::string, std::string, std::string>, std::array<int, 5>> counts_;
};

// ---- Words of the source copied into the other language.

// Small letters, the German capitals with umlauts too.
inline std::string SmallLetters(absl::string_view text) {
  return absl::StrReplaceAll(absl::AsciiStrToLower(text),
                             {{"\u00c4", "\u00e4"}, {"\u00d6", "\u00f6"}, {"\u00dc", "\u00fc"}});
}

// The runs of letters of a text, as written: ASCII letters and the bytes
// of other characters.
inline std::vector<std::string> WordsAsWritten(absl::string_view text) {
  std::vector<std::string> words;
  std::string word;
  for (char c : text) {
    const unsigned char byte = static_cast<unsigned char>(c);
    if (absl::ascii_isalpha(byte) || byte >= 0x80) {
      word += c;
    } else if (!word.empty()) {
      words.push_back(std::move(word));
      word.clear();
    }
  }
  if (!word.empty()) words.push_back(std::move(word));
  return words;
}

// The runs of letters of a text in small letters.
inline std::vector<std::string> LetterRuns(absl::string_view text) {
  std::vector<std::string> runs = WordsAsWritten(text);
  for (std::string& run : runs) run = SmallLetters(run);
  return runs;
}

// Words the other language writes alike, in small letters: a translation
// that holds one has not copied it. From English into German, and from
// German into English. German writes "Download", "Upload" and "Sync" in
// compounds ("Download-Ordner"), not as words of a phrase of its own, so
// "Upload Grenze" has copied the English word.
inline const std::set<std::string>& WordsWrittenAlike(bool from_english) {
  static const auto* const into_german = new std::set<std::string>{
      "album", "backup", "export", "import", "in", "limit", "log", "million",
      "minute", "scan", "sensor", "server", "status"};
  static const auto* const into_english = new std::set<std::string>{
      "album", "an", "download", "export", "import", "in", "meter", "minute", "scan", "sensor",
      "server", "status", "sync", "upload"};
  return from_english ? *into_german : *into_english;
}

// The words of `source` (small letters) that `out` holds more often than
// the pieces it keeps as written hold them: words copied untranslated.
// `kept` are the pieces kept byte for byte (names, codes, placeholders)
// and any other words the output may hold as written; a word the other
// language writes alike is never copied.
inline std::vector<std::string> CopiedWords(absl::string_view source, absl::string_view out,
                                            const std::vector<std::string>& kept,
                                            bool from_english) {
  std::map<std::string, int> allowed;
  std::set<std::string> pieces(kept.begin(), kept.end());
  for (const std::string& piece : pieces) {
    size_t times = 0;
    for (size_t at = source.find(piece); !piece.empty() && at != absl::string_view::npos;
         at = source.find(piece, at + piece.size())) {
      ++times;
    }
    for (const std::string& word : LetterRuns(piece)) {
      allowed[word] += static_cast<int>(std::max<size_t>(times, 1));
    }
  }
  std::map<std::string, int> in_output;
  for (const std::string& word : LetterRuns(out)) ++in_output[word];
  // German writes these English words in its compounds, joined by a
  // hyphen ("Sync-Fortschritt"): there they are no copy.
  if (from_english) {
    const std::string lower = SmallLetters(out);
    for (const std::string word : {"download", "upload", "sync"}) {
      for (size_t at = lower.find(word); at != std::string::npos;
           at = lower.find(word, at + word.size())) {
        const size_t end = at + word.size();
        if ((at > 0 && lower[at - 1] == '-') || (end < lower.size() && lower[end] == '-')) {
          --in_output[word];
        }
      }
    }
  }
  std::map<std::string, int> in_source;
  for (const std::string& word : LetterRuns(source)) ++in_source[word];
  std::vector<std::string> copied;
  for (const std::string& word : LetterRuns(source)) {
    // A word of the kept pieces alone is theirs ("i" of "I/O").
    if (in_source[word] <= allowed[word]) continue;
    if (WordsWrittenAlike(from_english).count(word) > 0) continue;
    const auto found = in_output.find(word);
    if (found == in_output.end() || found->second <= allowed[word]) continue;
    if (std::find(copied.begin(), copied.end(), word) == copied.end()) copied.push_back(word);
  }
  return copied;
}

// ---- The open lines.

// The lines of a list of open lines (testdata/NAME), each as program,
// direction, source, output and outcome (tab-separated); comment lines
// left out.
inline std::set<std::string> OpenLines(const std::string& name) {
  std::set<std::string> open;
  for (absl::string_view line :
       absl::StrSplit(bp::ReadFileBytes(std::string(LW_LOCALIZE_TESTDATA) + "/" + name), '\n',
                      absl::SkipEmpty())) {
    if (!absl::StartsWith(line, "#")) open.emplace(line);
  }
  return open;
}

// A line as the list of open lines holds it.
inline std::string OpenLineKey(const std::string& program, const std::string& direction,
                               const std::string& source, const std::string& out,
                               Outcome outcome) {
  return absl::StrJoin({program, direction, source, out,
                        std::string(outcome == Outcome::kSilent ? "silent" : "false report")},
                       "\t");
}

// A line and its judge: what is wrong with an output, empty where it is
// right.
struct JudgedLine {
  std::string text;
  std::function<std::string(const std::string&)> fault;
};

// Each output of the three runs over `lines` that its judge faults, as
// "program: line -> output (fault)"; `failure` as RunPrograms says.
inline std::vector<std::string> FaultedOutputs(const std::string& from,
                                               const std::vector<JudgedLine>& lines,
                                               std::string* failure) {
  std::vector<std::string> texts;
  for (const JudgedLine& line : lines) texts.push_back(line.text);
  const std::vector<Written> written = RunPrograms(from, texts, failure);
  if (written.size() != 3) absl::StrAppend(failure, written.size(), " runs, not 3; ");
  std::vector<std::string> wrong;
  for (const Written& run : written) {
    if (run.out.size() != lines.size()) {
      absl::StrAppend(failure, run.program, ": ", run.out.size(), " lines out of ",
                      lines.size(), "; ");
      continue;
    }
    for (size_t i = 0; i < lines.size(); ++i) {
      const std::string fault = lines[i].fault(run.out[i]);
      if (!fault.empty()) {
        wrong.push_back(
            absl::StrCat(run.program, ": ", lines[i].text, " -> ", run.out[i], " (", fault, ")"));
      }
    }
  }
  return wrong;
}

}  // namespace lingoweave::localize::programs_run

#endif  // LINGOWEAVE_EXAMPLES_LOCALIZE_PROGRAMS_RUN_TESTING_H_
