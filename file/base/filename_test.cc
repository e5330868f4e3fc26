#include "file/base/filename.h"

#include <string>

#include "file/base/file.h"
#include "file/base/filefactory.h"
#include "file/base/test_file_systems.h"
#include "gtest/gtest.h"

namespace {

struct NameCase {
  const char* path;
  const char* factory_name;
  const char* prefix;
  bool is_local;
  const char* dirname;
  const char* basename;
  bool root;
};

// "h" is another machine: the canonical form keeps its remote part.
const NameCase kNameCases[] = {
    {"/memfile/a/b", "mem-file", "/memfile/", false, "a", "b", false},
    {"/memfile/b", "mem-file", "/memfile/", false, "", "b", false},
    {"/memfile/", "mem-file", "/memfile/", false, "", "", true},
    {"/memfile/a/", "mem-file", "/memfile/", false, "a", "", false},
    {"/memfile", "local-file", "", true, "/", "memfile", false},
    {"/x/y", "local-file", "", true, "/x", "y", false},
    {"/", "local-file", "", true, "/", "", true},
    {"y", "local-file", "", true, "", "y", false},
    {"", "local-file", "", true, "", "", false},
    {"/remote/h/x/y", "local-file", "", false, "/x", "y", false},
    {"/remote/h/memfile/", "mem-file", "/memfile/", false, "", "", true},
    {"/remote/h", "local-file", "", false, "", "", true},
    {"/memfile//a", "mem-file", "/memfile/", false, "", "a", false},
    {"/mmemfile/", "mutable-mem-file", "/mmemfile/", false, "", "", true},
};

TEST(FileNameTest, ParsesTheTableOfPaths) {
  for (const NameCase& c : kNameCases) {
    SCOPED_TRACE(c.path);
    const FileName name(c.path);
    EXPECT_EQ(name.factory_name, c.factory_name);
    EXPECT_EQ(name.prefix, c.prefix);
    EXPECT_EQ(name.is_local, c.is_local);
    EXPECT_EQ(name.dirname, c.dirname);
    EXPECT_EQ(name.basename, c.basename);
    EXPECT_EQ(name.is_root_directory(), c.root);
    EXPECT_FALSE(name.prefix_registered);
    EXPECT_FALSE(name.cluster_marker_1 || name.cluster_marker_2 ||
                 name.cluster_marker_3);
    EXPECT_TRUE(name.cell.empty());
  }
}

TEST(FileNameTest, RemoteNamesKeepTheirMachine) {
  const FileName name("/remote/h/x/y");
  EXPECT_TRUE(name.is_remote);
  EXPECT_EQ(name.remote_host, "h");
  EXPECT_EQ(name.strip_basename(), "/remote/h/x");
  EXPECT_FALSE(FileName("/memfile/a").is_remote);
  EXPECT_TRUE(FileName("/memfile/a").remote_host.empty());
}

TEST(FileNameTest, ParseReplacesEveryField) {
  FileName name("/remote/h/memfile/a/b");
  name.Parse("y");
  EXPECT_EQ(name.factory_name, "local-file");
  EXPECT_TRUE(name.prefix.empty());
  EXPECT_FALSE(name.is_remote);
  EXPECT_TRUE(name.remote_host.empty());
  EXPECT_TRUE(name.dirname.empty());
  EXPECT_EQ(name.basename, "y");
}

TEST(FileNameTest, StripBasenameDropsTheLastComponent) {
  EXPECT_EQ(FileName("/memfile/a/b").strip_basename(), "/memfile/a");
  EXPECT_EQ(FileName("/x/y").strip_basename(), "/x");
  EXPECT_EQ(FileName("/memfile/b").strip_basename(), "/memfile/");
  EXPECT_EQ(FileName("b").strip_basename(), "");
}

TEST(FileNameTest, RegisteredPrefixesOwnTheirPaths) {
  file_testing::RecordingFileFactory data;
  ASSERT_TRUE(FileFactory::RegisterFactoryPrefixWithoutDeleteOnFail(&data,
                                                                    "/data/"));
  const FileName name("/data/x/y");
  EXPECT_EQ(name.prefix, "/data/");
  EXPECT_TRUE(name.prefix_registered);
  EXPECT_FALSE(name.is_local);
  EXPECT_EQ(name.dirname, "x");
  EXPECT_EQ(name.basename, "y");
  EXPECT_FALSE(name.is_root_directory());
  EXPECT_EQ(name.strip_basename(), "/data/x");
  EXPECT_TRUE(FileName("/data/").is_root_directory());
  EXPECT_EQ(FileName("/data/y").dirname, "");
  EXPECT_FALSE(FileName("/database/y").prefix_registered);
  EXPECT_EQ(FileFactory::UnRegisterFactoryPrefix("/data/"), &data);
}

}  // namespace
