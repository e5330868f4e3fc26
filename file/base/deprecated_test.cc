#include "file/base/deprecated.h"

#include <cstdlib>
#include <string>

#include "absl/flags/flag.h"
#include "absl/flags/reflection.h"
#include "file/base/test_file_systems.h"
#include "gtest/gtest.h"

namespace {

struct RemoteCase {
  const char* name;
  int default_port;
  bool replace;
  const char* host;
  const char* path;
};

TEST(ParseFerrowRemoteNameTest, HostsPortsAndPaths) {
  const RemoteCase kCases[] = {
      {"/remote/h/x/y", 4903, true, "h:4903", "/x/y"},
      {"/remote/h:4901", 0, true, "h:4903", ""},
      {"/remote/h:4901", 0, false, "h:4901", ""},
      {"/remote/h:4901/z", 4903, true, "h:4903", "/z"},
      {"/remote/h:4901", 4903, false, "h:4901", ""},
      {"/remote/h", 0, true, "h", ""},
      {"/remote/h", 7, true, "h:7", ""},
      {"/remote/:4901", 0, true, ":4903", ""},
  };
  absl::FlagSaver saver;
  for (const RemoteCase& c : kCases) {
    absl::SetFlag(&FLAGS_replace_deprecated_remote_port, c.replace);
    std::string host = "old", path = "old";
    const absl::string_view rest =
        ParseFerrowRemoteName(c.name, c.default_port, &host, &path);
    EXPECT_EQ(host, c.host) << c.name;
    EXPECT_EQ(path, c.path) << c.name;
    EXPECT_EQ(rest, c.path) << c.name;
  }
}

TEST(ParseFerrowRemoteNameTest, OtherNamesLeaveTheOutputsAlone) {
  for (const char* name : {"/remot/h", "/remote", "remote/h/x", ""}) {
    std::string host = "old", path = "old";
    const absl::string_view rest = ParseFerrowRemoteName(name, 4903, &host, &path);
    EXPECT_EQ(rest.data(), nullptr) << name;
    EXPECT_EQ(host, "old");
    EXPECT_EQ(path, "old");
  }
}

TEST(FindFullPathTest, SearchesTheVariablesDirectoriesInOrder) {
  file_testing::MutableMem().Reset();
  file_testing::MutableMem().AddDirectory("/mmemfile/first");
  file_testing::MutableMem().AddFile("/mmemfile/second/data.txt", "x");
  constexpr char kVariable[] = "LW_FIND_FULL_PATH_TEST";
  ::unsetenv(kVariable);
  EXPECT_EQ(FindFullPath("/abs/name", kVariable), "/abs/name");
  EXPECT_EQ(FindFullPath("data.txt", kVariable), "");
  ::setenv(kVariable, "::/mmemfile/first:/mmemfile/second", 1);
  EXPECT_EQ(FindFullPath("data.txt", kVariable), "/mmemfile/second/data.txt");
  EXPECT_EQ(FindFullPath("none.txt", kVariable), "");
  ::unsetenv(kVariable);
}

TEST(DataDirFlagTest, DefaultsToTheCurrentDirectoryAndIsSetByName) {
  absl::FlagSaver saver;
  absl::CommandLineFlag* flag = absl::FindCommandLineFlag("datadir");
  ASSERT_NE(flag, nullptr);
  EXPECT_EQ(flag->DefaultValue(), ".");
  std::string error;
  ASSERT_TRUE(flag->ParseFrom("/tmp/data", &error)) << error;
  EXPECT_EQ(absl::GetFlag(FLAGS_datadir), "/tmp/data");
}

}  // namespace
