#include "i18n/input/engine/lib/internal/mmap.h"

#include <fcntl.h>
#include <unistd.h>

#include <memory>
#include <string>

#include "absl/log/capture_sink.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "i18n/input/engine/lib/internal/memory_chunk.h"
#include "i18n/input/engine/lib/internal/storage_utils.h"
#include "i18n/input/engine/lib/internal/temp_dir_testing.h"

namespace i18n_input {
namespace engine {
namespace {

using ::testing::HasSubstr;

std::string ChunkBytes(const MemoryChunk& chunk) {
  if (chunk.GetSize() == 0) return "";
  return std::string(chunk.GetConstBasePointer(), chunk.GetSize());
}

// A file of `size` bytes where byte i is i mod 251.
std::string CountingBytes(int size) {
  std::string bytes(size, '\0');
  for (int i = 0; i < size; ++i) bytes[i] = static_cast<char>(i % 251);
  return bytes;
}

class FileMMapTest : public engine_testing::EngineTempDirTest {
 protected:
  // An open read-only descriptor, closed after the test.
  int OpenForReading(const std::string& path) {
    fd_ = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    EXPECT_GE(fd_, 0);
    return fd_;
  }
  void TearDown() override {
    if (fd_ >= 0) close(fd_);
    EngineTempDirTest::TearDown();
  }

  int fd_ = -1;
};

TEST_F(FileMMapTest, EmptyFileCannotBeMapped) {
  const std::string path = WriteFile("empty", "");
  FileMMapFactory::Status status = FileMMapFactory::kSuccess;
  EXPECT_EQ(FileMMapFactory::Create(path, MMap::kReadOnly, false, 0, &status),
            nullptr);
  EXPECT_EQ(status, FileMMapFactory::kFileEmptyOrUnreadable);

  absl::CaptureLogSink capture;
  MemoryChunk chunk = storage_utils::CreateMemoryChunkFromFileNameByMMap(path);
  EXPECT_EQ(chunk.GetSize(), 0u);
  EXPECT_EQ(chunk.GetBasePointer(), nullptr);
  EXPECT_THAT(capture.Messages(),
              ::testing::Contains("Cannot create mmap from the file: " + path));

  MemoryChunk untouched = storage_utils::CreateMemoryChunkFromFileNameByMMap(
      WriteFile("one", "1"));
  EXPECT_FALSE(
      storage_utils::CreateMemoryChunkFromReadonlyFileMMap(path, &untouched));
  EXPECT_EQ(ChunkBytes(untouched), "1");
}

TEST_F(FileMMapTest, FactoryStatuses) {
  const std::string existing = WriteFile("existing", "abc");
  struct Case {
    std::string path;
    bool create;
    uint64_t size;
    FileMMapFactory::Status expected;
  };
  const Case cases[] = {
      {PathOf("missing"), false, 10, FileMMapFactory::kFileNotFound},
      {"", true, 10, FileMMapFactory::kEmptyFileName},
      {PathOf("zero"), true, 0, FileMMapFactory::kZeroSizeForNewFile},
      {PathOf("no/such/dir"), true, 10, FileMMapFactory::kFileCreationFailed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    FileMMapFactory::Status status = FileMMapFactory::kSuccess;
    EXPECT_EQ(FileMMapFactory::Create(c.path, MMap::kReadOnly, c.create,
                                      c.size, &status),
              nullptr);
    EXPECT_EQ(status, c.expected);
  }
  FileMMapFactory::Status status = FileMMapFactory::kNewFileCreated;
  std::unique_ptr<FileMMap> map(FileMMapFactory::Create(
      existing, MMap::kReadOnly, /*create_if_missing=*/true, 10, &status));
  ASSERT_NE(map, nullptr);
  EXPECT_EQ(status, FileMMapFactory::kSuccess);
  EXPECT_EQ(map->GetSize(), 3u);
  EXPECT_EQ(ReadFile("existing"), "abc");
}

TEST_F(FileMMapTest, CreatesAMissingFileOfZeros) {
  FileMMapFactory::Status status = FileMMapFactory::kSuccess;
  MemoryChunk chunk(FileMMapFactory::Create(PathOf("new"), MMap::kReadWrite,
                                            true, 10, &status));
  EXPECT_EQ(status, FileMMapFactory::kNewFileCreated);
  EXPECT_EQ(ChunkBytes(chunk), std::string(10, '\0'));
  EXPECT_EQ(ReadFile("new"), std::string(10, '\0'));
}

TEST_F(FileMMapTest, WritesReachOnlyAReadWriteMap) {
  const std::string path = WriteFile("data", "abcdef");
  {
    MemoryChunk chunk(FileMMapFactory::Create(path, MMap::kReadWrite, false, 0,
                                              nullptr));
    ASSERT_EQ(chunk.GetSize(), 6u);
    const char* mapped = chunk.GetConstBasePointer();
    ASSERT_EQ(chunk.GetBasePointer(), mapped);
    chunk.GetBasePointer()[0] = 'X';
  }
  EXPECT_EQ(ReadFile("data"), "Xbcdef");

  for (MMap::AccessAttribute access :
       {MMap::kReadOnly, MMap::kPrivateReadWrite}) {
    MemoryChunk chunk(FileMMapFactory::Create(path, access, false, 0, nullptr));
    chunk.GetBasePointer()[1] = 'Y';
    EXPECT_EQ(ChunkBytes(chunk), "XYcdef");
  }
  EXPECT_EQ(ReadFile("data"), "Xbcdef");
}

TEST_F(FileMMapTest, ResizeToTheSameSizeKeepsTheReadOnlyMap) {
  MemoryChunk chunk = storage_utils::CreateMemoryChunkFromFileNameByMMap(
      WriteFile("data", "abcdef"));
  const char* mapped = chunk.GetConstBasePointer();
  ASSERT_TRUE(chunk.Resize(6));
  EXPECT_EQ(chunk.GetConstBasePointer(), mapped);
  ASSERT_TRUE(chunk.Resize(3));
  EXPECT_NE(chunk.GetConstBasePointer(), mapped);
  EXPECT_EQ(ChunkBytes(chunk), "abc");
  EXPECT_EQ(ReadFile("data"), "abcdef");
}

TEST_F(FileMMapTest, DescriptorWindowStartsAtItsOffset) {
  const std::string bytes = CountingBytes(3 * kPageSize);
  const int fd = OpenForReading(WriteFile("data", bytes));
  const int32_t offset = kPageSize + 904;  // 5000 with 4096-byte pages
  FileMMapFactory::Status status = FileMMapFactory::kMMapFailed;
  MemoryChunk chunk(FileMMapFactory::CreateByFileDescriptor(
      fd, offset, 100, MMap::kReadOnly, &status));
  EXPECT_EQ(status, FileMMapFactory::kSuccess);
  EXPECT_EQ(ChunkBytes(chunk), bytes.substr(offset, 100));
  // The window's bytes sit 904 bytes into a mapping that starts at a page.
  EXPECT_EQ(reinterpret_cast<uintptr_t>(chunk.GetConstBasePointer()) %
                kPageSize,
            904u);
  EXPECT_EQ(ChunkBytes(storage_utils::CreateMemoryChunkFromFileFdByMMap(
                fd, offset, 100)),
            bytes.substr(offset, 100));
  // The descriptor stays the caller's.
  chunk.Free();
  EXPECT_NE(fcntl(fd, F_GETFD), -1);
}

TEST_F(FileMMapTest, DescriptorWindowOutsideTheFileIsRefused) {
  const int fd = OpenForReading(WriteFile("data", CountingBytes(5100)));
  struct Case {
    int32_t offset;
    int32_t length;
    FileMMapFactory::Status expected;
  };
  const Case cases[] = {
      {-1, 10, FileMMapFactory::kInvalidOffset},
      {0, -1, FileMMapFactory::kInvalidLength},
      {5000, 101, FileMMapFactory::kMMapFailed},
      {5101, 0, FileMMapFactory::kMMapFailed},
      {0, 0, FileMMapFactory::kMMapFailed},
      {INT32_MAX, INT32_MAX, FileMMapFactory::kMMapFailed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.offset << "+" << c.length);
    FileMMapFactory::Status status = FileMMapFactory::kSuccess;
    EXPECT_EQ(FileMMapFactory::CreateByFileDescriptor(
                  fd, c.offset, c.length, MMap::kReadOnly, &status),
              nullptr);
    EXPECT_EQ(status, c.expected);
  }
  absl::CaptureLogSink capture;
  MemoryChunk chunk =
      storage_utils::CreateMemoryChunkFromFileFdByMMap(fd, 5000, 200);
  EXPECT_EQ(chunk.GetSize(), 0u);
  EXPECT_THAT(capture.Messages(),
              ::testing::Contains(HasSubstr("Cannot create mmap from fd: ")));
  EXPECT_EQ(ChunkBytes(storage_utils::CreateMemoryChunkFromFileFdByMMap(
                fd, 5000, 100)),
            CountingBytes(5100).substr(5000));
}

TEST_F(FileMMapTest, InitializeAgainRemapsAndFailureUnmaps) {
  const std::string path = WriteFile("data", "abc");
  FileMMap map(path);
  ASSERT_TRUE(map.Initialize(MMap::kReadOnly, nullptr));
  ASSERT_TRUE(map.Initialize(MMap::kPrivateReadWrite, nullptr));
  EXPECT_EQ(map.GetAccessAttribute(), MMap::kPrivateReadWrite);
  EXPECT_EQ(std::string(map.GetBasePointer(), map.GetSize()), "abc");
  WriteFile("data", "");
  FileMMapFactory::Status status = FileMMapFactory::kSuccess;
  EXPECT_FALSE(map.Initialize(MMap::kReadOnly, &status));
  EXPECT_EQ(status, FileMMapFactory::kFileEmptyOrUnreadable);
  EXPECT_EQ(map.GetBasePointer(), nullptr);
  EXPECT_EQ(map.GetSize(), 0u);
}

}  // namespace
}  // namespace engine
}  // namespace i18n_input
