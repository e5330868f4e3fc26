#include "util/task/contrib/status_macros/ret_check.h"

#include <string>

#include "absl/flags/flag.h"
#include "absl/log/capture_sink.h"
#include "absl/strings/str_cat.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "testing/fresh_process.h"
#include "util/task/status_matchers.h"

namespace util {
namespace {

using ::testing::HasSubstr;
using ::util::testing::StatusIs;

constexpr char kFile[] = "util/task/contrib/status_macros/ret_check_test.cc";

int g_line = 0;

absl::Status CheckEncoding(int phrase_encoding) {
  g_line = __LINE__ + 1;
  RET_CHECK_GE(phrase_encoding, 0);
  return absl::OkStatus();
}

absl::StatusOr<int> CheckCondition(bool ok) {
  g_line = __LINE__ + 1;
  RET_CHECK(ok) << "extra";
  return 1;
}

absl::Status CheckNested(const absl::Status& inner) {
  g_line = __LINE__ + 1;
  RET_CHECK_OK(inner);
  return absl::OkStatus();
}

absl::Status AlwaysFails() { RET_CHECK_FAIL() << "unreachable"; }

TEST(RetCheckTest, ComparisonFailureMessage) {
  absl::CaptureLogSink capture;
  EXPECT_OK(CheckEncoding(0));
  const absl::Status status = CheckEncoding(-1);  // sets g_line
  EXPECT_THAT(status,
              StatusIs(absl::StatusCode::kInternal,
                       absl::StrCat("RET_CHECK failure (", kFile, ":", g_line,
                                    ") phrase_encoding >= 0 (-1 vs. 0) ")));
  const auto lines = capture.Lines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].severity, absl::LogSeverity::kError);
  EXPECT_THAT(lines[0].message, HasSubstr("Stack trace:"));
}

TEST(RetCheckTest, ConditionNestedAndUnconditionalFailures) {
  const absl::StatusOr<int> condition = CheckCondition(false);
  EXPECT_THAT(condition,
              StatusIs(absl::StatusCode::kInternal,
                       absl::StrCat("RET_CHECK failure (", kFile, ":", g_line,
                                    ") ok extra")));
  const absl::Status nested = CheckNested(absl::NotFoundError("m"));
  EXPECT_THAT(nested,
              StatusIs(absl::StatusCode::kInternal,
                       absl::StrCat("RET_CHECK failure (", kFile, ":", g_line,
                                    ") inner returned generic::not_found: m ")));
  EXPECT_OK(CheckNested(absl::OkStatus()));
  EXPECT_THAT(AlwaysFails(), StatusIs(absl::StatusCode::kInternal,
                                      HasSubstr(") unreachable")));
}

int g_action_calls = 0;
void CountFailure(absl::SourceLocation) { ++g_action_calls; }

TEST(RetCheckTest, FailureActionRunsOncePerFailure) {
  // The action can be installed once per process.
  lw_testing::ExpectInFreshProcess([] {
    EXPECT_TRUE(internal_status_macros_ret_check::InstallCountrailFailureAction(
        &CountFailure));
    (void)CheckEncoding(-1);
    (void)CheckEncoding(1);
    EXPECT_EQ(g_action_calls, 1);
  });
}

TEST(RetCheckDeathTest, AbortFlagAndDoubleInstallationAreFatal) {
  EXPECT_DEATH(
      {
        absl::SetFlag(&FLAGS_ret_check_abort_on_failure, true);
        (void)CheckEncoding(-1);
      },
      "RET_CHECK failure");
  EXPECT_DEATH(
      {
        internal_status_macros_ret_check::InstallCountrailFailureAction(
            &CountFailure);
        internal_status_macros_ret_check::InstallCountrailFailureAction(
            &CountFailure);
      },
      "ret_check:73\\] Check failed: g_countrail_failure_action == nullptr");
  EXPECT_DEATH(
      internal_status_macros_ret_check::InstallCountrailFailureAction(nullptr),
      "Check failed: action");
}

}  // namespace
}  // namespace util
