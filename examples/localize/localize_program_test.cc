// Runs lingoweave-localize as a user would and reads what it printed.
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "absl/strings/match.h"
#include "absl/strings/str_cat.h"
#include "gtest/gtest.h"

namespace {

struct LocalizeRun {
  int exit_code;
  std::string out;  // standard output, or standard error when asked
};

// Runs the program with the shell arguments and redirections given.
LocalizeRun RunLocalize(const std::string& arguments) {
  FILE* pipe = popen(absl::StrCat(LW_LOCALIZE_PROGRAM, " ", arguments).c_str(), "r");
  if (pipe == nullptr) return {-1, ""};
  LocalizeRun run;
  char buffer[4096];
  size_t read;
  while ((read = fread(buffer, 1, sizeof(buffer), pipe)) > 0) run.out.append(buffer, read);
  const int status = pclose(pipe);
  run.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

TEST(LocalizeProgramTest, OptionsAndOutputErrorsAsTheTranslator) {
  const LocalizeRun help = RunLocalize("--help 2>/dev/null");
  EXPECT_EQ(help.exit_code, 0);
  EXPECT_TRUE(absl::StartsWith(help.out, "usage: lingoweave-localize")) << help.out;
  EXPECT_TRUE(absl::StrContains(help.out, "--verbose")) << help.out;

  for (const char* wrong : {"--bogus", "-x", "extra"}) {
    const LocalizeRun usage = RunLocalize(absl::StrCat(wrong, " 2>&1 >/dev/null"));
    EXPECT_EQ(usage.exit_code, 2) << wrong;
    EXPECT_TRUE(absl::StrContains(usage.out, "usage: lingoweave-localize")) << usage.out;
    EXPECT_TRUE(absl::StrContains(usage.out, wrong)) << usage.out;
  }

  for (const char* arguments : {"", "--help"}) {
    const LocalizeRun full =
        RunLocalize(absl::StrCat(arguments, " 2>&1 >/dev/full"));
    EXPECT_EQ(full.exit_code, 3) << arguments;
    EXPECT_TRUE(absl::StrContains(
        full.out, "lingoweave-localize: cannot write output: no space left on device"))
        << full.out;
  }
}

TEST(LocalizeProgramTest, PrintsTheDemoScreenBeforeAndAfter) {
  const LocalizeRun run = RunLocalize("2>/dev/null");
  const std::string& out = run.out;
  EXPECT_EQ(run.exit_code, 0) << out;

  const size_t after = out.find("After (German):");
  ASSERT_NE(after, std::string::npos) << out;
  const std::string before_part = out.substr(0, after);
  const std::string after_part = out.substr(after);
  EXPECT_TRUE(absl::StrContains(before_part, "  label: house\n")) << out;
  // Translated: label, button, the field that is not editable, toolbar
  // items, segments and the placeholder.
  for (const char* line : {"  label: house\n", "  button: dog\n",
                           "  text field, not editable: good morning\n",
                           "  toolbar item 1: book\n", "  toolbar item 2: water\n",
                           "  segment 1: yes\n", "  segment 2: no\n",
                           "  search bar placeholder: search\n"}) {
    EXPECT_FALSE(absl::StrContains(after_part, line)) << line << out;
  }
  // Kept: the editable field and the label inside a container.
  EXPECT_TRUE(absl::StrContains(after_part, "  text field, editable: cat\n")) << out;
  EXPECT_TRUE(absl::StrContains(after_part, "  label inside a container: tree\n")) << out;
  // Each translation in its source's form: the segments read alike (a lone
  // "no" is the answer "nein", not the determiner "keine", and not the
  // noun "Nein" beside "ja"), the greeting has no "!" the source lacks, and
  // the noun keeps its capital.
  for (const char* line : {"  label: Haus\n", "  segment 1: ja\n", "  segment 2: nein\n",
                           "  text field, not editable: guten Morgen\n"}) {
    EXPECT_TRUE(absl::StrContains(after_part, line)) << line << out;
  }
  EXPECT_FALSE(absl::StrContains(after_part, "!")) << out;
  // Only --verbose says why controls stay in English.
  EXPECT_FALSE(absl::StrContains(out, "left in English")) << out;
}

TEST(LocalizeProgramTest, VerboseSaysWhichControlsStayInEnglishAndWhy) {
  const LocalizeRun run = RunLocalize("--verbose 2>/dev/null");
  EXPECT_EQ(run.exit_code, 0) << run.out;
  const size_t after = run.out.find("After (German):");
  ASSERT_NE(after, std::string::npos) << run.out;
  EXPECT_TRUE(absl::EndsWith(
      run.out,
      "  label inside a container: tree\n"
      "text field, editable: left in English: the user edits it\n"
      "label inside a container: left in English: it is not one of the controller view's own "
      "subviews, the only views the localiser walks\n"))
      << run.out;
}

}  // namespace
