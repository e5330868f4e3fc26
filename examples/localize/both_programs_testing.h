// Every string the program tests of this directory compare, through both
// programs once per source language ("en" or "de"): lingoweave-translate on
// them as lines of its standard input, lingoweave-localize on them as a file
// of strings and as a template without flags. The strings: the composed
// kept-token lines (in more pairs too), the frames holding each kept token,
// labels with a mark beside a token, tokens that open or
// end with a sign or stand beside a lone quote, brace or bracket, the
// held-out catalogues' strings (the programs are compared with each other,
// never with the catalogues' translations) and the strings of found faults.
// The runs are shared by the tests of the binary: each program reads one
// file of all of them, not one per test.
#ifndef LINGOWEAVE_EXAMPLES_LOCALIZE_BOTH_PROGRAMS_TESTING_H_
#define LINGOWEAVE_EXAMPLES_LOCALIZE_BOTH_PROGRAMS_TESTING_H_

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "absl/strings/match.h"
#include "absl/strings/numbers.h"
#include "absl/strings/str_cat.h"
#include "absl/strings/str_join.h"
#include "absl/strings/str_replace.h"
#include "absl/strings/str_split.h"
#include "absl/strings/strip.h"
#include "absl/types/optional.h"
#include "examples/localize/gettext_catalog.h"
#include "examples/translate/kept_tokens_testing.h"
#include "translating/native_app/dictionary/interfacetext.h"

namespace lingoweave::localize::both_programs {

inline std::string ReadFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Whether a note of the localiser (a line of standard error past "FILE:
// LINE: ", a comment past "# ") is one its closing count counts: a
// translation that did not keep all, or kept words as names.
inline bool IsCountedNote(absl::string_view note) {
  return absl::StartsWith(note, "not all kept:") ||
         absl::StartsWith(note, "kept as written, as names:");
}

// What is wrong with the localiser's exit code and closing count for a run
// that reported `reported` strings: it exits 1 and closes with
// "lingoweave-localize: N of M strings reported (...)" where it reported
// some, and exits 0 without such a line where it reported none; empty
// where they agree.
inline std::string ClosingCountFault(int exit_code, absl::string_view err, size_t reported) {
  absl::optional<size_t> counted;
  for (absl::string_view line : absl::StrSplit(err, '\n', absl::SkipEmpty())) {
    size_t count = 0;
    if (absl::ConsumePrefix(&line, "lingoweave-localize: ") &&
        absl::StrContains(line, " strings reported (") &&
        absl::SimpleAtoi(line.substr(0, line.find(' ')), &count)) {
      counted = count;
    }
  }
  if (reported == 0 && exit_code == 0 && !counted.has_value()) return "";
  if (reported > 0 && exit_code == 1 && counted == reported) return "";
  return absl::StrCat("lingoweave-localize: exit ", exit_code, " and a closing count of ",
                      counted.has_value() ? absl::StrCat(*counted) : std::string("none"),
                      " for ", reported, " strings reported; ");
}

// The lines of `file` that notes of the localiser on standard error (its
// run over a file of strings) name as reported, as their counted notes
// say.
inline std::set<int> ReportedLinesOf(absl::string_view err, absl::string_view file) {
  std::set<int> lines;
  for (absl::string_view note : absl::StrSplit(err, '\n')) {
    int line = 0;
    if (absl::ConsumePrefix(&note, file) && absl::ConsumePrefix(&note, ":") &&
        absl::SimpleAtoi(note.substr(0, note.find(':')), &line) &&
        IsCountedNote(absl::StripLeadingAsciiWhitespace(note.substr(note.find(':') + 1)))) {
      lines.insert(line);
    }
  }
  return lines;
}

// The entries of a catalogue the localiser wrote that its comments say it
// reported.
inline size_t ReportedEntries(const GettextCatalog& catalog) {
  size_t reported = 0;
  for (const GettextEntry& entry : catalog.entries()) {
    for (absl::string_view comment : catalog.Message(entry).comments) {
      if (absl::ConsumePrefix(&comment, "# ") && IsCountedNote(comment)) {
        ++reported;
        break;
      }
    }
  }
  return reported;
}

// Tokens whose first or last character is a sign (a value's, a dot-file's,
// a glob's, a channel's, a placeholder's brace), words of letters and
// digits, each bare and beside a lone quote or bracket, in every carrier.
inline std::vector<std::string> EdgeTokenLines(const std::string& language) {
  const std::vector<std::string> tokens = {
      "-14 LUFS", "+3 dB", ".bashrc", ".config/app.ini", "*.wav", "#general", "i18n", "mp3",
      "x86_64", "_ABC_", "~/notes", "{bob@example.org}",
      "{count,plural,one{# file}other{# files}}", "100%"};
  const std::vector<std::pair<std::string, std::string>> wrappers = {
      {"", ""}, {"\"", ""}, {"", "\""}, {"(", ""}, {"", ")"}, {"{", "}"}, {"'", ""}};
  std::vector<std::string> lines;
  for (const std::string& token : tokens) {
    for (const auto& [open, close] : wrappers) {
      for (const auto& carrier : examples::kept_tokens::Carriers(language)) {
        lines.push_back(
            absl::StrReplaceAll(carrier.text, {{"<T>", absl::StrCat(open, token, close)}}));
      }
    }
  }
  return lines;
}

// The strings of the held-out catalogues in `language`.
inline std::vector<std::string> HeldOutStrings(const std::string& language) {
  std::vector<std::string> strings;
  const size_t column = language == "en" ? 1 : 2;
  for (absl::string_view row : absl::StrSplit(ReadFileBytes(LW_INTERFACE_HELDOUT), '\n')) {
    if (row.empty() || absl::StartsWith(row, "#")) continue;
    const std::vector<std::string> fields = absl::StrSplit(row, '\t');
    if (fields.size() > column && fields[0] != "package") strings.push_back(fields[column]);
  }
  return strings;
}

// The strings of the found faults from `from` into `to`: the lines of their
// files, and the entries of their catalogues.
inline std::vector<std::string> FoundStrings(const std::string& from, const std::string& to) {
  std::vector<std::string> strings;
  const std::string prefix = absl::StrCat("localize_", from, "_", to, "_");
  for (const auto& file : std::filesystem::directory_iterator(LW_LOCALIZE_TESTDATA)) {
    const std::string name = file.path().filename().string();
    if (!absl::StartsWith(name, prefix)) continue;
    const std::string bytes = ReadFileBytes(file.path().string());
    if (absl::EndsWith(name, ".txt")) {
      for (absl::string_view line : absl::StrSplit(bytes, '\n')) strings.emplace_back(line);
    } else if (absl::EndsWith(name, ".po")) {
      const absl::StatusOr<GettextCatalog> catalog = ReadGettextCatalog(bytes);
      if (!catalog.ok()) continue;  // the test of the catalogue says why
      for (const GettextEntry& entry : catalog->entries()) {
        const GettextMessage message = catalog->Message(entry);
        if (!message.IsHeader()) strings.push_back(message.id);
      }
    }
  }
  return strings;
}

// The accelerator mark the localiser reads in a string (a control's text)
// where the translator (a line) reads none or another; none where both
// read the same.
inline absl::optional<translating::native_app::mergeddict::AcceleratorMark>
MarkOnlyTheLocaliserReads(const std::string& text) {
  namespace md = translating::native_app::mergeddict;
  md::InterfaceTextOptions control;
  control.interface_string = true;
  const md::InterfaceTextOptions line;
  const auto localiser =
      md::FindAcceleratorMark(text, md::FindProtectedSpans(text, control), control);
  const auto translator = md::FindAcceleratorMark(text, md::FindProtectedSpans(text, line), line);
  if (!localiser.has_value()) return absl::nullopt;
  if (translator.has_value() && translator->position == localiser->position) return absl::nullopt;
  return localiser;
}

inline std::string WithoutByteAt(absl::string_view text, size_t at) {
  return absl::StrCat(text.substr(0, at), text.substr(at + 1));
}

// What the programs wrote for the strings of one source language.
struct Outputs {
  // Each string once, in order: no empty string, none holding a line break.
  std::vector<std::string> strings;
  // The translator's line for each string, and for each string without the
  // mark only the localiser reads.
  std::map<std::string, std::string> translated;
  // The localiser's line for each string in a file of strings.
  std::map<std::string, std::string> localized;
  // The localiser's suggestion for each string in the template's catalogue;
  // empty where it left the entry untranslated.
  std::map<std::string, std::string> suggested;
  // The catalogue as the localiser wrote it.
  std::string catalogue;
  // What went wrong running them; empty when every run did its work.
  std::string failure;
};

namespace internal {

inline std::vector<std::string> StringsOf(const std::string& from, const std::string& to) {
  std::vector<std::string> all;
  for (auto& line : examples::kept_tokens::CarriedTokens(from)) all.push_back(line.text);
  for (auto& line : examples::kept_tokens::FramedTokens(from)) all.push_back(line.line);
  for (auto& line : examples::kept_tokens::CarriedInMorePairs(from)) all.push_back(line.text);
  for (auto& label : examples::kept_tokens::MarkedLabels(from)) all.push_back(label.text);
  for (std::string& line : EdgeTokenLines(from)) all.push_back(std::move(line));
  for (std::string& line : HeldOutStrings(from)) all.push_back(std::move(line));
  for (std::string& line : FoundStrings(from, to)) all.push_back(std::move(line));
  std::vector<std::string> strings;
  std::set<std::string> seen;
  for (std::string& text : all) {
    if (text.empty() || text.find_first_of("\r\n") != std::string::npos) continue;
    if (seen.insert(text).second) strings.push_back(std::move(text));
  }
  return strings;
}

// Runs `command` in `dir` with `input` in the file `name`, its standard
// output into "out"; its exit code, -1 when a signal ended it.
inline int RunIn(const std::string& dir, const std::string& program, const std::string& from,
                 const std::string& to, const std::string& name, const std::string& input,
                 bool as_standard_input) {
  std::ofstream(dir + "/" + name, std::ios::binary) << input;
  const std::string command =
      absl::StrCat(program, " --from ", from, " --to ", to, as_standard_input ? " <" : " ", dir,
                   "/", name, " >", dir, "/out 2>", dir, "/err");
  const int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

inline Outputs Run(const std::string& from) {
  const std::string to = from == "en" ? "de" : "en";
  Outputs outputs;
  outputs.strings = StringsOf(from, to);
  char pattern[] = "/tmp/lingoweave_both_programs-XXXXXX";
  if (mkdtemp(pattern) == nullptr) {
    outputs.failure = "cannot make a temporary directory";
    return outputs;
  }
  const std::string dir = pattern;
  const auto lines = [&dir](size_t count) {
    std::vector<std::string> out = absl::StrSplit(ReadFileBytes(dir + "/out"), '\n');
    if (out.size() != count + 1) return std::vector<std::string>();
    out.pop_back();
    return out;
  };
  std::vector<std::string> translatorLines = outputs.strings;
  for (const std::string& text : outputs.strings) {
    if (const auto mark = MarkOnlyTheLocaliserReads(text)) {
      translatorLines.push_back(WithoutByteAt(text, mark->position));
    }
  }
  // The translator's 1 says a word was copied through.
  const int translated =
      RunIn(dir, LW_TRANSLATE_PROGRAM, from, to, "lines.txt",
            absl::StrCat(absl::StrJoin(translatorLines, "\n"), "\n"), true);
  std::vector<std::string> out = lines(translatorLines.size());
  if ((translated != 0 && translated != 1) || out.empty()) {
    outputs.failure = absl::StrCat("lingoweave-translate: exit ", translated, ", ",
                                   ReadFileBytes(dir + "/err"));
  }
  for (size_t i = 0; i < out.size(); ++i) outputs.translated[translatorLines[i]] = out[i];

  const int localized = RunIn(dir, LW_LOCALIZE_PROGRAM, from, to, "strings.txt",
                              absl::StrCat(absl::StrJoin(outputs.strings, "\n"), "\n"), false);
  out = lines(outputs.strings.size());
  const std::string localizedErr = ReadFileBytes(dir + "/err");
  if ((localized != 0 && localized != 1) || out.empty()) {
    absl::StrAppend(&outputs.failure, "lingoweave-localize on strings: exit ", localized, ", ",
                    localizedErr);
  }
  absl::StrAppend(
      &outputs.failure,
      ClosingCountFault(localized, localizedErr,
                        ReportedLinesOf(localizedErr, dir + "/strings.txt").size()));
  for (size_t i = 0; i < out.size(); ++i) outputs.localized[outputs.strings[i]] = out[i];

  std::string pot = "msgid \"\"\nmsgstr \"\"\n\"Content-Type: text/plain; charset=UTF-8\\n\"\n";
  for (const std::string& text : outputs.strings) {
    pot += "\n";
    AppendField("msgid", text, "\n", "\n", &pot);
    AppendField("msgstr", "", "\n", "\n", &pot);
  }
  const int suggested = RunIn(dir, LW_LOCALIZE_PROGRAM, from, to, "strings.pot", pot, false);
  outputs.catalogue = ReadFileBytes(dir + "/out");
  const absl::StatusOr<GettextCatalog> catalog = ReadGettextCatalog(outputs.catalogue);
  if ((suggested != 0 && suggested != 1) || !catalog.ok()) {
    absl::StrAppend(&outputs.failure, "lingoweave-localize on a template: exit ", suggested, ", ",
                    ReadFileBytes(dir + "/err"), catalog.status().ToString());
  } else {
    for (const GettextEntry& entry : catalog->entries()) {
      const GettextMessage message = catalog->Message(entry);
      if (message.IsHeader() || message.translations.size() != 1) continue;
      outputs.suggested[message.id] = message.translations[0];
    }
    absl::StrAppend(&outputs.failure, ClosingCountFault(suggested, ReadFileBytes(dir + "/err"),
                                                        ReportedEntries(*catalog)));
  }
  std::filesystem::remove_all(dir);
  return outputs;
}

}  // namespace internal

// What the programs wrote for the strings from `from`; they run at the
// first call for the language.
inline const Outputs& OutputsFrom(const std::string& from) {
  static std::map<std::string, Outputs>* const outputs = new std::map<std::string, Outputs>();
  auto it = outputs->find(from);
  if (it == outputs->end()) it = outputs->emplace(from, internal::Run(from)).first;
  return it->second;
}

}  // namespace lingoweave::localize::both_programs

#endif  // LINGOWEAVE_EXAMPLES_LOCALIZE_BOTH_PROGRAMS_TESTING_H_
