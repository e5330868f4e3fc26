#include <unistd.h>

#include <cstdio>
#include <string>

#include "absl/log/capture_sink.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "i18n/cjk/ja/i18n_yomira/base/file_stream.h"
#include "i18n/cjk/ja/i18n_yomira/base/mmap.h"
#include "util/task/status_matchers.h"

namespace i18n_yomira {
namespace {

using ::testing::Contains;
using ::testing::HasSubstr;
using ::util::testing::StatusIs;

std::string TempPath(const std::string& name) {
  return ::testing::TempDir() + "/yomira_" + name;
}

TEST(FileStreamTest, WriteThenRead) {
  const std::string path = TempPath("lines");
  {
    WritableFile file(path);
    ASSERT_TRUE(file.status().ok());
    EXPECT_TRUE(file.WriteLine("first"));
    EXPECT_TRUE(file.WriteString("sec"));
    EXPECT_TRUE(file.Write("ond\nlast", 8));
    EXPECT_FALSE(file.Write("x", -1));
  }
  ReadableFile file(path);
  ASSERT_TRUE(file.status().ok());
  std::string line;
  EXPECT_TRUE(file.ReadLine(&line));
  EXPECT_EQ(line, "first");
  EXPECT_TRUE(file.ReadLine(&line));
  EXPECT_EQ(line, "second");
  std::string rest;
  EXPECT_TRUE(file.ReadAll(&rest));
  EXPECT_EQ(rest, "last");
  EXPECT_FALSE(file.ReadLine(&line));
  std::remove(path.c_str());
}

TEST(FileStreamTest, FailedOpenIsReported) {
  const std::string missing = TempPath("missing/none");
  ReadableFile reader(missing);
  EXPECT_THAT(reader.status(),
              StatusIs(absl::StatusCode::kNotFound,
                       "\"" + missing + "\": No such file or directory"));
  std::string line;
  EXPECT_FALSE(reader.ReadLine(&line));
  EXPECT_FALSE(reader.ReadAll(&line));
  WritableFile writer(missing);
  EXPECT_THAT(writer.status(), StatusIs(absl::StatusCode::kNotFound));
  EXPECT_FALSE(writer.WriteLine("x"));
}

TEST(MmapTest, MapsWholeFiles) {
  const std::string path = TempPath("mapped");
  {
    WritableFile file(path);
    ASSERT_TRUE(file.WriteString("abcd"));
  }
  Mmap mapping;
  ASSERT_TRUE(mapping.Open(path));
  EXPECT_EQ(std::string(mapping.begin(), mapping.size()), "abcd");
  {
    Mmap writable;
    ASSERT_TRUE(writable.Open(path, "r+"));
    writable.begin()[0] = 'X';  // shared: reaches the file and the other map
  }
  EXPECT_EQ(mapping.begin()[0], 'X');
  mapping.Close();
  EXPECT_EQ(mapping.begin(), nullptr);
  EXPECT_EQ(mapping.size(), 0);

  absl::CaptureLogSink capture;
  EXPECT_FALSE(mapping.Open(path, "w"));
  EXPECT_FALSE(mapping.Open(TempPath("missing/none")));
  EXPECT_THAT(capture.Messages(), Contains("unknown open mode: w"));
  EXPECT_THAT(capture.Messages(),
              Contains(HasSubstr("open failed: " + TempPath("missing/none"))));
  std::remove(path.c_str());
}

}  // namespace
}  // namespace i18n_yomira
