// Codes joined by a slash, options of command lines, letters alone and the
// symbols of units through lingoweave-translate on the demo package: the
// found lines replayed, and each kind again in positions of our own. Each
// token comes out once, as written.
#include <string>
#include <vector>

#include "absl/strings/ascii.h"
#include "absl/strings/match.h"
#include "absl/strings/str_cat.h"
#include "absl/strings/str_split.h"
#include "examples/translate/program_testing.h"
#include "gtest/gtest.h"
#include "translating/native_app/dictionary/package_testing.h"

namespace lingoweave::examples {
namespace {

using program_testing::ProgramRun;
using program_testing::ReadWholeFile;
using program_testing::RunOverLines;

using program_testing::WholeOccurrences;

class CodesProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = ::translating::native_app::mergeddict::testing::MakeTestDirectory("codes");
  }

  std::vector<std::string> TranslateLines(const std::string& from,
                                          const std::vector<std::string>& lines,
                                          ProgramRun* run) {
    return RunOverLines(dir_, {"--from", from, "--to", from == "en" ? "de" : "en"}, lines, run);
  }

  std::string dir_;
};

TEST_F(CodesProgramTest, FoundCodesOptionsAndUnitsComeOutAsWritten) {
  const struct {
    const char* file;
    const char* from;
    // Per line, the token it must hold once as written.
    std::vector<std::string> kept;
  } kFound[] = {
      {"translate_en_de_slash_code_translated.txt", "en", {"I/O", "n/a", "x86/ARM"}},
      {"translate_de_en_slash_code_translated.txt", "de", {"I/O", "n/a", "x86/ARM"}},
      {"translate_en_de_option_in_quotes_translated.txt", "en",
       {"'%s --help'", "\u201c%s --help\u201d"}},
      {"translate_en_de_unit_symbol_changed.txt", "en",
       {"%s Mb", "%s Tib", "fur", "ac", "min"}},
  };
  for (const auto& found : kFound) {
    const std::vector<std::string> lines = absl::StrSplit(
        ReadWholeFile(absl::StrCat(LW_TRANSLATE_TESTDATA, "/", found.file)), '\n',
        absl::SkipEmpty());
    ProgramRun run;
    const std::vector<std::string> out = TranslateLines(found.from, lines, &run);
    ASSERT_EQ(out.size(), found.kept.size()) << found.file << ": " << run.err;
    EXPECT_TRUE(run.exit_code == 0 || run.exit_code == 1) << run.err;
    // No report says a kept token was lost.
    EXPECT_EQ(run.err.find("not all kept"), std::string::npos) << run.err;
    for (size_t i = 0; i < out.size(); ++i) {
      EXPECT_EQ(WholeOccurrences(out[i], found.kept[i]), 1u) << lines[i] << " -> " << out[i];
    }
  }
}

// Each kind at the start, inside, at the end, in quotes and in brackets,
// both ways; and what must change where a form is none of these: a word
// joined by a slash, a letter that is a word, a pair of states.
TEST_F(CodesProgramTest, CodesOptionsLettersAndSymbolsInOtherPositions) {
  const struct {
    const char* from;
    const char* line;
    const char* kept;
  } kCases[] = {
      {"en", "R/W is not available.", "R/W"},
      {"en", "Show the s/w version", "s/w"},
      {"en", "Is B/C ready?", "B/C"},
      {"en", "Print with --verbose and -q.", "--verbose"},
      {"en", "Print with --verbose and -q.", "-q"},
      {"en", "Use \"--no-color\" for plain output.", "--no-color"},
      {"en", "Run 'git -C %s status' first.", "'git -C %s status'"},
      {"en", "Move z to the left.", "z"},
      {"en", "The point (u, w) is outside.", "u"},
      {"en", "The point (u, w) is outside.", "w"},
      {"en", "Rate: %d Gb", "Gb"},
      {"en", "%.1f Kib left", "Kib"},
      {"de", "R/W ist nicht verf\u00fcgbar.", "R/W"},
      {"de", "Ist B/C bereit?", "B/C"},
      {"de", "Mit --verbose drucken.", "--verbose"},
      {"de", "Geben Sie \"zip -r %s\" ein.", "\"zip -r %s\""},
      {"de", "Den Punkt (u, w) verschieben.", "w"},
      {"de", "Rate: %d Gb", "Gb"},
  };
  for (const std::string from : {"en", "de"}) {
    std::vector<std::string> lines;
    std::vector<std::string> kept;
    for (const auto& c : kCases) {
      if (c.from != from) continue;
      lines.push_back(c.line);
      kept.push_back(c.kept);
    }
    ProgramRun run;
    const std::vector<std::string> out = TranslateLines(from, lines, &run);
    ASSERT_EQ(out.size(), lines.size()) << run.err;
    EXPECT_EQ(run.err.find("not all kept"), std::string::npos) << run.err;
    for (size_t i = 0; i < out.size(); ++i) {
      EXPECT_EQ(WholeOccurrences(out[i], kept[i]), 1u) << lines[i] << " -> " << out[i];
    }
  }
  // Words joined by a slash, a pair of states and English "a" are
  // translated.
  ProgramRun run;
  const std::vector<std::string> out =
      TranslateLines("en", {"Turn it on/off.", "Pick a file."}, &run);
  ASSERT_EQ(out.size(), 2u) << run.err;
  EXPECT_EQ(WholeOccurrences(out[0], "on/off"), 0u) << out[0];
  EXPECT_EQ(WholeOccurrences(out[1], "a"), 0u) << out[1];
}

// A word alone after a heading's colon or between pipes is a label: the
// interface's sense of it, not a sentence's ("Bearbeiten": "edit", never
// "tool").
TEST_F(CodesProgramTest, LabelsAfterAHeadingOrBetweenPipes) {
  ProgramRun run;
  const std::vector<std::string> out = TranslateLines(
      "de", {"Ansicht: Bearbeiten", "Bearbeiten | Ansicht", "Werkzeug: Bearbeiten | Suchen"}, &run);
  ASSERT_EQ(out.size(), 3u) << run.err;
  for (const std::string& line : out) {
    EXPECT_TRUE(absl::StrContains(absl::AsciiStrToLower(line), "edit")) << line;
    EXPECT_FALSE(absl::StrContains(line, "tool |")) << line;
  }
}

}  // namespace
}  // namespace lingoweave::examples
