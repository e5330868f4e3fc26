#include "i18n/icu/errorcode.h"

#include "absl/log/capture_sink.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "unicode/normalizer2.h"

namespace velkicu {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

TEST(ErrorCodeTest, SuccessAndWarningsLogNothing) {
  absl::CaptureLogSink capture;
  {
    ErrorCode error;
    EXPECT_NE(icu::Normalizer2::getNFCInstance(error), nullptr);
    EXPECT_TRUE(error.isSuccess());
    error.assertSuccess();
  }
  {
    ErrorCode warning;
    warning.set(U_USING_DEFAULT_WARNING);
    warning.assertSuccess();
  }
  {
    ErrorCode handled;
    handled.set(U_ILLEGAL_ARGUMENT_ERROR);
    handled.reset();
  }
  EXPECT_THAT(capture.Messages(), IsEmpty());
}

TEST(ErrorCodeTest, LogErrorHolderLogsUnhandledFailureAndGoesOn) {
  absl::CaptureLogSink capture;
  {
    ErrorCode error(ErrorCode::kLogError);
    error.set(U_ILLEGAL_ARGUMENT_ERROR);
  }
  ASSERT_EQ(capture.Lines().size(), 1u);
  const absl::CaptureLogSink::Line line = capture.Lines()[0];
  EXPECT_EQ(line.severity, absl::LogSeverity::kError);
  EXPECT_EQ(line.file, "i18n/icu/errorcode");
  EXPECT_EQ(line.line, 8);
  EXPECT_EQ(line.message, "U_ILLEGAL_ARGUMENT_ERROR");
}

TEST(ErrorCodeDeathTest, DefaultHolderIsDebugFatalOnUnhandledFailure) {
  // Fatal in debug builds; an ERROR line otherwise.
  EXPECT_DEBUG_DEATH(
      {
        ErrorCode error;
        error.set(U_BUFFER_OVERFLOW_ERROR);
      },
      "errorcode:8\\] U_BUFFER_OVERFLOW_ERROR");
}

TEST(ErrorCodeDeathTest, AssertSuccessOnFailureIsFatal) {
  EXPECT_DEATH(
      {
        ErrorCode error(ErrorCode::kLogError);
        error.set(U_MEMORY_ALLOCATION_ERROR);
        error.assertSuccess();
      },
      "errorcode:12\\] U_MEMORY_ALLOCATION_ERROR");
}

}  // namespace
}  // namespace velkicu
