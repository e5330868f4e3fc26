#include "base/kernel_version.h"

#include <cstdio>
#include <string>
#include <unistd.h>

#include "absl/log/capture_sink.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"

namespace base {
namespace internal {
namespace {

using ::testing::HasSubstr;

struct ParseCase {
  const char* text;
  bool ok;
  KernelVersion expected;
};

TEST(ParseKernelVersionStringTest, Forms) {
  const ParseCase cases[] = {
      {"Sys version 21.6.0 Kernel Version 21.6.0", true, {21, 6, 0, -1, -1}},
      {"Linux version 5.10 #12", true, {5, 10, 0, 12, 0}},
      {"Linux version 4.15.0-91 #92.3", true, {4, 15, 0, 92, 3}},
      {"Linux version 4.15.0 #DEV", true, {4, 15, 0, 0, -1}},
      {"Linux version 4.15.0 #gg7", true, {4, 15, 0, 0, -1}},
      {"Linux version 4 #1", false, {-1, -1, -1, -1, -1}},
      {"nodot", false, {-1, -1, -1, -1, -1}},
      {".5 no space before", false, {-1, -1, -1, -1, -1}},
      {"Linux version x.y", false, {-1, -1, -1, -1, -1}},
  };
  for (const ParseCase& c : cases) {
    SCOPED_TRACE(c.text);
    KernelVersion v;
    EXPECT_EQ(ParseKernelVersionString(c.text, &v), c.ok);
    if (!c.ok) continue;
    EXPECT_EQ(v.major, c.expected.major);
    EXPECT_EQ(v.minor, c.expected.minor);
    EXPECT_EQ(v.revision, c.expected.revision);
    EXPECT_EQ(v.patch_major, c.expected.patch_major);
    EXPECT_EQ(v.patch_minor, c.expected.patch_minor);
  }
}

TEST(ParseKernelVersionStringTest, UnknownPatchLogs) {
  absl::CaptureLogSink capture;
  KernelVersion v;
  EXPECT_FALSE(ParseKernelVersionString("Linux version 5.10.1 #abc", &v));
  EXPECT_THAT(capture.Messages(),
              ::testing::Contains("Unknown kernel patch version abc"));
}

std::string WriteTemp(const std::string& text) {
  char path[] = "/tmp/kernel_version_testXXXXXX";
  const int fd = mkstemp(path);
  EXPECT_GE(fd, 0);
  EXPECT_EQ(write(fd, text.data(), text.size()),
            static_cast<ssize_t>(text.size()));
  close(fd);
  return path;
}

TEST(ReadAndParseKernelVersionStringTest, Files) {
  const std::string good = WriteTemp("Linux version 5.10.0-9 #1.2 SMP\n");
  std::unique_ptr<KernelVersionInfo> info(
      ReadAndParseKernelVersionString(good.c_str()));
  EXPECT_EQ(info->version_string, "Linux version 5.10.0-9 #1.2 SMP\n");
  KernelVersion v;
  ASSERT_TRUE(GetKernelVersionIfValid(*info, &v));
  EXPECT_EQ(v.major, 5);
  EXPECT_EQ(v.patch_minor, 2);
  unlink(good.c_str());

  for (const char* text : {"", "no dot here\n"}) {
    SCOPED_TRACE(text);
    const std::string path = WriteTemp(text);
    absl::CaptureLogSink capture;
    info.reset(ReadAndParseKernelVersionString(path.c_str()));
    KernelVersion out;
    out.major = 42;
    EXPECT_FALSE(GetKernelVersionIfValid(*info, &out));
    EXPECT_EQ(out.major, 42);
    EXPECT_EQ(info->version.major, -1);
    EXPECT_EQ(info->version.patch_minor, -1);
    ASSERT_FALSE(capture.Lines().empty());
    EXPECT_THAT(capture.Lines().back().message,
                HasSubstr("Failed to parse version string read from " + path +
                          ": "));
    EXPECT_EQ(capture.Lines().back().file, "base/process_state");
    unlink(path.c_str());
  }
}

TEST(ReadAndParseKernelVersionStringTest, MissingFileUsesUname) {
  std::unique_ptr<KernelVersionInfo> info(
      ReadAndParseKernelVersionString("/nonexistent/version"));
  EXPECT_THAT(info->version_string, HasSubstr(" version "));
  EXPECT_GE(info->version.major, 3);
}

TEST(KernelVersionTest, ProcessVersion) {
  KernelVersion v;
  ASSERT_TRUE(GetKernelVersion(&v));
  EXPECT_GE(v.major, 3);
  EXPECT_THAT(GetKernelVersionString(), HasSubstr("version"));
}

}  // namespace
}  // namespace internal
}  // namespace base
