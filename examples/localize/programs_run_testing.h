// Lines of one source language through both programs, as the property
// tests of this directory run them: lingoweave-translate on them as lines
// of its standard input (a report names the line on standard error),
// lingoweave-localize on a file of strings (--verbose names a line left
// untranslated) and on a template (a comment on the entry says it was
// reported; an entry left untranslated keeps its source).
#ifndef LINGOWEAVE_EXAMPLES_LOCALIZE_PROGRAMS_RUN_TESTING_H_
#define LINGOWEAVE_EXAMPLES_LOCALIZE_PROGRAMS_RUN_TESTING_H_

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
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
#include "examples/translate/program_testing.h"

namespace lingoweave::localize::programs_run {

namespace bp = both_programs;

// What one program wrote for each line, and which lines it reported.
struct Written {
  const char* program;
  std::vector<std::string> out;
  std::vector<bool> reported;
};

// The three runs over the lines of one source language; `failure` says
// what went wrong where a run did not do its work.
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
  translator.reported.assign(texts.size(), false);
  for (const auto& [number, report] : examples::program_testing::ReportedLines(run.err)) {
    if (number >= 1 && static_cast<size_t>(number) <= texts.size()) {
      translator.reported[number - 1] = true;
    }
  }

  // A file of strings: --verbose names each line left untranslated as
  // "FILE:LINE: ..." (the program's path takes the option after it).
  Written& localiser = written.emplace_back();
  localiser.program = "lingoweave-localize (strings)";
  const std::string input = absl::StrCat(absl::StrJoin(texts, "\n"), "\n");
  const int localized = bp::internal::RunIn(dir, absl::StrCat(LW_LOCALIZE_PROGRAM, " --verbose"),
                                            from, to, "strings.txt", input, false);
  localiser.out = absl::StrSplit(bp::ReadFileBytes(dir + "/out"), '\n');
  if (localized != 0 || localiser.out.size() != texts.size() + 1) {
    absl::StrAppend(failure, "lingoweave-localize on strings: exit ", localized, ", ",
                    bp::ReadFileBytes(dir + "/err"), "; ");
  }
  localiser.out.resize(texts.size());
  localiser.reported.assign(texts.size(), false);
  const std::string noted = dir + "/strings.txt:";
  for (absl::string_view note : absl::StrSplit(bp::ReadFileBytes(dir + "/err"), '\n')) {
    int line = 0;
    if (absl::ConsumePrefix(&note, noted) &&
        absl::SimpleAtoi(note.substr(0, note.find(':')), &line) && line >= 1 &&
        static_cast<size_t>(line) <= texts.size()) {
      localiser.reported[line - 1] = true;
    }
  }

  // A template: a suggestion is fuzzy; a comment the localiser wrote says
  // it reported the entry. An entry left untranslated keeps its source.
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
  const absl::StatusOr<GettextCatalog> catalog =
      ReadGettextCatalog(bp::ReadFileBytes(dir + "/out"));
  std::map<std::string, std::pair<std::string, bool>> by_id;
  if (suggested != 0 || !catalog.ok()) {
    absl::StrAppend(failure, "lingoweave-localize on a template: exit ", suggested, ", ",
                    bp::ReadFileBytes(dir + "/err"), catalog.status().ToString());
  } else {
    for (const GettextEntry& entry : catalog->entries()) {
      const GettextMessage message = catalog->Message(entry);
      if (message.IsHeader() || message.translations.size() != 1) continue;
      bool reported = false;
      for (absl::string_view comment : message.comments) reported |= IsEditNote(comment);
      by_id[message.id] = {message.translations[0].empty() ? message.id : message.translations[0],
                           reported};
    }
  }
  for (const std::string& text : texts) {
    const auto found = by_id.find(text);
    suggestion.out.push_back(found == by_id.end() ? "(missing)" : found->second.first);
    suggestion.reported.push_back(found != by_id.end() && found->second.second);
  }
  std::filesystem::remove_all(dir);
  return written;
}

// The outcome of every line through every program of one direction: the
// counts printed, the lines changed silently returned.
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
