#include "base/logging_dirs.h"

#include <string>
#include <thread>
#include <vector>

#include "absl/flags/flag.h"
#include "absl/flags/reflection.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "testing/fresh_process.h"
#include "testing/scoped_environment.h"

namespace {

using ::testing::ElementsAre;

class LoggingDirsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : {"TEST_TMPDIR", "TMPDIR", "TMP", "QUILLON_LOG_DIR"}) {
      environment_.Unset(name);
    }
  }

  lw_testing::ScopedEnvironment environment_;
};

TEST_F(LoggingDirsTest, TempDirectoriesInOrderWithOneSlash) {
  environment_.Set("TMPDIR", "/var/tmp");
  EXPECT_THAT(base::internal::TempDirectories(),
              ElementsAre("/var/tmp/", "/export/hda3/tmp/", "/tmp/"));

  environment_.Set("TEST_TMPDIR", "/a/");
  environment_.Set("TMP", "");  // set but empty: skipped
  EXPECT_THAT(base::internal::TempDirectories(),
              ElementsAre("/a/", "/var/tmp/", "/export/hda3/tmp/", "/tmp/"));
}

TEST_F(LoggingDirsTest, ExistingTempDirectoriesDropsMissingOnes) {
  environment_.Set("TEST_TMPDIR", "/no/such/dir");
  environment_.Set("TMPDIR", "/");
  const auto existing = base::internal::ExistingTempDirectories();
  ASSERT_GE(existing.size(), 2u);
  EXPECT_EQ(existing.front(), "/");
  EXPECT_EQ(existing.back(), "/tmp/");
}

// The default is computed from the environment when the flag is first read;
// the flag's default text is computed the same way each time it is asked.
TEST_F(LoggingDirsTest, LogDirDefaultsFromEnvironment) {
  struct Case {
    const char* log_dir;
    const char* test_tmpdir;
    const char* expected;
  };
  for (const Case& c : std::vector<Case>{{"/q", "/scratch", "/q"},
                                         {"", "/scratch", "/scratch"},
                                         {nullptr, nullptr, ""}}) {
    environment_.SetOrUnset("QUILLON_LOG_DIR", c.log_dir);
    environment_.SetOrUnset("TEST_TMPDIR", c.test_tmpdir);
    EXPECT_EQ(absl::FindCommandLineFlag("log_dir")->DefaultValue(), c.expected)
        << (c.log_dir ? c.log_dir : "unset") << " " << (c.test_tmpdir ? c.test_tmpdir : "unset");
  }
}

TEST_F(LoggingDirsTest, LoggingDirectoriesAreComputedOnce) {
  // The first call of the process decides.
  lw_testing::ExpectInFreshProcess([this] {
    absl::SetFlag(&FLAGS_log_dir, "");
    environment_.Set("TEST_TMPDIR", "/first");
    const auto first = VANTRx_base_logging::logging_internal::LoggingDirectories();
    EXPECT_EQ(first, base::internal::TempDirectories());
    EXPECT_EQ(first.front(), "/first/");
    absl::SetFlag(&FLAGS_log_dir, "/logs");
    EXPECT_EQ(VANTRx_base_logging::logging_internal::LoggingDirectories(), first);
  });
}

TEST_F(LoggingDirsTest, FlagsParsedStateIsSticky) {
  // Set once for the life of the process.
  lw_testing::ExpectInFreshProcess([] {
    using VANTRx_base_logging::logging_internal::LoggingFlagsParsed;
    EXPECT_FALSE(LoggingFlagsParsed());
    VANTRx_base_logging::logging_internal::SetLoggingFlagsParsed();
    bool seen = false;
    std::thread([&seen] { seen = LoggingFlagsParsed(); }).join();
    EXPECT_TRUE(seen);
  });
}

}  // namespace
