#include "sdk_common/vnr_log.h"

#include "absl/flags/flag.h"
#include "absl/log/capture_sink.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "platform/system_log/system_log.h"

namespace {

using ::testing::ElementsAre;

TEST(VNRLogTest, CodeTagAndLevelFilter) {
  absl::CaptureLogSink capture;
  VNRLog(4, 16000, "Failed to get file size");
  VNRLog(6, 4002, "dropped info");
  absl::SetFlag(&FLAGS_system_log_debug, true);
  VNRLog(6, 4002, "info in debug mode");
  absl::SetFlag(&FLAGS_system_log_debug, false);
  auto lines = capture.Lines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].severity, absl::LogSeverity::kWarning);
  EXPECT_EQ(lines[0].message, "[Vantor][I-VNR016000] Failed to get file size");
  EXPECT_EQ(lines[1].message, "[Vantor][I-VNR004002] info in debug mode");
}

TEST(VNRLogTest, NumbersOfAMillionAndMoreBreakTheCodeAndAreDropped) {
  absl::CaptureLogSink capture;
  VNRLog(3, 1000000, "too long a number");
  ASSERT_EQ(capture.Messages().size(), 1u);
  EXPECT_THAT(capture.Messages()[0], ::testing::HasSubstr("I-VNR1000000"));
  EXPECT_THAT(capture.Messages()[0],
              ::testing::Not(::testing::HasSubstr("too long")));
}

}  // namespace
