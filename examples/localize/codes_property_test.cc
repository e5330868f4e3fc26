// Codes joined by a slash, options of command lines, letters alone, the
// symbols of units and labels joined by "|", in several positions and
// kinds of sentence, both ways, through lingoweave-translate and
// lingoweave-localize (a file of strings and a template): each token comes
// out once as written, each label as the test's own list translates it,
// and each list a program parses keeps its symbols and its commas. The
// forms, frames and translations are this test's own.
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "absl/strings/ascii.h"
#include "absl/strings/str_cat.h"
#include "absl/strings/str_join.h"
#include "absl/strings/str_replace.h"
#include "absl/strings/str_split.h"
#include "examples/localize/programs_run_testing.h"
#include "gtest/gtest.h"

namespace lingoweave::localize {
namespace {

using programs_run::FaultedOutputs;
using programs_run::JudgedLine;

// Codes, options and letters, each in every frame of its language.
const std::vector<std::string>& Tokens() {
  static const auto* const tokens = new std::vector<std::string>{
      // Slash codes: a single letter, a digit, capitals.
      "I/O", "n/a", "x86/ARM", "A/B", "y/n", "R/W", "i386/amd64",
      // Options, bare.
      "--help", "-v", "--dry-run", "--no-cache", "-x",
      // Letters alone, small and capital.
      "x", "y", "Q"};
  return *tokens;
}

// Frames of each kind: a command, a statement with the token first, a
// question, a label with the token last, the token in quotes and in
// brackets.
std::vector<std::string> Frames(bool english) {
  if (english) {
    return {"Use <T> now.", "<T> is not supported.", "Is <T> enabled?", "Settings for <T>",
            "Type '<T>' to continue.", "The value (<T>) is wrong."};
  }
  return {"Jetzt <T> verwenden.", "<T> wird nicht unterst\u00fctzt.", "Ist <T> aktiviert?",
          "Einstellungen f\u00fcr <T>", "Geben Sie '<T>' ein.", "Der Wert (<T>) ist falsch."};
}

// Symbols of bits and binary prefixes, whose letter case says what they
// count, after a placeholder.
const std::vector<std::string>& Symbols() {
  static const auto* const symbols = new std::vector<std::string>{"Mb", "Gb", "Tib", "Kib", "kb"};
  return *symbols;
}

std::vector<std::string> SymbolFrames(bool english) {
  if (english) return {"%s <T>", "Size: %d <T>", "Downloaded %s <T> of data."};
  return {"%s <T>", "Gr\u00f6\u00dfe: %d <T>", "%s <T> heruntergeladen."};
}

// Labels and their translations, joined by "|" with blanks around it.
const std::vector<std::pair<std::string, std::string>>& Labels() {
  static const auto* const labels = new std::vector<std::pair<std::string, std::string>>{
      {"File", "Datei"}, {"Edit", "Bearbeiten"}, {"View", "Ansicht"}, {"Help", "Hilfe"}};
  return *labels;
}

// Lists a program parses: words and a symbol last, which stays.
std::vector<std::pair<std::string, std::string>> ParsedLists(bool english) {
  if (english) {
    return {{"hour,hours,h", "h"}, {"minute,minutes,min", "min"},
            {"kilogram,kilograms,kg", "kg"}, {"mile,miles,mi", "mi"}};
  }
  return {{"Stunde,Stunden,h", "h"}, {"Minute,Minuten,min", "min"},
          {"Kilogramm,Kilogramm,kg", "kg"}};
}

using ::lingoweave::examples::program_testing::WholeOccurrences;

// A line and the judge of what comes out of it; the judge says what is
// wrong, or "".
std::vector<JudgedLine> Lines(bool english) {
  std::vector<JudgedLine> lines;
  const auto kept_once = [](std::string token) {
    return [token](const std::string& out) {
      return WholeOccurrences(out, token) == 1 ? std::string()
                                               : absl::StrCat("\"", token, "\" not kept once");
    };
  };
  for (const std::string& token : Tokens()) {
    for (const std::string& frame : Frames(english)) {
      lines.push_back({absl::StrReplaceAll(frame, {{"<T>", token}}), kept_once(token)});
    }
  }
  for (const std::string& symbol : Symbols()) {
    for (const std::string& frame : SymbolFrames(english)) {
      lines.push_back({absl::StrReplaceAll(frame, {{"<T>", symbol}}), kept_once(symbol)});
    }
  }
  for (const auto& first : Labels()) {
    for (const auto& second : Labels()) {
      if (first == second) continue;
      const std::string source =
          english ? absl::StrCat(first.first, " | ", second.first)
                  : absl::StrCat(first.second, " | ", second.second);
      const std::string right =
          english ? absl::StrCat(first.second, " | ", second.second)
                  : absl::StrCat(first.first, " | ", second.first);
      lines.push_back({source, [right](const std::string& out) {
                         return out == right ? std::string() : absl::StrCat("not \"", right, "\"");
                       }});
    }
  }
  for (const auto& [list, symbol] : ParsedLists(english)) {
    lines.push_back({list, [symbol = symbol](const std::string& out) {
                       const std::vector<std::string> parts = absl::StrSplit(out, ',');
                       if (parts.size() != 3) return std::string("the list's commas changed");
                       return parts.back() == symbol ? std::string()
                                                     : absl::StrCat("\"", symbol, "\" changed");
                     }});
  }
  return lines;
}

TEST(CodesPropertyTest, EveryCodeOptionLetterSymbolAndLabelComesOutRight) {
  for (const bool english : {true, false}) {
    const std::vector<JudgedLine> lines = Lines(english);
    std::string failure;
    const std::vector<std::string> wrong =
        FaultedOutputs(english ? "en" : "de", lines, &failure);
    ASSERT_TRUE(failure.empty()) << failure;
    EXPECT_TRUE(wrong.empty()) << wrong.size() << " of " << 3 * lines.size() << " outputs from "
                               << (english ? "English" : "German") << ":\n"
                               << absl::StrJoin(wrong, "\n");
  }
}

// The judges pass what is right and name what is wrong.
TEST(CodesPropertyTest, JudgesTellKeptFromChanged) {
  EXPECT_EQ(WholeOccurrences("Verwenden I/O jetzt.", "I/O"), 1u);
  EXPECT_EQ(WholeOccurrences("Verwenden ich/O jetzt.", "I/O"), 0u);
  EXPECT_EQ(WholeOccurrences("(x und y)", "x"), 1u);
  EXPECT_EQ(WholeOccurrences("Kreuzchen", "x"), 0u);
  EXPECT_EQ(WholeOccurrences("%s MB", "Mb"), 0u);
  const std::vector<JudgedLine> lines = Lines(/*english=*/true);
  for (const JudgedLine& line : lines) {
    if (line.text == "File | Edit") {
      EXPECT_EQ(line.fault("Datei | Bearbeiten"), "");
      EXPECT_NE(line.fault("Reihe | Bearbeiten"), "");
    }
    if (line.text == "minute,minutes,min") {
      EXPECT_EQ(line.fault("Minute,Minuten,min"), "");
      EXPECT_NE(line.fault("Vermerk,Minuten,Minute"), "");
    }
  }
}

}  // namespace
}  // namespace lingoweave::localize
