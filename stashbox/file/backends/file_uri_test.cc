#include "stashbox/file/backends/file_uri.h"

#include <string>

#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "util/task/status_matchers.h"

namespace stashbox {
namespace backends {
namespace {

using ::util::testing::IsOkAndHolds;
using ::util::testing::StatusIs;

std::string Text(const absl::StatusOr<Uri>& uri) {
  return uri.ok() ? uri->ToString() : uri.status().ToString();
}

TEST(FileUriTest, FromPosixPath) {
  struct Case {
    const char* path;
    const char* uri;
  };
  for (const Case& c : std::initializer_list<Case>{
           {"/d/model.bin", "file:/d/model.bin"},
           {"//d//x", "file:/d/x"},
           {"/d/", "file:/d/"},
           {"/", "file:/"},
           {"", "file:/"},
           {"/a b/%", "file:/a%20b/%25"},
       }) {
    absl::StatusOr<Uri> uri = FileUri::FromPosixPath(c.path);
    EXPECT_EQ(Text(uri), c.uri) << c.path;
  }
  EXPECT_THAT(
      FileUri::FromPosixPath("d/model.bin"),
      StatusIs(absl::StatusCode::kInvalidArgument, "Absolute path required."));
  // The path reads back as it was written.
  ASSERT_OK_AND_ASSIGN(Uri uri, FileUri::FromPosixPath("/a b/%/c"));
  EXPECT_THAT(FileUriAdapter::ToPosixPath(uri), IsOkAndHolds("/a b/%/c"));
}

TEST(FileUriTest, Builder) {
  EXPECT_EQ(Text(FileUriBuilder()
                     .FromPosixPath("/a/b")
                     .RemoveLastPathSegment()
                     .Build()),
            "file:/a");
  EXPECT_EQ(Text(FileUriBuilder()
                     .FromPosixPath("/a")
                     .RemoveLastPathSegment()
                     .RemoveLastPathSegment()
                     .Build()),
            "file:/");
  EXPECT_EQ(Text(FileUriBuilder()
                     .FromPosixPath("/a")
                     .WithTransform("x")
                     .WithTransform("y")
                     .Build()),
            "file:/a#transform=x+y");
  EXPECT_EQ(Text(FileUriBuilder()
                     .FromPosixPath("/d/")
                     .AddRelativePath("e//f")
                     .AddPathSegment("g h")
                     .Build()),
            "file:/d/e/f/g%20h");
  EXPECT_EQ(Text(FileUriBuilder()
                     .FromUri(Uri::Parse("file://host/a%20b/c").value())
                     .AddPathSegments({"d", ""})
                     .Build()),
            "file:/a%20b/c/d/");
  // The error sticks through later successes.
  EXPECT_THAT(
      FileUriBuilder().FromPosixPath("d").FromPosixPath("/a").Build(),
      StatusIs(absl::StatusCode::kInvalidArgument, "Absolute path required."));
  EXPECT_THAT(
      FileUriBuilder()
          .FromPosixPath("/a")
          .FromUri(Uri::Parse("fd:3").value())
          .Build(),
      StatusIs(absl::StatusCode::kInvalidArgument, "Scheme must be file."));
}

TEST(FileUriTest, ParseUriOrPath) {
  EXPECT_EQ(Text(FileUri::ParseUriOrPath("fd:3")), "fd:3");
  EXPECT_EQ(Text(FileUri::ParseUriOrPath("/d/x y")), "file:/d/x%20y");
  EXPECT_EQ(Text(FileUri::ParseUriOrPath("file:/d")), "file:/d");
  EXPECT_FALSE(FileUri::ParseUriOrPath("").ok());
}

TEST(FileUriTest, ToPosixPath) {
  EXPECT_THAT(FileUriAdapter::ToPosixPath("file:/a/../b"),
              IsOkAndHolds("/a/../b"));
  EXPECT_THAT(FileUriAdapter::ToPosixPath("file:///a%20b"),
              IsOkAndHolds("/a b"));
  EXPECT_THAT(FileUriAdapter::ToPosixPath("file://host/a"),
              StatusIs(absl::StatusCode::kInvalidArgument,
                       "Authority must be empty: host"));
  EXPECT_THAT(FileUriAdapter::ToPosixPath("FILE:/a"),
              StatusIs(absl::StatusCode::kInvalidArgument,
                       "Scheme must be file: FILE"));
  EXPECT_THAT(
      FileUriAdapter::ToPosixPath("file:x"),
      StatusIs(absl::StatusCode::kInvalidArgument, "Must not be opaque"));
  // A text that is no URI fails in the parser.
  EXPECT_FALSE(FileUriAdapter::ToPosixPath("not a uri").ok());
}

}  // namespace
}  // namespace backends
}  // namespace stashbox
