#include "file/path/path.h"

#include <string>

#include "gmock/gmock.h"
#include "gtest/gtest.h"

namespace file {
namespace {

TEST(JoinPathTest, TwoComponents) {
  struct Case {
    const char* a;
    const char* b;
    const char* joined;
  };
  for (const Case& c : std::initializer_list<Case>{
           {"", "", ""},
           {"a/", "", "a/"},
           {"", "/x", "/x"},
           {"a", "b", "a/b"},
           {"a", "/b", "a/b"},
           {"a/", "b", "a/b"},
           {"a/", "/b", "a/b"},
           {"a//", "//b", "a///b"},
           {"/", "/", "/"},
       }) {
    EXPECT_EQ(JoinPath(c.a, c.b), c.joined) << c.a << " + " << c.b;
    // The two-component join equals the plain list join.
    EXPECT_EQ(internal::JoinPathImpl(false, {c.a, c.b}), c.joined);
  }
}

TEST(JoinPathTest, ListJoins) {
  EXPECT_EQ(internal::JoinPathImpl(false, {}), "");
  EXPECT_EQ(internal::JoinPathImpl(true, {}), "");
  EXPECT_EQ(internal::JoinPathImpl(false, {"", "b"}), "b");
  EXPECT_EQ(internal::JoinPathImpl(false, {"/", "a"}), "/a");
  EXPECT_EQ(JoinPath("a", "", "b"), "a/b");
  EXPECT_EQ(JoinPath("a", "/", "b"), "a/b");
  EXPECT_EQ(JoinPath("/memfile/", "prefix", "/name"), "/memfile/prefix/name");
  EXPECT_EQ(JoinPath("a/", "//b", "c/"), "a//b/c/");

  EXPECT_EQ(JoinPathRespectAbsolute("dir", "/abs/model"), "/abs/model");
  EXPECT_EQ(JoinPathRespectAbsolute("a", "/", "b"), "/b");
  EXPECT_EQ(JoinPathRespectAbsolute("a", "//b"), "//b");
  EXPECT_EQ(JoinPathRespectAbsolute("dir", "name"), "dir/name");
  EXPECT_EQ(JoinPathRespectAbsolute("a/b/c/d", "/e", "f"), "/e/f");
  EXPECT_EQ(JoinPathRespectAbsolute(std::string("dir"), "", "x"), "dir/x");
}

TEST(SplitPathTest, DirectoryAndBaseName) {
  struct Case {
    const char* path;
    const char* dir;
    const char* base;
  };
  for (const Case& c : std::initializer_list<Case>{
           {"", "", ""},
           {"a", "", "a"},
           {"/", "/", ""},
           {"/a", "/", "a"},
           {"/a/b", "/a", "b"},
           {"a/", "a", ""},
           {"a//b", "a/", "b"},
       }) {
    EXPECT_EQ(Dirname(c.path), c.dir) << c.path;
    EXPECT_EQ(Basename(c.path), c.base) << c.path;
  }
  // Results view the argument; empty ones sit where the text would be.
  const absl::string_view path = "ab";
  EXPECT_EQ(Dirname(path).data(), path.data());
  EXPECT_EQ(Extension(path).data(), path.data() + 2);
}

TEST(SplitPathTest, StemAndExtension) {
  struct Case {
    const char* path;
    const char* stem;
    const char* extension;
  };
  for (const Case& c : std::initializer_list<Case>{
           {"a.tar.gz", "a.tar", "gz"},
           {".rc", "", "rc"},
           {"a.", "a", ""},
           {"d.x/file", "file", ""},
           {"/d/model.bin", "model", "bin"},
       }) {
    EXPECT_EQ(Stem(c.path), c.stem) << c.path;
    EXPECT_EQ(Extension(c.path), c.extension) << c.path;
  }
}

TEST(PathTest, SmallHelpers) {
  EXPECT_FALSE(IsAbsolutePath(""));
  EXPECT_FALSE(IsAbsolutePath("a/b"));
  EXPECT_TRUE(IsAbsolutePath("/a"));
  EXPECT_EQ(AddSlash(""), "");
  EXPECT_EQ(AddSlash("a/"), "a/");
  EXPECT_EQ(AddSlash("a"), "a/");
  EXPECT_EQ(CollapseSlashes("//a///b/"), "/a/b/");
  EXPECT_EQ(CollapseSlashes(""), "");
  EXPECT_EQ(CollapseSlashes("a/./b"), "a/./b");
}

TEST(PathTest, SafePathComponents) {
  for (absl::string_view name : {"25", "__VANTOR_DEFAULT", "com.app.ctx",
                                 "...", "a..b", "-", " "}) {
    EXPECT_TRUE(IsSafePathComponent(name)) << name;
  }
  for (absl::string_view name :
       {absl::string_view(""), absl::string_view("."), absl::string_view(".."),
        absl::string_view("../x"), absl::string_view("a/b"),
        absl::string_view("/"), absl::string_view("x/"),
        absl::string_view("a\0b", 3)}) {
    EXPECT_FALSE(IsSafePathComponent(name)) << name;
  }
}

TEST(IsRelativePathWithinTest, ClimbingAboveTheStartOrAbsoluteLeaves) {
  for (absl::string_view path :
       {"model", "sub/other", "a/../b", "./a/./b/", "a/b/../..", "", "..a",
        "a..", "a/.../b"}) {
    EXPECT_TRUE(IsRelativePathWithin(path)) << path;
  }
  for (absl::string_view path :
       {absl::string_view(".."), absl::string_view("../b"),
        absl::string_view("a/../../b"), absl::string_view("a//..//../b"),
        absl::string_view("/abs"), absl::string_view("a/b/../../.."),
        absl::string_view("a\0b", 3)}) {
    EXPECT_FALSE(IsRelativePathWithin(path)) << path;
  }
}

TEST(CleanPathTest, Table) {
  struct Case {
    const char* path;
    const char* clean;
  };
  for (const Case& c : std::initializer_list<Case>{
           {"", "."},
           {".", "."},
           {"./", "."},
           {"/", "/"},
           {"//", "/"},
           {"///a//b/", "/a/b"},
           {"a/..", "."},
           {"a/../..", ".."},
           {"../..", "../.."},
           {"/..", "/"},
           {"/a/b/../../..", "/"},
           {"a/../../b", "../b"},
           {"../a/../b", "../b"},
           {"a/b/../c", "a/c"},
           {"//a/./../b/", "/b"},
           {".a/..b/...", ".a/..b/..."},
           {"/a/./b/../c/", "/a/c"},
           {"../a/..", ".."},
           {"a/./b/.", "a/b"},
           {"../../a/../../b", "../../../b"},
       }) {
    EXPECT_EQ(CleanPath(c.path), c.clean) << c.path;
  }
}

TEST(CleanPathTest, StopsAtNul) {
  EXPECT_EQ(CleanPath(absl::string_view("a\0b/c", 5)), "a");
  EXPECT_EQ(CleanPath(absl::string_view("\0/x", 3)), ".");
}

}  // namespace
}  // namespace file
