#include "base/auxiliary/task_status.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "absl/debugging/internal/examine_stack.h"
#include "absl/log/capture_sink.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"

namespace base {
namespace {

using ::testing::ElementsAre;

std::string ReadFile(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

bool Exists(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0;
}

class TaskStatusTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/task_status_test.XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    setenv("QUILLON_STATUS_DIR", dir_.c_str(), 1);
  }
  void TearDown() override {
    unsetenv("QUILLON_STATUS_DIR");
    std::system(("rm -rf " + dir_).c_str());
  }

  std::string dir_;
};

TEST_F(TaskStatusTest, WritesTheFinalFileAndNoTemporaryOne) {
  errno = EAGAIN;
  EXPECT_TRUE(TaskStatus::CreateStatusFile("ok", false));
  EXPECT_EQ(errno, EAGAIN);
  EXPECT_EQ(ReadFile(dir_ + "/STATUS"), "ok");
  EXPECT_FALSE(Exists(dir_ + "/STATUS.new"));

  EXPECT_TRUE(TaskStatus::CreateStatusFile("x", false));  // replaced whole
  EXPECT_EQ(ReadFile(dir_ + "/STATUS"), "x");
}

TEST_F(TaskStatusTest, WithoutDirectoryWritesNothing) {
  unsetenv("QUILLON_STATUS_DIR");
  EXPECT_TRUE(TaskStatus::CreateStatusFile("ok", false));
  EXPECT_FALSE(Exists(dir_ + "/STATUS"));
}

TEST_F(TaskStatusTest, MissingDirectoryFails) {
  setenv("QUILLON_STATUS_DIR", (dir_ + "/missing").c_str(), 1);
  errno = EAGAIN;
  EXPECT_FALSE(TaskStatus::CreateStatusFile("ok", false));
  EXPECT_EQ(errno, EAGAIN);
}

TEST_F(TaskStatusTest, FailedWriteIsLoggedAndKeepsTheOldStatus) {
  ASSERT_TRUE(TaskStatus::CreateStatusFile("old", false));
  ASSERT_EQ(symlink("/dev/full", (dir_ + "/STATUS.new").c_str()), 0);
  absl::CaptureLogSink capture;
  EXPECT_FALSE(TaskStatus::CreateStatusFile("new", false));
  EXPECT_THAT(capture.Messages(),
              ElementsAre("Failed to write status: No space left on device"));
  EXPECT_EQ(ReadFile(dir_ + "/STATUS"), "old");
}

TEST_F(TaskStatusTest, FailedRenameLeavesTheTemporaryFile) {
  ASSERT_EQ(mkdir((dir_ + "/STATUS").c_str(), 0755), 0);
  ASSERT_EQ(mkdir((dir_ + "/STATUS/child").c_str(), 0755), 0);
  EXPECT_FALSE(TaskStatus::CreateStatusFile("ok", false));
  EXPECT_EQ(ReadFile(dir_ + "/STATUS.new"), "ok");
}

void TestStackHook(void* const stack[], int depth,
                   absl::debugging_internal::OutputWriter* writer,
                   void* writer_arg) {
  writer(depth > 0 && stack[0] != nullptr ? "LINK" : "EMPTY", writer_arg);
}

TEST_F(TaskStatusTest, StackLinkComesFromTheDebugHook) {
  EXPECT_TRUE(TaskStatus::CreateStatusFile("ok", true));
  EXPECT_EQ(ReadFile(dir_ + "/STATUS"), "ok");  // no hook: no link

  absl::debugging_internal::RegisterDebugStackTraceHook(&TestStackHook);
  EXPECT_TRUE(TaskStatus::CreateStatusFile("ok", true));
  absl::debugging_internal::RegisterDebugStackTraceHook(nullptr);
  EXPECT_EQ(ReadFile(dir_ + "/STATUS"),
            "ok <a href=\"LINK\"><b>stack trace</b></a>");
}

}  // namespace
}  // namespace base
