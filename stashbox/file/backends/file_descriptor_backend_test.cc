#include "stashbox/file/backends/file_descriptor_backend.h"

#include <fcntl.h>
#include <unistd.h>

#include <memory>
#include <string>

#include "absl/strings/str_cat.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "stashbox/file/test_backend.h"
#include "util/task/status_matchers.h"

namespace stashbox {
namespace backends {
namespace {

using ::stashbox::testing::CountOpenDescriptors;
using ::stashbox::testing::TempDirTest;
using ::stashbox::testing::U;
using ::util::testing::IsOkAndHolds;
using ::util::testing::StatusIs;

Uri FdUri(int fd) { return U(absl::StrCat("fd:", fd)); }

bool IsOpen(int fd) { return fcntl(fd, F_GETFD) != -1; }

class FileDescriptorBackendTest : public TempDirTest {
 protected:
  void TearDown() override {
    for (int fd : fds_) close(fd);
    TempDirTest::TearDown();
  }

  // Writes the file and opens it with `flags`; closed at tear-down.
  int OpenFile(absl::string_view name, absl::string_view data, int flags) {
    WriteFile(name, data);
    const int fd = open(PathOf(name).c_str(), flags);
    EXPECT_GE(fd, 0);
    fds_.push_back(fd);
    return fd;
  }

  FileDescriptorBackend backend_;
  std::vector<int> fds_;
};

TEST_F(FileDescriptorBackendTest, ReadsFromTheCurrentPosition) {
  const int fd = OpenFile("f", "0123456789", O_RDONLY);
  char head[3];
  ASSERT_EQ(read(fd, head, 3), 3);
  {
    ASSERT_OK_AND_ASSIGN(std::unique_ptr<InputStream> stream,
                         backend_.OpenForRead(FdUri(fd)));
    char scratch[4];
    absl::string_view result;
    ASSERT_OK(stream->Read(4, &result, scratch));
    EXPECT_EQ(result, "3456");
  }
  // The stream's duplicate is gone, the caller's descriptor is not, and it
  // shares the position the (buffered) stream moved.
  EXPECT_TRUE(IsOpen(fd));
  EXPECT_GE(lseek(fd, 0, SEEK_CUR), 7);
}

TEST_F(FileDescriptorBackendTest, RandomReadKeepsThePosition) {
  const int fd = OpenFile("f", "0123456789", O_RDONLY);
  ASSERT_EQ(lseek(fd, 2, SEEK_SET), 2);
  ASSERT_OK_AND_ASSIGN(std::unique_ptr<RandomAccessFile> file,
                       backend_.OpenForRandomRead(FdUri(fd)));
  EXPECT_THAT(file->size(), IsOkAndHolds(10u));
  char scratch[3];
  absl::string_view result;
  ASSERT_OK(file->Read(6, 3, &result, scratch));
  EXPECT_EQ(result, "678");
  EXPECT_EQ(lseek(fd, 0, SEEK_CUR), 2);
}

TEST_F(FileDescriptorBackendTest, WriteAndAppend) {
  const int fd = OpenFile("f", "abcdef", O_RDWR);
  ASSERT_EQ(lseek(fd, 2, SEEK_SET), 2);
  {
    // Writing starts at the position and truncates nothing.
    ASSERT_OK_AND_ASSIGN(std::unique_ptr<OutputStream> out,
                         backend_.OpenForWrite(FdUri(fd)));
    ASSERT_OK(out->Append("XY"));
    ASSERT_OK(out->Close());
  }
  EXPECT_EQ(ReadFile("f"), "abXYef");
  EXPECT_EQ(lseek(fd, 0, SEEK_CUR), 4);

  const int append_fd = OpenFile("g", "abc", O_WRONLY | O_APPEND);
  ASSERT_OK_AND_ASSIGN(std::unique_ptr<OutputStream> out,
                       backend_.OpenForAppend(FdUri(append_fd)));
  ASSERT_OK(out->Append("de"));
  ASSERT_OK(out->Close());
  EXPECT_EQ(ReadFile("g"), "abcde");
  EXPECT_TRUE(IsOpen(append_fd));
}

TEST_F(FileDescriptorBackendTest, MemoryMapCoversTheWholeFile) {
  const int fd = OpenFile("f", "0123456789", O_RDONLY);
  char head[5];
  ASSERT_EQ(read(fd, head, 5), 5);
  ASSERT_OK_AND_ASSIGN(std::unique_ptr<ReadOnlyMemoryRegion> region,
                       backend_.OpenForReadOnlyMemoryMap(FdUri(fd)));
  EXPECT_EQ(absl::string_view(static_cast<const char*>(region->data()),
                              region->length()),
            "0123456789");
  region.reset();
  EXPECT_TRUE(IsOpen(fd));

  const int empty = OpenFile("empty", "", O_RDONLY);
  ASSERT_OK_AND_ASSIGN(region, backend_.OpenForReadOnlyMemoryMap(FdUri(empty)));
  EXPECT_EQ(region->length(), 0u);
}

TEST_F(FileDescriptorBackendTest, Statistics) {
  const int fd = OpenFile("f", "0123456789", O_RDONLY);
  ASSERT_OK_AND_ASSIGN(FileStatistics stats, backend_.Stat(FdUri(fd)));
  EXPECT_EQ(stats.size, 10u);
  EXPECT_FALSE(stats.is_directory);
  EXPECT_EQ(stats.mtime_nanos % 1000000000, 0);
  EXPECT_GT(stats.mtime_nanos, 0);
  EXPECT_THAT(backend_.GetFileSize(FdUri(fd)), IsOkAndHolds(10u));

  const int dir_fd = open(dir_.c_str(), O_RDONLY | O_DIRECTORY);
  ASSERT_GE(dir_fd, 0);
  fds_.push_back(dir_fd);
  ASSERT_OK_AND_ASSIGN(stats, backend_.Stat(FdUri(dir_fd)));
  EXPECT_TRUE(stats.is_directory);
}

TEST_F(FileDescriptorBackendTest, BadUris) {
  for (const char* text : {"fd:abc", "fd:3x", "fd:2147483648", "fd:/3"}) {
    EXPECT_THAT(backend_.OpenForRead(U(text)),
                StatusIs(absl::StatusCode::kInvalidArgument, "Bad fd URI"))
        << text;
    EXPECT_THAT(backend_.Stat(U(text)),
                StatusIs(absl::StatusCode::kInvalidArgument, "Bad fd URI"))
        << text;
  }
  EXPECT_THAT(backend_.OpenForReadOnlyMemoryMap(U("file:/x")),
              StatusIs(absl::StatusCode::kInvalidArgument, "Expected fd URI"));
  EXPECT_THAT(backend_.GetFileSize(U("FD:3")),
              StatusIs(absl::StatusCode::kInvalidArgument, "Expected fd URI"));
}

TEST_F(FileDescriptorBackendTest, SystemCallFailures) {
  const int closed = dup(0);
  ASSERT_GE(closed, 0);
  close(closed);
  const int open_before = CountOpenDescriptors();
  EXPECT_THAT(backend_.OpenForRead(FdUri(closed)),
              StatusIs(absl::StatusCode::kFailedPrecondition,
                       "Failed to dup: Bad file descriptor"));
  EXPECT_THAT(backend_.OpenForRandomRead(FdUri(closed)),
              StatusIs(absl::StatusCode::kFailedPrecondition,
                       "Failed to dup: Bad file descriptor"));
  EXPECT_THAT(backend_.Stat(FdUri(closed)),
              StatusIs(absl::StatusCode::kFailedPrecondition,
                       "Failed to fstat: Bad file descriptor"));
  EXPECT_THAT(backend_.OpenForReadOnlyMemoryMap(FdUri(closed)),
              StatusIs(absl::StatusCode::kFailedPrecondition,
                       "Failed to fstat: Bad file descriptor"));

  // The refused duplicate is closed again.
  const int read_only = OpenFile("f", "x", O_RDONLY);
  const int open_with_file = CountOpenDescriptors();
  EXPECT_EQ(open_with_file, open_before + 1);
  EXPECT_THAT(backend_.OpenForWrite(FdUri(read_only)),
              StatusIs(absl::StatusCode::kInvalidArgument,
                       "Failed to fdopen: Invalid argument"));
  EXPECT_EQ(CountOpenDescriptors(), open_with_file);

  // A pipe is no empty file: the system refuses to map it.
  int pipe_fds[2];
  ASSERT_EQ(pipe(pipe_fds), 0);
  fds_.push_back(pipe_fds[0]);
  fds_.push_back(pipe_fds[1]);
  EXPECT_THAT(backend_.OpenForReadOnlyMemoryMap(FdUri(pipe_fds[0])),
              StatusIs(absl::StatusCode::kInvalidArgument,
                       "Failed to mmap: Invalid argument"));
}

TEST_F(FileDescriptorBackendTest, NameOperationsAreUnimplemented) {
  const int fd = OpenFile("f", "x", O_RDONLY);
  const Uri uri = FdUri(fd);
  auto unimplemented = [](const char* message) {
    return StatusIs(absl::StatusCode::kUnimplemented, message);
  };
  EXPECT_THAT(backend_.FileExists(uri),
              unimplemented("FileExists unimplemented"));
  EXPECT_THAT(backend_.IsDirectory(uri),
              unimplemented("FileExists unimplemented"));
  EXPECT_THAT(backend_.GetChildren(uri),
              unimplemented("GetChildren unimplemented"));
  EXPECT_THAT(backend_.GetMatchingPaths(uri, "*"),
              unimplemented("GetChildren unimplemented"));
  EXPECT_THAT(backend_.DeleteFile(uri),
              unimplemented("DeleteFile unimplemented"));
  EXPECT_THAT(backend_.CreateDirectory(uri),
              unimplemented("CreateDir unimplemented"));
  EXPECT_THAT(backend_.DeleteDirectory(uri),
              unimplemented("DeleteDir unimplemented"));
  EXPECT_THAT(backend_.RenameFile(uri, uri),
              unimplemented("RenameFile unimplemented"));
  int64_t files, dirs;
  EXPECT_THAT(backend_.DeleteRecursively(uri, &files, &dirs),
              unimplemented("FileExists unimplemented"));
  EXPECT_FALSE(backend_.FilesExist({uri}, nullptr));
  // A descriptor URI has no path to create.
  EXPECT_OK(backend_.RecursivelyCreateDirectory(uri));
  EXPECT_TRUE(IsOpen(fd));
}

}  // namespace
}  // namespace backends
}  // namespace stashbox
