#include "stashbox/file/backends/tarsier_backend.h"

#include <sys/stat.h>

#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "absl/strings/str_cat.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "stashbox/file/backends/file_uri.h"
#include "stashbox/file/backends/tarsier_uri.h"
#include "stashbox/file/test_backend.h"
#include "util/task/status_matchers.h"

namespace stashbox {
namespace backends {
namespace {

using ::stashbox::testing::MemoryBackend;
using ::stashbox::testing::TempDirTest;
using ::stashbox::testing::Texts;
using ::stashbox::testing::U;
using ::testing::ElementsAre;
using ::testing::UnorderedElementsAre;
using ::util::testing::IsOkAndHolds;
using ::util::testing::StatusIs;

std::string ReadAll(const Backend& backend, const Uri& uri) {
  absl::StatusOr<std::unique_ptr<InputStream>> in = backend.OpenForRead(uri);
  if (!in.ok()) return in.status().ToString();
  absl::StatusOr<std::string> content = ReadInputStreamToString(*std::move(in));
  return content.ok() ? *content : content.status().ToString();
}

// Package "pkg" with its private files under <temp>/f, named with a
// trailing "/".
class TarsierBackendTest : public TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    base_ = PathOf("f");
    ASSERT_EQ(mkdir(base_.c_str(), 0755), 0);
    backend_ = std::make_unique<TarsierBackend>("pkg", base_ + "/");
  }

  // The "file" URI of a path under the base directory.
  Uri FileUriOf(absl::string_view relative) const {
    return FileUri::FromPosixPath(absl::StrCat(base_, "/", relative)).value();
  }

  // Every path under the temporary directory.
  std::set<std::string> Tree() const {
    std::set<std::string> paths;
    for (const auto& entry :
         std::filesystem::recursive_directory_iterator(dir_)) {
      paths.insert(entry.path().string());
    }
    return paths;
  }

  std::string base_;
  std::unique_ptr<TarsierBackend> backend_;
};

TEST_F(TarsierBackendTest, RewriteUri) {
  EXPECT_THAT(backend_->RewriteUri(U("tarsier://pkg/files/common/shared/a/b")),
              IsOkAndHolds(FileUriOf("common/shared/a/b")));
  EXPECT_THAT(backend_->RewriteUri(U("tarsier:///files/common/shared/a")),
              IsOkAndHolds(FileUriOf("common/shared/a")));
  EXPECT_THAT(backend_->RewriteUri(U("tarsier://pkg/files/m/acc")),
              IsOkAndHolds(FileUriOf("m/acc")));
  // The fragment stays behind; an empty relative segment is kept.
  EXPECT_THAT(backend_->RewriteUri(U("tarsier://pkg/files/m/acc/x#transform=gz")),
              IsOkAndHolds(FileUriOf("m/acc/x")));
  EXPECT_THAT(backend_->RewriteUri(U("tarsier://pkg/files/m/acc/d/")),
              IsOkAndHolds(FileUriOf("m/acc/d/")));

  const struct {
    const char* uri;
    absl::StatusCode code;
    std::string message;
  } kRefused[] = {
      {"tarsier://pkg/files/m", absl::StatusCode::kInvalidArgument,
       "Path must have 4 or more components."},
      {"tarsier://other/files/m/acc/x", absl::StatusCode::kUnavailable,
       "Operation across authorities is not allowed."},
      {"tarsier://pkg/cache/m/acc/x", absl::StatusCode::kInvalidArgument,
       "Expected 'files' location, got cache"},
      {"tarsier://pkg/files/shared/acc/x", absl::StatusCode::kInvalidArgument,
       "Module name shared is reserved."},
      {"tarsier://pkg/files/m/common/x", absl::StatusCode::kInvalidArgument,
       "Account ID common is reserved."},
      {"file:/data/f/m/acc/x", absl::StatusCode::kInvalidArgument,
       "Scheme must be 'tarsier'"},
      {"other://pkg/files/m/acc/x", absl::StatusCode::kInvalidArgument,
       "Scheme must be 'tarsier'"},
  };
  for (const auto& c : kRefused) {
    EXPECT_THAT(backend_->RewriteUri(U(c.uri)), StatusIs(c.code, c.message))
        << c.uri;
  }
}

TEST_F(TarsierBackendTest, ReverseRewriteUri) {
  EXPECT_THAT(backend_->ReverseRewriteUri(FileUriOf("m/acc/x")),
              IsOkAndHolds(U("tarsier://pkg/files/m/acc/x")));
  EXPECT_THAT(backend_->ReverseRewriteUri(FileUriOf("m/acc")),
              StatusIs(absl::StatusCode::kInvalidArgument,
                       "Missing module, account, or directory."));
  EXPECT_THAT(backend_->ReverseRewriteUri(
                  FileUri::FromPosixPath(PathOf("fx/m/acc/x")).value()),
              StatusIs(absl::StatusCode::kInvalidArgument,
                       "Path must begin with internal files path."));
  EXPECT_THAT(backend_->ReverseRewriteUri(FileUri::FromPosixPath(base_).value()),
              StatusIs(absl::StatusCode::kInvalidArgument,
                       "Path must begin with internal files path."));
  EXPECT_THAT(backend_->ReverseRewriteUri(FileUriOf("shared/acc/x")),
              StatusIs(absl::StatusCode::kInvalidArgument,
                       "Module name shared is reserved."));
  // A path that climbs back out is not mapped onto a "tarsier" URI.
  EXPECT_THAT(backend_->ReverseRewriteUri(FileUriOf("m/acc/../../../x/y/z")),
              StatusIs(absl::StatusCode::kInvalidArgument));
  EXPECT_THAT(backend_->ReverseRewriteUri(U("fd:3")),
              StatusIs(absl::StatusCode::kInvalidArgument));
}

TEST_F(TarsierBackendTest, WritesCreateParentsAndEverythingMapsBack) {
  const Uri file = U("tarsier://pkg/files/m/acc/d1/d2/f");
  absl::StatusOr<std::unique_ptr<OutputStream>> out =
      backend_->OpenForWrite(file);
  ASSERT_OK(out);
  ASSERT_OK((*out)->Append("hello"));
  ASSERT_OK((*out)->Close());
  EXPECT_TRUE(std::filesystem::is_directory(base_ + "/m/acc/d1/d2"));
  EXPECT_EQ(ReadFile("f/m/acc/d1/d2/f"), "hello");

  out = backend_->OpenForAppend(U("tarsier://pkg/files/m/acc/e/g"));
  ASSERT_OK(out);
  ASSERT_OK((*out)->Append("more"));
  ASSERT_OK((*out)->Close());
  EXPECT_EQ(ReadFile("f/m/acc/e/g"), "more");

  EXPECT_EQ(ReadAll(*backend_, file), "hello");
  EXPECT_THAT(backend_->GetFileSize(file), IsOkAndHolds(5));
  EXPECT_OK(backend_->IsDirectory(U("tarsier://pkg/files/m/acc/d1")));

  absl::StatusOr<std::vector<Uri>> children =
      backend_->GetChildren(U("tarsier://pkg/files/m/acc"));
  ASSERT_OK(children);
  EXPECT_THAT(Texts(*children),
              UnorderedElementsAre("tarsier://pkg/files/m/acc/d1",
                                   "tarsier://pkg/files/m/acc/e"));

  EXPECT_OK(backend_->CreateDirectory(U("tarsier://pkg/files/n/acc/new")));
  EXPECT_TRUE(std::filesystem::is_directory(base_ + "/n/acc/new"));
  EXPECT_THAT(backend_->CreateDirectory(U("tarsier://pkg/files/n/acc/new")),
              StatusIs(absl::StatusCode::kAlreadyExists));

  EXPECT_OK(backend_->RenameFile(file, U("tarsier://pkg/files/o/acc/r/f2")));
  EXPECT_EQ(ReadFile("f/o/acc/r/f2"), "hello");
  EXPECT_THAT(backend_->FileExists(file),
              StatusIs(absl::StatusCode::kNotFound));
}

TEST_F(TarsierBackendTest, OtherPackagesAreReadOnlyThroughTheRemoteBackEnd) {
  const Uri remote = U("tarsier://other/files/m/acc/x");
  EXPECT_THAT(backend_->OpenForRead(remote),
              StatusIs(absl::StatusCode::kUnavailable,
                       "Operation across authorities is not allowed."));

  auto memory = std::make_unique<MemoryBackend>();
  memory->AddFile("/files/m/acc/x", "theirs");
  TarsierBackend with_remote("pkg", base_, std::move(memory));
  EXPECT_EQ(ReadAll(with_remote, remote), "theirs");
  EXPECT_THAT(with_remote.FileExists(remote),
              StatusIs(absl::StatusCode::kUnavailable));
  EXPECT_THAT(with_remote.OpenForWrite(remote),
              StatusIs(absl::StatusCode::kUnavailable));
  // The own package is still served from disk.
  std::filesystem::create_directories(base_ + "/m/acc");
  WriteFile("f/m/acc/y", "mine");
  EXPECT_EQ(ReadAll(with_remote, U("tarsier://pkg/files/m/acc/y")), "mine");
}

TEST_F(TarsierBackendTest, SegmentsThatLeaveTheBaseDirectoryAreRefused) {
  ASSERT_EQ(mkdir(PathOf("x").c_str(), 0755), 0);
  const std::set<std::string> before = Tree();
  const char* const kUris[] = {
      "tarsier://pkg/files/m/acc/../../x",
      "tarsier://pkg/files/../acc/x",
      "tarsier://pkg/files/m/../x",
      "tarsier://pkg/files/./acc/x",
      "tarsier://pkg/files/m/acc/./x",
      "tarsier://pkg/files/m/acc/a%2Fb",
      "tarsier://pkg/files/..%2F..%2Fx/acc/y",
      "tarsier://pkg/files/m/acc/a%00b",
  };
  for (const char* text : kUris) {
    const Uri uri = U(text);
    EXPECT_THAT(backend_->RewriteUri(uri),
                StatusIs(absl::StatusCode::kInvalidArgument))
        << text;
    EXPECT_THAT(backend_->OpenForWrite(uri),
                StatusIs(absl::StatusCode::kInvalidArgument))
        << text;
    EXPECT_THAT(backend_->CreateDirectory(uri),
                StatusIs(absl::StatusCode::kInvalidArgument))
        << text;
  }
  EXPECT_THAT(backend_->RewriteUri(U("tarsier://pkg/files/../acc/x")),
              StatusIs(absl::StatusCode::kInvalidArgument,
                       "Module name \"..\" is not a plain path segment."));
  EXPECT_THAT(
      backend_->RewriteUri(U("tarsier://pkg/files/m/acc/a%2Fb")),
      StatusIs(absl::StatusCode::kInvalidArgument,
               "Relative path segment \"a/b\" is not a plain path segment."));
  EXPECT_EQ(Tree(), before);
}

TEST(TarsierUriBuilderTest, BuildsAndChecks) {
  EXPECT_THAT(TarsierUriBuilder("pkg", "/data/f").Build(),
              IsOkAndHolds(U("tarsier://pkg/files/common/shared")));
  EXPECT_THAT(TarsierUriBuilder("pkg", "/data/f")
                  .SetModule("m")
                  .SetAccount("acc")
                  .AddRelativePathSegment("a b")
                  .AddRelativePathSegments({"c", "d"})
                  .RemoveLastRelativePathSegment()
                  .WithTransform("gz")
                  .WithTransform("crc")
                  .Build(),
              IsOkAndHolds(U("tarsier://pkg/files/m/acc/a%20b/c"
                             "#transform=gz+crc")));
  EXPECT_THAT(TarsierUriBuilder("pkg", "/data/f/")
                  .FromPosixPath("/data/f/m/acc/x/y")
                  .Build(),
              IsOkAndHolds(U("tarsier://pkg/files/m/acc/x/y")));
  EXPECT_THAT(TarsierUriBuilder("pkg", "/data/f")
                  .FromUri(U("tarsier://other/files/m/acc/x"))
                  .Build(),
              IsOkAndHolds(U("tarsier://other/files/m/acc/x")));

  const struct {
    TarsierUriBuilder builder;
    const char* message;
  } kRefused[] = {
      {TarsierUriBuilder("p", "/b").FromUri(U("file:/b/m/acc/x")),
       "Scheme must be tarsier."},
      {TarsierUriBuilder("p", "/b").FromUri(U("tarsier://p/files/m")),
       "Path must have 4 or more components."},
      // An error sticks through later edits.
      {TarsierUriBuilder("p", "/b").FromPosixPath("/c/m/acc/x").SetModule("m"),
       "Path must begin with internal files path."},
      {TarsierUriBuilder("p", "/b").FromPosixPath("/b/m/acc"),
       "Missing module, account, or directory."},
      {TarsierUriBuilder("p", "/b").SetLocation("cache"),
       "Expected 'files' location, got cache"},
      {TarsierUriBuilder("p", "/b").SetModule("virtual"),
       "Module name virtual is reserved."},
      {TarsierUriBuilder("p", "/b").SetAccount("default"),
       "Account ID default is reserved."},
      {TarsierUriBuilder("p", "/b").SetModule("m").SetAccount(".."),
       "Account ID \"..\" is not a plain path segment."},
      {TarsierUriBuilder("p", "/b").AddRelativePathSegment(
           absl::string_view("a\0b", 3)),
       "Relative path segment \"a\\000b\" is not a plain path segment."},
  };
  for (const auto& c : kRefused) {
    EXPECT_THAT(c.builder.Build(),
                StatusIs(absl::StatusCode::kInvalidArgument, c.message));
  }

  // A later successful FromUri clears an earlier error.
  EXPECT_THAT(TarsierUriBuilder("p", "/b")
                  .FromPosixPath("/c")
                  .FromUri(U("tarsier://p/files/m/acc"))
                  .Build(),
              IsOkAndHolds(U("tarsier://p/files/m/acc")));
  // Empty segments are kept where they stand.
  absl::StatusOr<Uri> empty = TarsierUriBuilder("p", "/b")
                                  .SetModule("")
                                  .SetAccount("shared")
                                  .AddRelativePathSegments({"", "x", ""})
                                  .Build();
  ASSERT_OK(empty);
  EXPECT_THAT(empty->path_segments(),
              ElementsAre("files", "", "shared", "", "x", ""));
}

TEST(TarsierUriAdapterTest, ToPosixPath) {
  const TarsierUriAdapter adapter("pkg", "/data/f/");
  EXPECT_THAT(adapter.ToPosixPath(U("tarsier://pkg/files/m/acc/a%20b/c")),
              IsOkAndHolds("/data/f/m/acc/a b/c"));
  EXPECT_THAT(adapter.ToPosixPath(U("tarsier:/files/m/acc")),
              IsOkAndHolds("/data/f/m/acc"));
  EXPECT_THAT(adapter.ToPosixPath(U("tarsier://other/files/m/acc/x")),
              StatusIs(absl::StatusCode::kInvalidArgument,
                       "Wrong package. Expected pkg got other"));
  EXPECT_THAT(adapter.ToPosixPath(U("tarsier://pkg/files/m/acc/..")),
              StatusIs(absl::StatusCode::kInvalidArgument,
                       "Relative path segment \"..\" is not a plain path "
                       "segment."));
  EXPECT_THAT(adapter.ToPosixPath(U("tarsier://pkg/files/reserved/acc")),
              StatusIs(absl::StatusCode::kInvalidArgument,
                       "Module name reserved is reserved."));
}

}  // namespace
}  // namespace backends
}  // namespace stashbox
