// The answer check through the program, on the demo package: what it sees
// of an answer is reported on standard error, and a right answer is not.
#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "absl/strings/match.h"
#include "absl/strings/str_cat.h"
#include "examples/translate/program_testing.h"
#include "gtest/gtest.h"
#include "translating/native_app/dictionary/package_testing.h"

namespace lingoweave::examples {
namespace {

using program_testing::ProgramRun;
using program_testing::ReportedLines;
using program_testing::RunOverLines;
using program_testing::WholeOccurrences;

// A line, and either what its answer must not hold unreported or, where
// `note` names none, nothing to report.
struct Line {
  const char* text;
  // A word the answer may hold only where the report names it ("Save"
  // copied), or "" for a line whose answer is right.
  const char* unless_reported = "";
  const char* note = "";
};

void ExpectReports(const std::string& from, const std::string& to,
                   const std::vector<Line>& lines) {
  const std::string dir =
      ::translating::native_app::mergeddict::testing::MakeTestDirectory("check_" + from);
  std::vector<std::string> texts;
  for (const Line& line : lines) texts.push_back(line.text);
  ProgramRun run;
  const std::vector<std::string> out = RunOverLines(dir, {"--from", from, "--to", to}, texts, &run);
  const std::map<int, std::string> reported = ReportedLines(run.err);
  for (size_t i = 0; i < lines.size(); ++i) {
    const auto report = reported.find(static_cast<int>(i) + 1);
    const std::string said = report == reported.end() ? "" : report->second;
    if (*lines[i].unless_reported == '\0') {
      EXPECT_EQ(said, "") << lines[i].text << " -> " << out[i];
    } else if (WholeOccurrences(out[i], lines[i].unless_reported) > 0) {
      EXPECT_TRUE(absl::StrContains(said, lines[i].note))
          << lines[i].text << " -> " << out[i] << ": " << said;
    }
  }
}

// Words copied into the other language, a statement without its finite
// verb: reported wherever they stand, where the answer still holds them.
TEST(AnswerCheckProgramTest, WhatTheCheckSeesIsReported) {
  ExpectReports("en", "de",
                {
                    {"Save location does not exist.", "Save", "\"Save\" copied untranslated"},
                    {"Left-aligned text is easier to read.", "Left-aligned",
                     "\"Left-aligned\" copied untranslated"},
                    {"The key is missing.", "verpasst", "came out without a finite verb"},
                });
}

// A refused answer is made once more without the refused reading: a word
// a reader copied into the other language ("Save" of a subject read as a
// noun) takes the package's own readings there.
TEST(AnswerCheckProgramTest, ARefusedAnswerIsMadeOnceMore) {
  const std::string dir =
      ::translating::native_app::mergeddict::testing::MakeTestDirectory("check_retry");
  ProgramRun run;
  const std::vector<std::string> out = RunOverLines(
      dir, {"--from", "en", "--to", "de"},
      {"Save location does not exist.", "Open windows are listed here."}, &run);
  EXPECT_EQ(WholeOccurrences(out[0], "Save"), 0u) << out[0] << "\n" << run.err;
  EXPECT_EQ(WholeOccurrences(out[1], "Open"), 0u) << out[1] << "\n" << run.err;
}

// Right answers: a phrasal verb the package says as one German verb, a
// command label the counts do not decide, a German subordinate clause, a
// clock time German counts towards the next hour; each where the quoted
// line has it and in another place.
TEST(AnswerCheckProgramTest, RightAnswersAreNotReported) {
  ExpectReports("en", "de",
                {
                    {"Sign out now."},
                    {"Now sign out."},
                    {"Please log out."},
                    {"Scan Document"},
                    {"Print Page"},
                    {"Print Document"},
                    {"The meeting starts at half past nine."},
                });
  ExpectReports("de", "en",
                {
                    {"Schlie\u00dfen Sie alle Fenster, bevor Sie gehen."},
                    {"Speichern Sie die Datei, bevor Sie gehen."},
                    {"Um halb zehn beginnt das Treffen."},
                    {"Das Treffen beginnt um halb neun."},
                    {"Wir treffen uns um Viertel vor acht."},
                });
}

// German commands and questions whose English keeps the German order are
// reported where they are not right: a pair of infinitives cut short, with
// or without an adverb before it; a question word first without "?" or
// before a colon; a modal question whose object is a word of digits. Each
// answer opens as the right one does, or its line is reported so.
TEST(AnswerCheckProgramTest, GermanOrderInEnglishIsReported) {
  const struct {
    const char* text;
    std::vector<std::string> right_openers;
    const char* note;
  } kLines[] = {
      {"Ordner auf- oder zuklappen", {"Expand", "Open", "Unfold", "Flip"}, "came out with its verb last"},
      {"Die Ordner jetzt auf- oder zuklappen.", {"Expand", "Open", "Unfold", "Flip"},
       "came out with its verb last"},
      {"Wo finde ich QZX: %s?", {"Where do I", "Where can I"}, "statement's order"},
      {"Wo finde ich die Datei", {"Where do I", "Where can I"}, "statement's order"},
      {"Darf ich v2,v3 jetzt l\u00f6schen?", {"May I delete", "Can I delete"}, "verb last"},
  };
  const std::string dir =
      ::translating::native_app::mergeddict::testing::MakeTestDirectory("check_order");
  std::vector<std::string> texts;
  for (const auto& line : kLines) texts.push_back(line.text);
  ProgramRun run;
  const std::vector<std::string> out = RunOverLines(dir, {"--from", "de", "--to", "en"}, texts, &run);
  ASSERT_EQ(out.size(), texts.size()) << run.err;
  const std::map<int, std::string> reported = ReportedLines(run.err);
  for (size_t i = 0; i < texts.size(); ++i) {
    const bool right = std::any_of(
        kLines[i].right_openers.begin(), kLines[i].right_openers.end(),
        [&](const std::string& opener) { return absl::StartsWith(out[i], opener); });
    const auto report = reported.find(static_cast<int>(i) + 1);
    EXPECT_TRUE(right || (report != reported.end() &&
                          absl::StrContains(report->second, kLines[i].note)))
        << texts[i] << " -> " << out[i] << "\n" << run.err;
  }
}

}  // namespace
}  // namespace lingoweave::examples
