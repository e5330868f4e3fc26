// The main of every test binary: GoogleTest's, with a temporary directory of
// the process's own. Tests name their files under ::testing::TempDir(), and
// two processes of one binary (two build trees, or a second suite run beside
// the first) would otherwise share those names; the directory and whatever a
// test left in it are removed when the tests end.

#include <ftw.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "gmock/gmock.h"
#include "gtest/gtest.h"

namespace {

// Set to the directory of the process that made it: a process of the same
// binary that a test starts (a death test run again, a fresh process) shares
// its parent's directory and leaves its removal to the parent.
constexpr char kOwnedDirectoryVariable[] = "LW_TEST_PROCESS_TMPDIR";

int RemoveEntry(const char* path, const struct stat*, int, struct FTW*) {
  ::remove(path);
  return 0;
}

// Returns the directory this process made, or "" when it uses its parent's.
std::string MakeProcessDirectory() {
  const char* inherited = getenv(kOwnedDirectoryVariable);
  if (inherited != nullptr && *inherited != '\0') return "";
  const char* base = getenv("TEST_TMPDIR");
  std::string pattern = base != nullptr && *base != '\0' ? base : "/tmp";
  pattern += "/lw-test-XXXXXX";
  if (mkdtemp(pattern.data()) == nullptr) {
    std::perror("test main: cannot make a temporary directory");
    exit(1);
  }
  // As /tmp itself: tests of permission errors drop their privileges in a
  // child and still work beneath it.
  chmod(pattern.c_str(), 01777);
  setenv("TEST_TMPDIR", pattern.c_str(), /*overwrite=*/1);
  setenv(kOwnedDirectoryVariable, pattern.c_str(), /*overwrite=*/1);
  return pattern;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string own_directory = MakeProcessDirectory();
  testing::InitGoogleMock(&argc, argv);
  const int result = RUN_ALL_TESTS();
  if (!own_directory.empty()) {
    nftw(own_directory.c_str(), RemoveEntry, 16, FTW_DEPTH | FTW_PHYS);
  }
  return result;
}
