// Runs lingoweave-localize as a user would and reads what it printed.
#include <sys/wait.h>

#include <cstdio>
#include <string>

#include "absl/strings/match.h"
#include "gtest/gtest.h"

namespace {

TEST(LocalizeProgramTest, PrintsTheDemoScreenBeforeAndAfter) {
  FILE* pipe = popen(LW_LOCALIZE_PROGRAM " 2>/dev/null", "r");
  ASSERT_NE(pipe, nullptr);
  std::string out;
  char buffer[4096];
  size_t read;
  while ((read = fread(buffer, 1, sizeof(buffer), pipe)) > 0) out.append(buffer, read);
  const int status = pclose(pipe);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << out;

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
  EXPECT_TRUE(absl::StrContains(after_part, "  label: Haus\n")) << out;
}

}  // namespace
