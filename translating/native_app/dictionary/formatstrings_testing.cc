#include "translating/native_app/dictionary/formatstrings_testing.h"

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "absl/strings/numbers.h"
#include "absl/strings/str_cat.h"
#include "absl/strings/str_split.h"
#include "absl/strings/string_view.h"
#include "absl/strings/strip.h"
#include "gtest/gtest.h"

namespace translating::native_app::mergeddict::testing {
namespace {

// The text as a catalogue's quoted string on one line.
std::string Quoted(const std::string& text) {
  std::string out = "\"";
  for (const char c : text) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\t': out += "\\t"; break;
      case '\r': out += "\\r"; break;
      default: out += c;
    }
  }
  return out + "\"";
}

std::string TemporaryPath(const char* suffix) {
  const char* variable = std::getenv("TEST_TMPDIR");
  const std::string directory =
      variable != nullptr && *variable != '\0' ? std::string(variable) : ::testing::TempDir();
  static int counter = 0;
  return absl::StrCat(directory, "/formatstrings_oracle_", getpid(), "_", ++counter, suffix);
}

// Runs the shell command, returning what it printed on both streams; a
// command that a signal ended (msgfmt crashes on some strings) is a test
// failure, not a verdict.
std::string Run(const std::string& command) {
  std::string output;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) {
    ADD_FAILURE() << "cannot run " << command;
    return output;
  }
  char buffer[4096];
  size_t got;
  while ((got = fread(buffer, 1, sizeof(buffer), pipe)) > 0) output.append(buffer, got);
  const int status = pclose(pipe);
  if (WIFSIGNALED(status) || (WIFEXITED(status) && WEXITSTATUS(status) > 128)) {
    ADD_FAILURE() << command << " ended by a signal:\n" << output;
  }
  return output;
}

}  // namespace

::testing::AssertionResult MsgfmtInstalled() {
  if (std::system("msgfmt --version >/dev/null 2>&1") == 0) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << "msgfmt is not installed (scripts/install-deps.sh installs gettext)";
}

std::vector<bool> MsgfmtRejects(const std::vector<FormatPair>& pairs, FormatLanguage language) {
  const std::string path = TemporaryPath(".po");
  std::ostringstream po;
  // A whole header, read with --check-header: only then does msgfmt take
  // the plural formula into account and check every plural form but the
  // one for a single number strictly (without it, it checks all loosely).
  constexpr absl::string_view kHeader =
      "msgid \"\"\nmsgstr \"\"\n"
      "\"Project-Id-Version: formatstrings oracle\\n\"\n"
      "\"PO-Revision-Date: 2024-01-01 00:00+0000\\n\"\n"
      "\"Last-Translator: none\\n\"\n"
      "\"Language-Team: none\\n\"\n"
      "\"Language: de\\n\"\n"
      "\"MIME-Version: 1.0\\n\"\n"
      "\"Content-Type: text/plain; charset=UTF-8\\n\"\n"
      "\"Content-Transfer-Encoding: 8bit\\n\"\n"
      "\"Plural-Forms: nplurals=2; plural=(n != 1);\\n\"\n\n";
  po << kHeader;
  // The line after the header and its blank line.
  int line = 1 + static_cast<int>(std::count(kHeader.begin(), kHeader.end(), '\n'));
  // The lines of each pair's entry, first and last.
  std::vector<std::pair<int, int>> spans;
  for (size_t k = 0; k < pairs.size(); ++k) {
    const FormatPair& pair = pairs[k];
    const int first = line;
    po << "#, " << FormatLanguageName(language) << "-format\n"
       << "msgctxt \"pair " << k << "\"\n"
       << "msgid " << Quoted(pair.source) << "\n";
    line += 3;
    if (pair.plural_source.has_value()) {
      po << "msgid_plural " << Quoted(*pair.plural_source) << "\n"
         << "msgstr[0] " << Quoted(pair.translation) << "\n"
         << "msgstr[1] " << Quoted(pair.plural_translation) << "\n";
      line += 3;
    } else {
      po << "msgstr " << Quoted(pair.translation) << "\n";
      line += 1;
    }
    spans.emplace_back(first, line - 1);
    po << "\n";
    ++line;
  }
  {
    std::ofstream file(path);
    file << po.str();
  }
  // Without the header's check msgfmt knows no plural distribution and
  // checks every plural form loosely; with it, the forms that stand for
  // many numbers are checked strictly, as `msgfmt -c` does. The header's
  // warnings name its own lines, none of a pair.
  const std::string output = Run(
      absl::StrCat("msgfmt --check-format --check-header -o /dev/null ", path, " 2>&1"));
  std::remove(path.c_str());
  std::vector<bool> rejects(pairs.size(), false);
  const std::string prefix = path + ":";
  for (absl::string_view report : absl::StrSplit(output, '\n')) {
    if (!absl::ConsumePrefix(&report, prefix)) continue;
    const size_t colon = report.find(':');
    int number;
    if (colon == absl::string_view::npos || !absl::SimpleAtoi(report.substr(0, colon), &number)) {
      continue;
    }
    for (size_t k = 0; k < spans.size(); ++k) {
      if (number >= spans[k].first && number <= spans[k].second) rejects[k] = true;
    }
  }
  return rejects;
}

std::vector<bool> OurRejects(const std::vector<FormatPair>& pairs, FormatLanguage language) {
  std::vector<bool> rejects;
  for (const FormatPair& pair : pairs) {
    if (!pair.plural_source.has_value()) {
      rejects.push_back(
          FormatStringMismatch(pair.source, pair.translation, language).has_value());
      continue;
    }
    rejects.push_back(FormatStringMismatch(*pair.plural_source, pair.translation, language,
                                           /*strict=*/false)
                          .has_value() ||
                      FormatStringMismatch(*pair.plural_source, pair.plural_translation,
                                           language, /*strict=*/true)
                          .has_value());
  }
  return rejects;
}

std::string VerdictDifferences(const std::vector<FormatPair>& pairs, FormatLanguage language) {
  const std::vector<bool> theirs = MsgfmtRejects(pairs, language);
  const std::vector<bool> ours = OurRejects(pairs, language);
  std::string differences;
  for (size_t k = 0; k < pairs.size(); ++k) {
    if (theirs[k] == ours[k]) continue;
    const FormatPair& pair = pairs[k];
    absl::StrAppend(&differences, FormatLanguageName(language), ": msgfmt ",
                    theirs[k] ? "rejects" : "accepts", ", we ", ours[k] ? "reject" : "accept",
                    ": ", Quoted(pair.source));
    if (pair.plural_source.has_value()) {
      absl::StrAppend(&differences, " / ", Quoted(*pair.plural_source));
    }
    absl::StrAppend(&differences, " -> ", Quoted(pair.translation));
    if (pair.plural_source.has_value()) {
      absl::StrAppend(&differences, " / ", Quoted(pair.plural_translation));
    }
    differences += "\n";
  }
  return differences;
}

}  // namespace translating::native_app::mergeddict::testing
