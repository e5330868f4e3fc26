#include "stashbox/file/backends/posix_backend.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "absl/strings/str_cat.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "search/common/quillon_uri/uri_builder.h"
#include "stashbox/file/file_storage.h"
#include "stashbox/file/test_backend.h"
#include "util/task/status_matchers.h"

namespace stashbox {
namespace backends {
namespace {

using ::search_common::quillon_uri::UriBuilder;
using ::stashbox::testing::CountOpenDescriptors;
using ::stashbox::testing::TempDirTest;
using ::stashbox::testing::Texts;
using ::stashbox::testing::U;
using ::testing::IsEmpty;
using ::testing::UnorderedElementsAre;
using ::util::testing::IsOkAndHolds;
using ::util::testing::StatusIs;

class PosixBackendTest : public TempDirTest {
 protected:
  Uri UriOf(absl::string_view name) const {
    return U(absl::StrCat("file:", PathOf(name)));
  }

  PosixBackend backend_;
};

TEST(PosixBackendNameTest, TranslateName) {
  struct Case {
    const char* uri;
    const char* path;
  };
  for (const Case& c : std::initializer_list<Case>{
           {"file:///a/./b/../c", "/a/c"},
           {"file://otherhost/a", "/a"},
           {"file:///a%20b", "/a b"},
           {"file:///a%2Fb", "/a/b"},
           {"file:/a/b/?q=1#transform=x", "/a/b"},
           {"file:", "/"},
       }) {
    EXPECT_EQ(PosixBackend::TranslateName(U(c.uri)), c.path) << c.uri;
  }
  EXPECT_STREQ(PosixBackend::kDefaultName, "file");
}

TEST_F(PosixBackendTest, WriteAppendAndStreamRead) {
  ASSERT_OK_AND_ASSIGN(std::unique_ptr<OutputStream> out,
                       backend_.OpenForWrite(UriOf("f")));
  EXPECT_OK(out->Append("0123"));
  EXPECT_OK(out->Sync());
  EXPECT_OK(out->Append("45"));
  EXPECT_OK(out->Close());
  ASSERT_OK_AND_ASSIGN(out, backend_.OpenForAppend(UriOf("f")));
  EXPECT_OK(out->Append("6789"));
  out.reset();  // destruction closes

  ASSERT_OK_AND_ASSIGN(std::unique_ptr<InputStream> in,
                       backend_.OpenForRead(UriOf("f")));
  char scratch[16];
  absl::string_view result = "unset";
  EXPECT_OK(in->Read(0, &result, scratch));
  EXPECT_EQ(result.size(), 0u);
  EXPECT_EQ(result.data(), scratch);
  EXPECT_OK(in->Read(6, &result, scratch));
  EXPECT_EQ(result, "012345");
  EXPECT_OK(in->Backup(2));
  EXPECT_THAT(in->Read(10, &result, scratch),
              StatusIs(absl::StatusCode::kOutOfRange,
                       "Read fewer bytes than requested"));
  EXPECT_EQ(result, "456789");
  EXPECT_THAT(in->Read(1, &result, scratch),
              StatusIs(absl::StatusCode::kOutOfRange));
  EXPECT_EQ(result, "");
}

TEST_F(PosixBackendTest, BackupBeyondTheStart) {
  WriteFile("f", "abcdefgh");
  ASSERT_OK_AND_ASSIGN(std::unique_ptr<InputStream> in,
                       backend_.OpenForRead(UriOf("f")));
  char scratch[8];
  absl::string_view result;
  ASSERT_OK(in->Read(4, &result, scratch));
  EXPECT_THAT(in->Backup(10),
              StatusIs(absl::StatusCode::kInvalidArgument,
                       "Attemped to back up 10 bytes after reading only 4 "
                       "bytes"));
  // The stream is back at the start.
  ASSERT_OK(in->Read(2, &result, scratch));
  EXPECT_EQ(result, "ab");
}

TEST_F(PosixBackendTest, ReadErrorIsNotEndOfData) {
  ASSERT_OK(backend_.CreateDirectory(UriOf("d")));
  ASSERT_OK_AND_ASSIGN(std::unique_ptr<InputStream> in,
                       backend_.OpenForRead(UriOf("d")));
  char scratch[8];
  absl::string_view result;
  EXPECT_THAT(in->Read(8, &result, scratch),
              StatusIs(absl::StatusCode::kFailedPrecondition,
                       "Failed read: Is a directory"));
}

TEST_F(PosixBackendTest, RandomRead) {
  WriteFile("f", "abcdefgh");
  ASSERT_OK_AND_ASSIGN(std::unique_ptr<RandomAccessFile> file,
                       backend_.OpenForRandomRead(UriOf("f")));
  EXPECT_THAT(file->size(), IsOkAndHolds(8u));
  char scratch[16];
  absl::string_view result;
  EXPECT_OK(file->Read(2, 3, &result, scratch));
  EXPECT_EQ(result, "cde");
  EXPECT_THAT(file->Read(6, 4, &result, scratch),
              StatusIs(absl::StatusCode::kOutOfRange));
  EXPECT_EQ(result, "gh");
  EXPECT_THAT(file->Read(8, 1, &result, scratch),
              StatusIs(absl::StatusCode::kOutOfRange,
                       "Read fewer bytes than requested"));
  EXPECT_EQ(result, "");
  EXPECT_THAT(file->Read(100, 1, &result, scratch),
              StatusIs(absl::StatusCode::kOutOfRange));
  // The size is fixed when the file is opened.
  WriteFile("f", "ab");
  EXPECT_THAT(file->size(), IsOkAndHolds(8u));
}

TEST_F(PosixBackendTest, MissingFiles) {
  const std::string path = PathOf("missing");
  const Uri uri = UriOf("missing");
  EXPECT_THAT(backend_.OpenForRead(uri),
              StatusIs(absl::StatusCode::kNotFound,
                       path + ": No such file or directory"));
  EXPECT_THAT(backend_.OpenForRandomRead(uri),
              StatusIs(absl::StatusCode::kNotFound,
                       path + ": No such file or directory"));
  EXPECT_THAT(backend_.OpenForReadOnlyMemoryMap(uri),
              StatusIs(absl::StatusCode::kNotFound,
                       "file:" + path + ": No such file or directory"));
  EXPECT_THAT(
      backend_.FileExists(uri),
      StatusIs(absl::StatusCode::kNotFound, "file:" + path + " not found"));
  EXPECT_THAT(backend_.Stat(uri),
              StatusIs(absl::StatusCode::kNotFound,
                       "file:" + path + ": No such file or directory"));
  EXPECT_THAT(backend_.GetFileSize(uri), StatusIs(absl::StatusCode::kNotFound));
  EXPECT_THAT(backend_.DeleteFile(uri), StatusIs(absl::StatusCode::kNotFound));
  EXPECT_THAT(backend_.GetChildren(uri), StatusIs(absl::StatusCode::kNotFound));
  EXPECT_THAT(backend_.OpenForWrite(UriOf("missing/f")),
              StatusIs(absl::StatusCode::kNotFound,
                       "file:" + path + "/f: No such file or directory"));
  EXPECT_THAT(backend_.RenameFile(uri, UriOf("other")),
              StatusIs(absl::StatusCode::kNotFound,
                       "file:" + path + ": No such file or directory"));
}

TEST_F(PosixBackendTest, MemoryMap) {
  WriteFile("model.bin", std::string("model\0bytes", 11));
  ASSERT_OK_AND_ASSIGN(std::unique_ptr<ReadOnlyMemoryRegion> region,
                       backend_.OpenForReadOnlyMemoryMap(UriOf("model.bin")));
  ASSERT_EQ(region->length(), 11u);
  EXPECT_EQ(absl::string_view(static_cast<const char*>(region->data()),
                              region->length()),
            absl::string_view("model\0bytes", 11));
  // The mapping does not keep a descriptor open.
  const int open_before = CountOpenDescriptors();
  ASSERT_OK_AND_ASSIGN(auto second,
                       backend_.OpenForReadOnlyMemoryMap(UriOf("model.bin")));
  EXPECT_EQ(CountOpenDescriptors(), open_before);

  // An empty file maps to an empty region, with nothing to unmap.
  WriteFile("empty", "");
  ASSERT_OK_AND_ASSIGN(auto empty,
                       backend_.OpenForReadOnlyMemoryMap(UriOf("empty")));
  EXPECT_EQ(empty->length(), 0u);
  // A directory is no empty file.
  EXPECT_THAT(backend_.OpenForReadOnlyMemoryMap(UriOf("")),
              StatusIs(absl::StatusCode::kNotFound,
                       "file:" + dir_ + "/: No such device"));
}

TEST_F(PosixBackendTest, Directories) {
  const Uri x = UriOf("x");
  EXPECT_OK(backend_.CreateDirectory(x));
  EXPECT_THAT(backend_.CreateDirectory(x),
              StatusIs(absl::StatusCode::kAlreadyExists,
                       absl::StrCat("file:", PathOf("x"), " ", PathOf("x"),
                                    ": File exists")));
  EXPECT_OK(backend_.IsDirectory(x));
  WriteFile("x/a", "1");
  WriteFile("x/b", "22");
  EXPECT_THAT(backend_.DeleteDirectory(x),
              StatusIs(absl::StatusCode::kFailedPrecondition));
  EXPECT_THAT(
      backend_.IsDirectory(UriOf("x/a")),
      StatusIs(absl::StatusCode::kFailedPrecondition, "Not a directory"));

  // A trailing slash of the directory URI is replaced by the name.
  ASSERT_OK_AND_ASSIGN(std::vector<Uri> children,
                       backend_.GetChildren(UriOf("x/")));
  const std::string prefix = "file:" + PathOf("x");
  EXPECT_THAT(Texts(children),
              UnorderedElementsAre(prefix + "/a", prefix + "/b"));

  ASSERT_OK_AND_ASSIGN(std::vector<Uri> matches,
                       backend_.GetMatchingPaths(U("file:" + dir_), "/x/?"));
  EXPECT_THAT(Texts(matches),
              UnorderedElementsAre(prefix + "/a", prefix + "/b"));

  EXPECT_THAT(backend_.GetFileSize(UriOf("x/b")), IsOkAndHolds(2u));
  EXPECT_OK(backend_.RenameFile(UriOf("x/b"), UriOf("x/c")));
  EXPECT_THAT(backend_.FileExists(UriOf("x/b")),
              StatusIs(absl::StatusCode::kNotFound));
  EXPECT_OK(backend_.DeleteFile(UriOf("x/a")));
  EXPECT_OK(backend_.DeleteFile(UriOf("x/c")));
  EXPECT_OK(backend_.DeleteDirectory(x));
  EXPECT_THAT(backend_.FileExists(x), StatusIs(absl::StatusCode::kNotFound));

  EXPECT_OK(backend_.RecursivelyCreateDirectory(UriOf("p/q/r")));
  EXPECT_OK(backend_.IsDirectory(UriOf("p/q/r")));
  EXPECT_OK(backend_.RecursivelyCreateDirectory(UriOf("p/q")));
}

TEST_F(PosixBackendTest, Stat) {
  WriteFile("f", "12345");
  const struct timespec times[2] = {{1, 500000000}, {1, 500000000}};
  ASSERT_EQ(utimensat(AT_FDCWD, PathOf("f").c_str(), times, 0), 0);
  ASSERT_OK_AND_ASSIGN(FileStatistics stats, backend_.Stat(UriOf("f")));
  EXPECT_EQ(stats.size, 5u);
  EXPECT_EQ(stats.mtime_nanos, 1000000000);
  EXPECT_FALSE(stats.is_directory);
  ASSERT_OK_AND_ASSIGN(stats, backend_.Stat(UriOf("")));
  EXPECT_TRUE(stats.is_directory);
}

TEST_F(PosixBackendTest, DeleteRecursivelyLeavesLinkedDirectoryIntact) {
  WriteFile("outside_file", "keep");
  ASSERT_OK(backend_.CreateDirectory(UriOf("outside")));
  WriteFile("outside/precious", "keep");
  ASSERT_OK(backend_.RecursivelyCreateDirectory(UriOf("tree/sub")));
  WriteFile("tree/a", "a");
  WriteFile("tree/sub/b", "b");
  ASSERT_EQ(symlink(PathOf("outside").c_str(), PathOf("tree/link").c_str()), 0);
  ASSERT_EQ(symlink(PathOf("outside_file").c_str(),
                    PathOf("tree/sub/file_link").c_str()),
            0);
  ASSERT_EQ(symlink(PathOf("nowhere").c_str(), PathOf("tree/dangling").c_str()),
            0);

  int64_t files = -1, dirs = -1;
  EXPECT_OK(backend_.DeleteRecursively(UriOf("tree"), &files, &dirs));
  EXPECT_EQ(files, 0);
  EXPECT_EQ(dirs, 0);
  EXPECT_THAT(backend_.FileExists(UriOf("tree")),
              StatusIs(absl::StatusCode::kNotFound));
  EXPECT_OK(backend_.FileExists(UriOf("outside/precious")));
  EXPECT_OK(backend_.FileExists(UriOf("outside_file")));

  // A link given as the root is removed itself.
  ASSERT_EQ(symlink(PathOf("outside").c_str(), PathOf("root_link").c_str()), 0);
  EXPECT_OK(backend_.DeleteRecursively(UriOf("root_link"), &files, &dirs));
  struct stat st;
  EXPECT_NE(lstat(PathOf("root_link").c_str(), &st), 0);
  EXPECT_OK(backend_.FileExists(UriOf("outside/precious")));
}

TEST_F(PosixBackendTest, OutputStreamErrors) {
  const Uri full = U("file:/dev/full");
  ASSERT_OK_AND_ASSIGN(std::unique_ptr<OutputStream> out,
                       backend_.OpenForWrite(full));
  EXPECT_OK(out->Append("buffered"));
  EXPECT_THAT(out->Sync(), StatusIs(absl::StatusCode::kResourceExhausted,
                                    "file:/dev/full: No space left on device"));

  // Close releases the handle even when its flush fails.
  out.reset();
  const int open_before = CountOpenDescriptors();
  ASSERT_OK_AND_ASSIGN(out, backend_.OpenForWrite(full));
  EXPECT_EQ(CountOpenDescriptors(), open_before + 1);
  EXPECT_OK(out->Append("buffered"));
  EXPECT_THAT(out->Close(), StatusIs(absl::StatusCode::kResourceExhausted));
  EXPECT_EQ(CountOpenDescriptors(), open_before);
  EXPECT_THAT(out->Close(), StatusIs(absl::StatusCode::kFailedPrecondition,
                                     "file:/dev/full: stream already closed"));
  EXPECT_THAT(out->Append("x"),
              StatusIs(absl::StatusCode::kFailedPrecondition));
}

// Runs `check` in a child process. As root, which passes every permission
// check, the child first becomes the user and group 65534 ("nobody").
// `check` returns what went wrong, or nothing.
void RunUnprivileged(const std::function<std::string()>& check) {
  fflush(nullptr);
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) {
      _exit(77);
    }
    const std::string failure = check();
    if (!failure.empty()) fprintf(stderr, "%s\n", failure.c_str());
    _exit(failure.empty() ? 0 : 1);
  }
  int wait_status = 0;
  ASSERT_EQ(waitpid(pid, &wait_status, 0), pid);
  ASSERT_TRUE(WIFEXITED(wait_status));
  if (WEXITSTATUS(wait_status) == 77) {
    GTEST_SKIP() << "cannot drop root privileges to test permission errors";
  }
  EXPECT_EQ(WEXITSTATUS(wait_status), 0) << "see the child's message above";
}

std::string Expect(bool condition, const absl::Status& status,
                   absl::string_view what) {
  if (condition) return "";
  return absl::StrCat(what, ": got ", status.ToString());
}

TEST_F(PosixBackendTest, PermissionErrors) {
  ASSERT_EQ(chmod(dir_.c_str(), 0777), 0);
  RunUnprivileged([this] {
    PosixBackend backend;
    if (!backend.CreateDirectory(UriOf("locked")).ok() ||
        !backend.CreateDirectory(UriOf("tree")).ok() ||
        !backend.CreateDirectory(UriOf("tree/closed")).ok()) {
      return std::string("set-up failed");
    }
    WriteFile("locked/f", "x");
    WriteFile("tree/a.txt", "x");
    chmod(PathOf("locked").c_str(), 0600);
    chmod(PathOf("tree/closed").c_str(), 0);

    // The reason is never reported by an existence test.
    const Uri locked_file = UriOf("locked/f");
    absl::Status exists = backend.FileExists(locked_file);
    std::string failure =
        Expect(exists.code() == absl::StatusCode::kNotFound &&
                   exists.message() == locked_file.ToString() + " not found",
               exists, "FileExists in a directory without search permission");
    // A subdirectory that cannot be listed fails the whole search.
    absl::StatusOr<std::vector<Uri>> matches =
        backend.GetMatchingPaths(UriOf("tree"), "/*.txt");
    if (failure.empty()) {
      failure = Expect(
          matches.status().code() == absl::StatusCode::kPermissionDenied &&
              matches.status().message() ==
                  "file:" + PathOf("tree/closed") + ": Permission denied",
          matches.status(), "GetMatchingPaths over an unlistable directory");
    }
    absl::Status created = backend.CreateDirectory(UriOf("locked/sub"));
    if (failure.empty()) {
      failure = Expect(created.code() == absl::StatusCode::kPermissionDenied,
                       created, "CreateDirectory without write permission");
    }
    chmod(PathOf("locked").c_str(), 0700);
    chmod(PathOf("tree/closed").c_str(), 0700);
    return failure;
  });
}

TEST_F(PosixBackendTest, ThroughTheFileStorage) {
  std::unique_ptr<FileStorage> storage = FileStorage::Create();
  ASSERT_OK(storage->RegisterBackend(PosixBackend::kDefaultName,
                                     std::make_unique<PosixBackend>()));
  const Uri uri = UriOf("dir with space/model.bin");
  ASSERT_OK(storage->RecursivelyCreateDirectory(
      UriBuilder(uri).RemoveLastPathSegment().Build().value()));
  ASSERT_OK(WriteStringToFile(*storage, uri, "weights"));
  EXPECT_THAT(ReadFileToString(*storage, uri), IsOkAndHolds("weights"));
  ASSERT_OK_AND_ASSIGN(std::unique_ptr<ReadOnlyMemoryRegion> region,
                       storage->OpenForReadOnlyMemoryMap(uri));
  EXPECT_EQ(absl::string_view(static_cast<const char*>(region->data()),
                              region->length()),
            "weights");
  EXPECT_THAT(
      storage->OpenForReadOnlyMemoryMap(UriOf("missing")),
      StatusIs(absl::StatusCode::kNotFound,
               "file:" + PathOf("missing") + ": No such file or directory"));
  // Reading a directory whole is an error, not an empty file.
  EXPECT_THAT(ReadFileToString(*storage, UriOf("dir with space")),
              StatusIs(absl::StatusCode::kFailedPrecondition));
  EXPECT_THAT(ReadFileToString(*storage, UriOf("missing")),
              StatusIs(absl::StatusCode::kNotFound));
  ASSERT_OK_AND_ASSIGN(std::vector<Uri> children,
                       storage->GetChildren(UriOf("dir with space")));
  ASSERT_EQ(children.size(), 1u);
  EXPECT_EQ(children[0].Path(), uri.Path());
  EXPECT_EQ(children[0].ToString(),
            "file:" + PathOf("dir%20with%20space/model.bin"));
  EXPECT_THAT(storage->GetChildren(UriOf("dir with space/model.bin")),
              StatusIs(absl::StatusCode::kFailedPrecondition));
  EXPECT_THAT(storage->GetMatchingPaths(UriOf(""), "/nothing*"),
              IsOkAndHolds(IsEmpty()));
}

}  // namespace
}  // namespace backends
}  // namespace stashbox
