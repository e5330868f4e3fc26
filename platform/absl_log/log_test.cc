#include "absl/log/log.h"

#include <string>

#include "absl/log/capture_sink.h"
#include "absl/log/globals.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "testing/fresh_process.h"

namespace absl_log_test {
void VlogFromProbe(const char* text);
}  // namespace absl_log_test

namespace {

using ::absl_log_test::VlogFromProbe;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

TEST(LogTest, LinesCarryFileLineSeverityAndText) {
  absl::CaptureLogSink capture;
  const int line = __LINE__ + 1;
  LOG(WARNING) << "value " << 42;
  const auto lines = capture.Lines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].severity, absl::LogSeverity::kWarning);
  EXPECT_EQ(lines[0].file, "platform/absl_log/log_test.cc");
  EXPECT_EQ(lines[0].line, line);
  EXPECT_EQ(lines[0].message, "value 42");
}

TEST(LogTest, DisabledLinesDoNoWork) {
  absl::CaptureLogSink capture;
  absl::SetMinLogLevel(absl::LogSeverityAtLeast::kError);
  int evaluated = 0;
  LOG(INFO) << ++evaluated;
  LOG(WARNING) << ++evaluated;
  LOG(ERROR) << ++evaluated;
  absl::SetMinLogLevel(absl::LogSeverityAtLeast::kInfo);
  EXPECT_EQ(evaluated, 1);
  EXPECT_THAT(capture.Messages(), ElementsAre("1"));
}

TEST(LogTest, RuntimeSeverityAndLocationOverride) {
  absl::CaptureLogSink capture;
  LOG(LEVEL(static_cast<absl::LogSeverity>(7))) << "clamped";
  LOG(INFO).AtLocation("elsewhere/file.cc", 12) << "moved";
  const auto lines = capture.Lines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].severity, absl::LogSeverity::kError);
  EXPECT_EQ(lines[1].file, "elsewhere/file.cc");
  EXPECT_EQ(lines[1].line, 12);
}

TEST(LogTest, ToSinkOnlySkipsRegisteredSinks) {
  absl::CaptureLogSink registered;
  class Private : public absl::LogSink {
   public:
    void Send(const absl::LogEntry& e) override {
      texts.push_back(std::string(e.text_message()));
    }
    std::vector<std::string> texts;
  } private_sink;
  LOG(ERROR).ToSinkOnly(&private_sink) << "only";
  LOG(ERROR).ToSinkAlso(&private_sink) << "both";
  EXPECT_THAT(private_sink.texts, ElementsAre("only", "both"));
  EXPECT_THAT(registered.Messages(), ElementsAre("both"));
}

TEST(LogTest, RateLimitedSites) {
  // Each site counts for the life of the process.
  lw_testing::ExpectInFreshProcess([] {
    absl::CaptureLogSink capture;
    for (int i = 1; i <= 7; ++i) LOG_EVERY_N(INFO, 3) << "every " << i;
    for (int i = 1; i <= 5; ++i) LOG_FIRST_N(INFO, 2) << "first " << i;
    for (int i = 1; i <= 3; ++i) LOG_EVERY_N_SEC(INFO, 3600) << "sec " << i;
    EXPECT_THAT(capture.Messages(),
                ElementsAre("every 1", "every 4", "every 7", "first 1",
                            "first 2", "sec 1"));
  });
}

// A new --vmodule value replaces the per-module levels, as the flag reads.
TEST(LogTest, VModuleReplacesEarlierModuleLevels) {
  absl::SetVLogLevel("log_te?t", 2);
  absl::SetVModule("other_module=1");
  EXPECT_FALSE(VLOG_IS_ON(1));
  absl::SetVModule("log_test=3");
  EXPECT_TRUE(VLOG_IS_ON(3));
  absl::SetVModule("");
  EXPECT_FALSE(VLOG_IS_ON(1));
}

TEST(LogTest, VerbosityPerFile) {
  absl::CaptureLogSink capture;
  VLOG(1) << "hidden";
  EXPECT_FALSE(VLOG_IS_ON(1));

  absl::SetVLogLevel("log_te?t", 2);
  VLOG(2) << "shown";
  VLOG(3) << "too verbose";
  absl::SetVLogLevel("other_module", 5);
  VLOG(3) << "still hidden";

  absl::SetVModule("platform/absl_log/log_*=3,bad,x=y");
  VLOG(3) << "by path";
  absl::SetVLogLevel("platform/absl_log/log_*", 0);
  absl::SetVLogLevel("log_te?t", 0);
  VLOG(1) << "off again";

  const auto lines = capture.Lines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].message, "shown");
  EXPECT_EQ(lines[0].verbosity, 2);
  EXPECT_EQ(lines[1].message, "by path");
}

TEST(LogTest, GlobalVerbosity) {
  absl::CaptureLogSink capture;
  const int previous = absl::SetGlobalVLogLevel(1);
  VlogFromProbe("global");
  absl::SetGlobalVLogLevel(previous);
  VlogFromProbe("hidden");
  EXPECT_THAT(capture.Messages(), ElementsAre("global"));
}

TEST(LogTest, PerrorAppendsErrnoText) {
  absl::CaptureLogSink capture;
  errno = ENOENT;
  PLOG(ERROR) << "open";
  EXPECT_THAT(capture.Messages(),
              ElementsAre("open: No such file or directory [2]"));
}

TEST(LogTest, RemovedSinkSeesNothing) {
  auto capture = std::make_unique<absl::CaptureLogSink>();
  capture->Clear();
  EXPECT_THAT(capture->Messages(), IsEmpty());
  capture.reset();
  LOG(INFO) << "nobody listens";
}

TEST(LogDeathTest, FatalLineEndsProcessWithStackTrace) {
  EXPECT_DEATH(LOG(FATAL) << "bye", "log_test.cc:[0-9]+\\] bye(.|\n)*stack trace");
  EXPECT_EXIT(LOG(QFATAL) << "quiet", ::testing::ExitedWithCode(1), "quiet");
}

}  // namespace
