#include "nlp/kelp/components/common/mobile/file_utils.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "absl/log/capture_sink.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"

namespace nlp_kelp::mobile {
namespace {

using ::testing::ElementsAre;
using ::testing::StartsWith;

std::string WriteTempFile(const std::string& contents) {
  std::string path = ::testing::TempDir() + "kelp_file_utils_XXXXXX";
  const int fd = mkstemp(path.data());
  EXPECT_GE(fd, 0);
  EXPECT_EQ(write(fd, contents.data(), contents.size()),
            static_cast<ssize_t>(contents.size()));
  close(fd);
  return path;
}

TEST(FileUtilsTest, ReadsWholeFilesThroughAMapping) {
  const std::string path = WriteTempFile("model bytes");
  std::string content = "old";
  EXPECT_TRUE(file_utils::GetFileContent(path, &content));
  EXPECT_EQ(content, "model bytes");
  EXPECT_TRUE(file_utils::FileExists(path));
  EXPECT_FALSE(file_utils::DirectoryExists(path));
  EXPECT_TRUE(file_utils::DirectoryExists(::testing::TempDir()));
  EXPECT_FALSE(file_utils::FileExists(::testing::TempDir()));

  const std::string missing = path + ".missing";
  absl::CaptureLogSink capture;
  content = "old";
  EXPECT_FALSE(file_utils::GetFileContent(missing, &content));
  EXPECT_EQ(content, "old");
  EXPECT_FALSE(file_utils::FileExists(missing));
  EXPECT_THAT(capture.Messages(),
              ElementsAre("Error opening " + missing +
                              ": No such file or directory",
                          "Error opening " + missing));
  std::remove(path.c_str());
}

TEST(FileUtilsTest, MapsFromAnyOffsetPrivately) {
  const std::string bytes(10000, 'x');
  std::string data = bytes;
  data[5000] = 'y';
  const std::string path = WriteTempFile(data);
  const int fd = open(path.c_str(), O_RDONLY);
  ASSERT_GE(fd, 0);
  {
    // An offset inside the second page.
    const MmapHandle handle = MmapFile(fd, 5000, 3);
    ASSERT_TRUE(handle.ok());
    char* start = static_cast<char*>(handle.start());
    EXPECT_EQ(std::string(start, 3), "yxx");
    start[0] = 'z';  // Private: the file keeps its byte.
    EXPECT_TRUE(Unmap(handle));
  }
  {
    ScopedMmap whole(fd);
    ASSERT_TRUE(whole.handle().ok());
    EXPECT_EQ(whole.handle().num_bytes(), data.size());
    EXPECT_EQ(static_cast<const char*>(whole.handle().start())[5000], 'y');
  }
  close(fd);
  EXPECT_TRUE(Unmap(MmapHandle()));

  absl::CaptureLogSink capture;
  EXPECT_FALSE(MmapFile(-1).ok());
  EXPECT_THAT(capture.Messages(),
              ElementsAre(StartsWith("Unable to stat fd: ")));
  std::remove(path.c_str());
}

}  // namespace
}  // namespace nlp_kelp::mobile
