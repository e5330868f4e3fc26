#include "platform/system_log/system_log.h"

#include <string>
#include <thread>
#include <vector>

#include "absl/flags/flag.h"
#include "absl/log/capture_sink.h"
#include "absl/strings/str_cat.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"

namespace platform {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

TEST(SystemLogTest, CodeForm) {
  EXPECT_TRUE(SystemLog::IsValidMessageCode("I-VNR016000"));
  for (const char* bad : {"I-VNR01600", "I-VNR0160000", "I-vNR016000",
                          "X-VNR016000", "I-VN1016000", "I-VNR01600a", ""}) {
    EXPECT_FALSE(SystemLog::IsValidMessageCode(bad)) << bad;
  }
}

TEST(SystemLogTest, LevelsMapToSeveritiesAndDebugIsDroppedByDefault) {
  absl::CaptureLogSink capture;
  SystemLog::Log(3, "[T]", false, "I-ABC000001", "e");
  SystemLog::Log(4, "[T]", false, "I-ABC000002", "w");
  SystemLog::Log(5, "[T]", false, "I-ABC000003", "n");
  SystemLog::Log(6, "[T]", false, "I-ABC000004", "i");
  SystemLog::Log(7, "[T]", true, "I-ABC000005", "forced");
  auto lines = capture.Lines();
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0].severity, absl::LogSeverity::kError);
  EXPECT_EQ(lines[0].message, "[T][I-ABC000001] e");
  EXPECT_EQ(lines[1].severity, absl::LogSeverity::kWarning);
  EXPECT_EQ(lines[2].severity, absl::LogSeverity::kInfo);
  EXPECT_EQ(lines[3].message, "[T][I-ABC000005] forced");
}

TEST(SystemLogTest, DebugSwitchLetsInfoAndDebugThrough) {
  absl::SetFlag(&FLAGS_system_log_debug, true);
  absl::CaptureLogSink capture;
  SystemLog::Log(7, "[T]", false, "I-ABC000005", "d");
  absl::SetFlag(&FLAGS_system_log_debug, false);
  EXPECT_THAT(capture.Messages(), ElementsAre("[T][I-ABC000005] d"));
}

TEST(SystemLogTest, InvalidCodeDropsTheMessage) {
  absl::CaptureLogSink capture;
  SystemLog::Log(3, "[T]", false, "I-AB000001", "secret text");
  auto messages = capture.Messages();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_THAT(messages[0], HasSubstr("invalid message code \"I-AB000001\""));
  EXPECT_THAT(messages[0], ::testing::Not(HasSubstr("secret")));
}

TEST(SystemLogTest, LinesFromThreadsArriveWhole) {
  absl::CaptureLogSink capture;
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([t] {
      for (int i = 0; i < 50; ++i) {
        SystemLog::Log(3, "[T]", false, "I-ABC000001",
                       absl::StrCat("thread ", t, " line ", i));
      }
    });
  }
  for (auto& thread : threads) thread.join();
  auto messages = capture.Messages();
  ASSERT_EQ(messages.size(), 200u);
  for (const auto& m : messages) {
    EXPECT_THAT(m, ::testing::MatchesRegex(
                       R"(\[T\]\[I-ABC000001\] thread [0-3] line [0-9]+)"));
  }
}

}  // namespace
}  // namespace platform
