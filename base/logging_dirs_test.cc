#include "base/logging_dirs.h"

#include <cstdlib>
#include <string>
#include <thread>

#include "absl/flags/flag.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"

namespace {

using ::testing::ElementsAre;

// Each test runs in its own process, so environment changes stay local.
class LoggingDirsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : {"TEST_TMPDIR", "TMPDIR", "TMP", "QUILLON_LOG_DIR"}) {
      unsetenv(name);
    }
  }
};

TEST_F(LoggingDirsTest, TempDirectoriesInOrderWithOneSlash) {
  setenv("TMPDIR", "/var/tmp", 1);
  EXPECT_THAT(base::internal::TempDirectories(),
              ElementsAre("/var/tmp/", "/export/hda3/tmp/", "/tmp/"));

  setenv("TEST_TMPDIR", "/a/", 1);
  setenv("TMP", "", 1);  // set but empty: skipped
  EXPECT_THAT(base::internal::TempDirectories(),
              ElementsAre("/a/", "/var/tmp/", "/export/hda3/tmp/", "/tmp/"));
}

TEST_F(LoggingDirsTest, ExistingTempDirectoriesDropsMissingOnes) {
  setenv("TEST_TMPDIR", "/no/such/dir", 1);
  setenv("TMPDIR", "/", 1);
  const auto existing = base::internal::ExistingTempDirectories();
  ASSERT_GE(existing.size(), 2u);
  EXPECT_EQ(existing.front(), "/");
  EXPECT_EQ(existing.back(), "/tmp/");
}

TEST_F(LoggingDirsTest, LogDirDefaultsFromEnvironment) {
  setenv("QUILLON_LOG_DIR", "", 1);
  setenv("TEST_TMPDIR", "/scratch", 1);
  EXPECT_EQ(absl::GetFlag(FLAGS_log_dir), "/scratch");
}

TEST_F(LoggingDirsTest, LoggingDirectoriesAreComputedOnce) {
  absl::SetFlag(&FLAGS_log_dir, "");
  const auto first = VANTRx_base_logging::logging_internal::LoggingDirectories();
  EXPECT_EQ(first, base::internal::TempDirectories());
  absl::SetFlag(&FLAGS_log_dir, "/logs");
  EXPECT_EQ(VANTRx_base_logging::logging_internal::LoggingDirectories(), first);
}

TEST_F(LoggingDirsTest, FlagsParsedStateIsSticky) {
  using VANTRx_base_logging::logging_internal::LoggingFlagsParsed;
  EXPECT_FALSE(LoggingFlagsParsed());
  VANTRx_base_logging::logging_internal::SetLoggingFlagsParsed();
  bool seen = false;
  std::thread([&seen] { seen = LoggingFlagsParsed(); }).join();
  EXPECT_TRUE(seen);
}

}  // namespace
