#include "base/auxiliary/log_hooks.h"

#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "absl/base/internal/raw_logging.h"
#include "absl/log/capture_sink.h"
#include "absl/log/globals.h"
#include "absl/log/initialize.h"
#include "absl/log/internal/globals.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"

namespace {

using ::base_raw_log::raw_log_internal::VelkLogFilterAndPrefixHook;
using ::testing::EndsWith;
using ::testing::MatchesRegex;

// Runs the filter-and-prefix hook on a buffer of `size` bytes; returns
// whether the line is kept and sets `prefix` to what was written.
bool Filter(absl::LogSeverity severity, int size, std::string* prefix) {
  std::string buffer(static_cast<size_t>(size), '\0');
  char* cursor = &buffer[0];
  int left = size;
  const bool kept = VelkLogFilterAndPrefixHook(severity, "some/dir/file.cc",
                                               12, &cursor, &left);
  EXPECT_EQ(left, size - (cursor - buffer.data()));
  prefix->assign(buffer.data(), static_cast<size_t>(cursor - buffer.data()));
  return kept;
}

TEST(LogHooksTest, RawLinesCarryTheStandardPrefix) {
  ::testing::internal::CaptureStderr();
  ABSL_RAW_LOG(ERROR, "hello %d", 5);
  EXPECT_THAT(::testing::internal::GetCapturedStderr(),
              MatchesRegex("E[0-9]{4} [0-9]{2}:[0-9]{2}:[0-9]{2}\\.[0-9]{6} +"
                           "[0-9]+ log_hooks_test\\.cc:[0-9]+\\] RAW: hello 5\n"));
}

TEST(LogHooksTest, PrefixIsCutToTheBuffer) {
  std::string prefix;
  ASSERT_TRUE(Filter(absl::LogSeverity::kError, 200, &prefix));
  EXPECT_THAT(prefix, MatchesRegex("E.* file\\.cc:12\\] RAW: "));
  const int standard = static_cast<int>(prefix.size()) - 5;
  ASSERT_TRUE(Filter(absl::LogSeverity::kError, standard + 3, &prefix));
  EXPECT_EQ(prefix.size(), static_cast<size_t>(standard + 3));
  EXPECT_THAT(prefix, EndsWith("file.cc:12] RAW"));
}

TEST(LogHooksDeathTest, InfoIsDroppedOnlyOnceLoggingIsInitialised) {
  EXPECT_EXIT(
      {
        absl::SetStderrThreshold(absl::LogSeverityAtLeast::kError);
        std::string prefix;
        const bool before = Filter(absl::LogSeverity::kInfo, 200, &prefix);
        absl::InitializeLog();
        const bool info = Filter(absl::LogSeverity::kInfo, 200, &prefix);
        const bool warning = Filter(absl::LogSeverity::kWarning, 200, &prefix);
        const bool error = Filter(absl::LogSeverity::kError, 200, &prefix);
        absl::SetStderrThreshold(absl::LogSeverityAtLeast::kInfo);
        const bool info_at_threshold =
            Filter(absl::LogSeverity::kInfo, 200, &prefix);
        std::exit(before && !info && !warning && error && info_at_threshold
                      ? 0
                      : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST(LogHooksTest, LinesBelowTheMinimumLevelAreDropped) {
  absl::SetMinLogLevel(absl::LogSeverityAtLeast::kError);
  std::string prefix;
  EXPECT_FALSE(Filter(absl::LogSeverity::kWarning, 200, &prefix));
  EXPECT_TRUE(Filter(absl::LogSeverity::kError, 200, &prefix));
  absl::SetMinLogLevel(absl::LogSeverityAtLeast::kInfo);
}

TEST(LogHooksDeathTest, RawFatalDumpsTheStackAndAborts) {
  EXPECT_DEATH(ABSL_RAW_LOG(FATAL, "boom"), "RAW: boom");
}

// A SIGABRT handler as a failure handler would have: it tells whether the
// abort hook asked it to leave its trace out.
void ReportSuppression(int) {
  const char* text = absl::log_internal::SuppressSigabortTrace()
                         ? "sigabrt trace suppressed\n"
                         : "sigabrt trace wanted\n";
  ssize_t ignored = write(2, text, strlen(text));
  (void)ignored;
  _exit(1);
}

TEST(LogHooksDeathTest, AbortHookSuppressesTheSigabortTrace) {
  EXPECT_DEATH(
      {
        signal(SIGABRT, &ReportSuppression);
        absl::log_internal::SetSuppressSigabortTrace(false);
        ABSL_RAW_LOG(FATAL, "boom");
      },
      "RAW: boom(.|\n)*sigabrt trace suppressed");
}

TEST(LogHooksTest, SuppressSigabortTraceSwitch) {
  const bool before = absl::log_internal::SetSuppressSigabortTrace(true);
  EXPECT_TRUE(absl::log_internal::SuppressSigabortTrace());
  EXPECT_TRUE(absl::log_internal::SetSuppressSigabortTrace(before));
  EXPECT_EQ(absl::log_internal::SuppressSigabortTrace(), before);
}

TEST(LogHooksTest, InternalLogMessagesBecomeLogLines) {
  absl::CaptureLogSink capture;
  ABSL_INTERNAL_LOG(WARNING, "from abseil");
  VelkAbseilInternalLog::Hook(static_cast<absl::LogSeverity>(7), nullptr, 3,
                              "too severe");
  VelkAbseilInternalLog::Hook(static_cast<absl::LogSeverity>(-2), "x.cc", 4,
                              "too mild");
  const auto lines = capture.Lines();
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0].severity, absl::LogSeverity::kWarning);
  EXPECT_EQ(lines[0].message, "from abseil");
  EXPECT_EQ(lines[1].severity, absl::LogSeverity::kError);
  EXPECT_EQ(lines[1].file, "");
  EXPECT_EQ(lines[1].line, 3);
  EXPECT_EQ(lines[2].severity, absl::LogSeverity::kInfo);
  EXPECT_EQ(lines[2].file, "x.cc");
}

}  // namespace
