#include "base/logging.h"

#include <string>

#include "absl/flags/flag.h"
#include "absl/flags/reflection.h"
#include "absl/log/capture_sink.h"
#include "absl/log/flags.h"
#include "absl/log/globals.h"
#include "absl/log/log.h"
#include "absl/log/log_sink_registry.h"
#include "base/commandlineflags_parsing.h"
#include "base/logging_dirs.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"

namespace VANTRx_base_logging {
namespace {

TEST(LoggingInitializeTest, BeforeFlagParsingDies) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(
      {
        if (!logging_internal::LoggingFlagsParsed()) Initialize();
      },
      "base_logging::Initialize\\(\\) must be called after flag parsing");
}

TEST(LoggingInitializeTest, CountsMessagesAndBytes) {
  logging_internal::SetLoggingFlagsParsed();
  EXPECT_EQ(Initialize(), nullptr);
  EXPECT_EQ(Initialize(), nullptr);  // registers nothing more

  const int64_t messages = LoggedMessages(absl::LogSeverity::kWarning);
  const int64_t bytes = LoggedBytes(absl::LogSeverity::kWarning);
  const int64_t errors = LoggedMessages(absl::LogSeverity::kError);
  size_t length = 0;
  {
    struct LengthSink : absl::LogSink {
      size_t* length;
      explicit LengthSink(size_t* l) : length(l) {}
      void Send(const absl::LogEntry& entry) override {
        *length = entry.text_message_with_prefix_and_newline().size();
      }
    } sink(&length);
    absl::AddLogSink(&sink);
    LOG(WARNING) << "counted";
    absl::RemoveLogSink(&sink);
  }
  EXPECT_EQ(LoggedMessages(absl::LogSeverity::kWarning), messages + 1);
  EXPECT_EQ(LoggedBytes(absl::LogSeverity::kWarning),
            bytes + static_cast<int64_t>(length));
  EXPECT_GT(length, std::string("counted\n").size());

  LOG(ERROR) << "an error";
  EXPECT_EQ(LoggedMessages(absl::LogSeverity::kError), errors + 1);
  EXPECT_EQ(LoggedMessages(static_cast<absl::LogSeverity>(7)), errors + 1);
  EXPECT_EQ(LoggedMessages(static_cast<absl::LogSeverity>(-1)),
            LoggedMessages(absl::LogSeverity::kInfo));
  EXPECT_EQ(LoggedBytes(static_cast<absl::LogSeverity>(7)),
            LoggedBytes(absl::LogSeverity::kError));
}

// Parses "--stderrthreshold=2 --logtostderr", initialises logging and exits
// with 0 when the threshold is ERROR.
void ParseAndInitialize() {
  char prog[] = "prog";
  char threshold[] = "--stderrthreshold=2";
  char to_stderr[] = "--logtostderr";
  char* args[] = {prog, threshold, to_stderr};
  int argc = 3;
  char** argv = args;
  ParseCommandLineFlags(&argc, &argv, true);
  logging_internal::SetLoggingFlagsParsed();
  Initialize();
  exit(absl::StderrThreshold() == absl::LogSeverityAtLeast::kError ? 0 : 1);
}

TEST(LoggingInitializeTest, StderrThresholdFromTheCommandLine) {
  EXPECT_EXIT(ParseAndInitialize(), testing::ExitedWithCode(0), "");
}

TEST(LoggingFlagsTest, FlagsDriveTheLayer) {
  // Restoring a flag pushes its old value into the layer again.
  absl::FlagSaver saver;
  const absl::LogSeverityAtLeast threshold = absl::StderrThreshold();
  absl::SetFlag(&FLAGS_stderrthreshold, 3);
  EXPECT_EQ(absl::StderrThreshold(), absl::LogSeverityAtLeast::kFatal);
  absl::SetFlag(&FLAGS_logtostderr, true);
  EXPECT_EQ(absl::StderrThreshold(), absl::LogSeverityAtLeast::kInfo);
  absl::SetFlag(&FLAGS_logtostderr, false);
  absl::SetStderrThreshold(threshold);

  absl::SetFlag(&FLAGS_minloglevel, 2);
  EXPECT_EQ(absl::MinLogLevel(), absl::LogSeverityAtLeast::kError);
  absl::SetFlag(&FLAGS_minloglevel, 0);
  EXPECT_EQ(absl::MinLogLevel(), absl::LogSeverityAtLeast::kInfo);

  absl::SetFlag(&FLAGS_v, 2);
  EXPECT_TRUE(VLOG_IS_ON(2));
  EXPECT_FALSE(VLOG_IS_ON(3));
  absl::SetFlag(&FLAGS_v, 0);
  EXPECT_FALSE(VLOG_IS_ON(1));
  absl::SetFlag(&FLAGS_vmodule, "logging_test=1");
  EXPECT_TRUE(VLOG_IS_ON(1));
  absl::SetFlag(&FLAGS_vmodule, "logging_test=0");
  EXPECT_FALSE(VLOG_IS_ON(1));
}

}  // namespace
}  // namespace VANTRx_base_logging
