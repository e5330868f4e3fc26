#include "nlp/kelp/components/common/mobile/lite_logging.h"

#include <string>

#include "gtest/gtest.h"

namespace nlp_kelp::mobile::internal_logging {
namespace {

using ::testing::internal::CaptureStderr;
using ::testing::internal::GetCapturedStderr;

TEST(LiteLoggingTest, WritesLevelTagBaseNameLineAndText) {
  CaptureStderr();
  { LogMessage(WARNING, "dir/sub/unit", 7).stream() << "x"; }
  { LogMessage(INFO, "unit.cc", 12).stream() << "n=" << 3 << ' ' << true; }
  LowLevelLogging(static_cast<LogSeverity>(9), "tag", "text");
  EXPECT_EQ(GetCapturedStderr(),
            "[WARNING] kelpm : unit:7: x\n"
            "[INFO] kelpm : unit.cc:12: n=3 true\n"
            "[UNKNOWN] tag : text\n");
}

TEST(LiteLoggingTest, LevelFourIsWrittenAsErrorAndGoesOn) {
  CaptureStderr();
  KELPM_LOG(DFATAL) << "survived";
  KELPM_LOG(ERROR) << "also";
  const std::string written = GetCapturedStderr();
  EXPECT_EQ(written.rfind("[ERROR] kelpm : lite_logging_test.cc:", 0), 0u)
      << written;
  EXPECT_NE(written.find(": survived\n[ERROR] kelpm : "), std::string::npos);
}

TEST(LiteLoggingDeathTest, FatalExitsWithStatusOne) {
  EXPECT_EXIT(KELPM_LOG(FATAL) << "stop", ::testing::ExitedWithCode(1),
              "^\\[FATAL\\] kelpm : lite_logging_test.cc:[0-9]+: stop\n$");
}

TEST(LiteLoggingDeathTest, FailedCheckQuotesConditionAndExplanation) {
  const int* pointer = nullptr;
  EXPECT_EXIT(KELPM_CHECK_NE(pointer, nullptr) << "Needs a pointer",
              ::testing::ExitedWithCode(1),
              "\\[FATAL\\] kelpm : lite_logging_test.cc:[0-9]+: "
              "[^ ]*lite_logging_test.cc:[0-9]+: check failed: "
              "\"\\(pointer\\) != \\(nullptr\\)Needs a pointer\n");
}

TEST(LiteLoggingTest, PassingCheckWritesNothing) {
  CaptureStderr();
  const int feature_id = 2;
  KELPM_CHECK_GE(feature_id, 0) << "never evaluated";
  // The check is one statement, also before an else.
  if (feature_id > 5)
    KELPM_CHECK(false);
  else
    KELPM_CHECK(true);
  EXPECT_EQ(GetCapturedStderr(), "");
}

}  // namespace
}  // namespace nlp_kelp::mobile::internal_logging
