#include "stashbox/file/path.h"

#include "gmock/gmock.h"
#include "gtest/gtest.h"

namespace stashbox {
namespace io {
namespace {

using ::search_common::quillon_uri::Uri;

TEST(StoragePathTest, PlainPaths) {
  EXPECT_FALSE(IsAbsolutePath(""));
  EXPECT_FALSE(IsAbsolutePath("a/b"));
  EXPECT_TRUE(IsAbsolutePath("/a"));
  EXPECT_EQ(CleanPath("/a/./b/../c/"), "/a/c");
  EXPECT_EQ(CleanPath(""), ".");
  EXPECT_EQ(CleanPath("../a/.."), "..");
}

TEST(StoragePathTest, UriParts) {
  struct Case {
    const char* uri;
    const char* dirname;
    const char* basename;
    const char* extension;
  };
  for (const Case& c : std::initializer_list<Case>{
           {"file:///a/b/c", "file:///a/b/", "c", ""},
           {"file:/a/b", "file:///a/", "b", ""},
           {"file://host/a?q=1#f", "file://host/", "a", ""},
           {"file:///a/b/", "file:///a/b/", "", ""},
           {"/a/b", "/a/b", "", ""},
           {"file:///d/x.tar.gz", "file:///d/", "x.tar.gz", "gz"},
           {"file:///d.x/y", "file:///d.x/", "y", ""},
           {"file:///a%20b", "file:///", "a b", ""},
       }) {
    EXPECT_EQ(Dirname(c.uri), c.dirname) << c.uri;
    EXPECT_EQ(Basename(c.uri), c.basename) << c.uri;
    EXPECT_EQ(Extension(c.uri), c.extension) << c.uri;
  }
}

TEST(StoragePathTest, UriJoinPath) {
  const Uri dir = Uri::Parse("file:/models/").value();
  EXPECT_EQ(UriJoinPath(dir, "a b/c").ToString(), "file:/models/a%20b/c");
  // An empty piece is replaced by the next one, as the builder does.
  EXPECT_EQ(UriJoinPath(dir, "a//b/").ToString(), "file:/models/a/b/");
  const Uri root = Uri::Parse("file:").value();
  EXPECT_EQ(UriJoinPath(root, "/usr/bin").ToString(), "file:/usr/bin");
}

}  // namespace
}  // namespace io
}  // namespace stashbox
