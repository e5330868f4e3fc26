#include "stashbox/file/backend.h"

#include <string>
#include <vector>

#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "stashbox/file/test_backend.h"
#include "util/task/status_matchers.h"

namespace stashbox {
namespace {

using ::stashbox::testing::MemoryBackend;
using ::stashbox::testing::Texts;
using ::stashbox::testing::U;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::util::testing::StatusIs;

class BackendDefaultsTest : public ::testing::Test {
 protected:
  BackendDefaultsTest() {
    backend_.AddDirectory("/d");
    backend_.AddFile("/d/a.txt", "a");
    backend_.AddFile("/d/b.bin", "b");
    backend_.AddDirectory("/d/sub");
    backend_.AddFile("/d/sub/c.txt", "c");
    backend_.AddDirectory("/d/sub/deeper");
    backend_.AddFile("/d/sub/deeper/e.txt", "e");
  }

  MemoryBackend backend_;
};

TEST_F(BackendDefaultsTest, IsDirectory) {
  EXPECT_OK(backend_.IsDirectory(U("file:/d")));
  EXPECT_THAT(
      backend_.IsDirectory(U("file:/d/a.txt")),
      StatusIs(absl::StatusCode::kFailedPrecondition, "Not a directory"));
  EXPECT_THAT(backend_.IsDirectory(U("file:/none")),
              StatusIs(absl::StatusCode::kNotFound, "file:/none not found"));
}

TEST_F(BackendDefaultsTest, FilesExist) {
  std::vector<absl::Status> status;
  EXPECT_TRUE(backend_.FilesExist({}, &status));
  EXPECT_THAT(status, IsEmpty());

  const std::vector<Uri> uris = {U("file:/d/a.txt"), U("file:/x"), U("file:/d"),
                                 U("file:/y")};
  EXPECT_FALSE(backend_.FilesExist(uris, &status));
  ASSERT_EQ(status.size(), 4u);
  EXPECT_OK(status[0]);
  EXPECT_THAT(status[1], StatusIs(absl::StatusCode::kNotFound));
  EXPECT_OK(status[2]);
  EXPECT_THAT(status[3], StatusIs(absl::StatusCode::kNotFound));

  EXPECT_TRUE(backend_.FilesExist({U("file:/d"), U("file:/d/b.bin")}, nullptr));
  EXPECT_FALSE(backend_.FilesExist(uris, nullptr));
}

TEST_F(BackendDefaultsTest, GetMatchingPathsMatchesRelativePaths) {
  // The star never crosses a slash, and the relative path keeps its
  // leading slash.
  ASSERT_OK_AND_ASSIGN(std::vector<Uri> top,
                       backend_.GetMatchingPaths(U("file:/d"), "/*.txt"));
  EXPECT_THAT(Texts(top), ElementsAre("file:/d/a.txt"));
  ASSERT_OK_AND_ASSIGN(std::vector<Uri> one_down,
                       backend_.GetMatchingPaths(U("file:/d"), "/*/*.txt"));
  EXPECT_THAT(Texts(one_down), ElementsAre("file:/d/sub/c.txt"));
  // Breadth-first order.
  ASSERT_OK_AND_ASSIGN(std::vector<Uri> all,
                       backend_.GetMatchingPaths(U("file:/d"), "/*"));
  EXPECT_THAT(Texts(all),
              ElementsAre("file:/d/a.txt", "file:/d/b.bin", "file:/d/sub"));
  ASSERT_OK_AND_ASSIGN(std::vector<Uri> names,
                       backend_.GetMatchingPaths(U("file:/d"), "*.txt"));
  EXPECT_THAT(names, IsEmpty());
}

TEST_F(BackendDefaultsTest, GetMatchingPathsReturnsListingError) {
  backend_.FailOn("/d/sub", absl::PermissionDeniedError("file:/d/sub: no"));
  EXPECT_THAT(backend_.GetMatchingPaths(U("file:/d"), "/*.txt"),
              StatusIs(absl::StatusCode::kPermissionDenied, "file:/d/sub: no"));
}

TEST_F(BackendDefaultsTest, DeleteRecursivelyDeletesDeepestFirst) {
  int64_t files = -1, dirs = -1;
  EXPECT_OK(backend_.DeleteRecursively(U("file:/d"), &files, &dirs));
  EXPECT_EQ(files, 0);
  EXPECT_EQ(dirs, 0);
  EXPECT_THAT(backend_.deleted_dirs(),
              ElementsAre("/d/sub/deeper", "/d/sub", "/d"));
  EXPECT_EQ(backend_.entries().size(), 1u);  // only "/"
}

TEST_F(BackendDefaultsTest, DeleteRecursivelyOfFileAndMissingUri) {
  int64_t files = -1, dirs = -1;
  EXPECT_OK(backend_.DeleteRecursively(U("file:/d/a.txt"), &files, &dirs));
  EXPECT_EQ(files, 0);
  EXPECT_EQ(dirs, 0);
  EXPECT_EQ(backend_.entries().count("/d/a.txt"), 0u);
  EXPECT_THAT(backend_.deleted_dirs(), IsEmpty());

  EXPECT_THAT(backend_.DeleteRecursively(U("file:/none"), &files, &dirs),
              StatusIs(absl::StatusCode::kNotFound));
  EXPECT_EQ(files, 0);
  EXPECT_EQ(dirs, 1);
}

TEST_F(BackendDefaultsTest, DeleteRecursivelyCountsWhatStays) {
  backend_.FailOn("/d/sub/c.txt", absl::PermissionDeniedError("c"));
  int64_t files = 0, dirs = 0;
  EXPECT_THAT(backend_.DeleteRecursively(U("file:/d"), &files, &dirs),
              StatusIs(absl::StatusCode::kPermissionDenied, "c"));
  EXPECT_EQ(files, 1);
  // /d/sub still holds the file, so neither it nor /d can go.
  EXPECT_EQ(dirs, 2);
  EXPECT_EQ(backend_.entries().count("/d/sub/c.txt"), 1u);
  EXPECT_EQ(backend_.entries().count("/d/sub/deeper"), 0u);
}

TEST_F(BackendDefaultsTest, DeleteRecursivelyNeedsCounters) {
  int64_t count = 0;
  EXPECT_DEATH(
      backend_.DeleteRecursively(U("file:/d"), nullptr, &count).IgnoreError(),
      "undeleted_files != nullptr");
  EXPECT_DEATH(
      backend_.DeleteRecursively(U("file:/d"), &count, nullptr).IgnoreError(),
      "undeleted_dirs != nullptr");
}

TEST_F(BackendDefaultsTest, RecursivelyCreateDirectory) {
  EXPECT_OK(backend_.RecursivelyCreateDirectory(U("file:/d/x/y/z")));
  EXPECT_OK(backend_.IsDirectory(U("file:/d/x")));
  EXPECT_OK(backend_.IsDirectory(U("file:/d/x/y/z")));

  const size_t before = backend_.entries().size();
  EXPECT_OK(backend_.RecursivelyCreateDirectory(U("file:/d/sub")));
  EXPECT_OK(backend_.RecursivelyCreateDirectory(U("file:")));
  EXPECT_OK(backend_.RecursivelyCreateDirectory(U("file:/top/")));
  EXPECT_EQ(backend_.entries().size(), before + 1);
  EXPECT_OK(backend_.IsDirectory(U("file:/top")));
}

// A back end where every existence test but the root's fails for another
// reason, and where directories appear between the test and the creation.
class RacyBackend : public MemoryBackend {
 public:
  absl::Status FileExists(const Uri& uri) const override {
    if (fail_exists_ && PathOf(uri) != "/") {
      return absl::UnavailableError("busy");
    }
    return MemoryBackend::FileExists(uri);
  }
  absl::Status CreateDirectory(const Uri& uri) const override {
    return absl::AlreadyExistsError(PathOf(uri));
  }
  bool fail_exists_ = false;
};

TEST(BackendDefaultsRaceTest, RecursivelyCreateDirectoryToleratesRaces) {
  RacyBackend backend;
  EXPECT_OK(backend.RecursivelyCreateDirectory(U("file:/a/b")));
  backend.fail_exists_ = true;
  EXPECT_THAT(backend.RecursivelyCreateDirectory(U("file:/a/b")),
              StatusIs(absl::StatusCode::kUnavailable, "busy"));
}

}  // namespace
}  // namespace stashbox
