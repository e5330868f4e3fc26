// Runs lingoweave-translate as a user would, for the program's tests: with
// arguments and standard input, reading back what it wrote.
#ifndef EXAMPLES_TRANSLATE_PROGRAM_TESTING_H_
#define EXAMPLES_TRANSLATE_PROGRAM_TESTING_H_

#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "absl/strings/ascii.h"
#include "absl/strings/match.h"
#include "absl/strings/numbers.h"
#include "absl/strings/str_cat.h"
#include "absl/strings/str_join.h"
#include "absl/strings/str_split.h"
#include "absl/strings/string_view.h"
#include "absl/strings/strip.h"
#include "gtest/gtest.h"

namespace lingoweave::examples::program_testing {

struct ProgramRun {
  int exit_code;
  std::string out;
  std::string err;
};

// How often `token` stands in `text` as a whole: no letter or digit right
// before or after it.
inline size_t WholeOccurrences(absl::string_view text, absl::string_view token) {
  size_t count = 0;
  for (size_t at = text.find(token); at != absl::string_view::npos;
       at = text.find(token, at + 1)) {
    const bool open = at == 0 || !absl::ascii_isalnum(text[at - 1]);
    const size_t end = at + token.size();
    const bool close = end == text.size() || !absl::ascii_isalnum(text[end]);
    if (open && close) ++count;
  }
  return count;
}

inline std::string ReadWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The text as one word of the shell.
inline std::string Quote(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) {
    if (c == '\'') {
      quoted += "'\\''";
    } else {
      quoted += c;
    }
  }
  return quoted + "'";
}

// Runs the program with the arguments and standard input; its files ("in",
// "out", "err") go into `dir`.
inline ProgramRun RunTranslator(const std::string& dir,
                                const std::vector<std::string>& args,
                                const std::string& input) {
  std::ofstream(dir + "/in", std::ios::binary | std::ios::trunc) << input;
  std::string command = Quote(LW_TRANSLATE_PROGRAM);
  for (const std::string& arg : args) absl::StrAppend(&command, " ", Quote(arg));
  absl::StrAppend(&command, " <", Quote(dir + "/in"), " >", Quote(dir + "/out"),
                  " 2>", Quote(dir + "/err"));
  const int status = std::system(command.c_str());
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1,
          ReadWholeFile(dir + "/out"), ReadWholeFile(dir + "/err")};
}

// The program's output lines for `lines`, given one a line in one run with
// the arguments: as many as `lines` (a missing one empty, and a failure).
// The run's exit code and reports go into `run`.
inline std::vector<std::string> RunOverLines(const std::string& dir,
                                             const std::vector<std::string>& args,
                                             const std::vector<std::string>& lines,
                                             ProgramRun* run) {
  *run = RunTranslator(dir, args, absl::StrCat(absl::StrJoin(lines, "\n"), "\n"));
  std::vector<std::string> out = absl::StrSplit(run->out, '\n');
  if (!out.empty() && out.back().empty()) out.pop_back();
  EXPECT_EQ(out.size(), lines.size()) << run->out << run->err;
  out.resize(lines.size());
  return out;
}

// The line numbers the reports name, each with its report.
inline std::map<int, std::string> ReportedLines(const std::string& err) {
  std::map<int, std::string> reported;
  for (absl::string_view report : absl::StrSplit(err, '\n', absl::SkipEmpty())) {
    absl::string_view rest = report;
    int line = 0;
    if (absl::ConsumePrefix(&rest, "lingoweave-translate: line ") &&
        absl::SimpleAtoi(rest.substr(0, rest.find(':')), &line)) {
      reported[line] = std::string(report);
    } else {
      ADD_FAILURE() << "not a line report: " << report;
    }
  }
  return reported;
}

}  // namespace lingoweave::examples::program_testing

#endif  // EXAMPLES_TRANSLATE_PROGRAM_TESTING_H_
