#include "i18n/utils/internal/icu_error_space.h"

#include "absl/log/capture_sink.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "i18n/icu/errorcode.h"
#include "util/task/status.h"
#include "util/task/status_matchers.h"

namespace i18n_utils {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::util::testing::StatusIs;

TEST(IcuErrorSpaceTest, CodeTextsAndCanonicalCodes) {
  const util::ErrorSpace* space = IcuErrorSpace();
  EXPECT_EQ(space->SpaceName(), "ICU");
  struct Case {
    int code;
    const char* text;
    absl::StatusCode canonical;
  };
  const Case cases[] = {
      {U_USING_DEFAULT_WARNING, "U_USING_DEFAULT_WARNING", absl::StatusCode::kOk},
      {U_ZERO_ERROR, "U_ZERO_ERROR", absl::StatusCode::kOk},
      {U_ILLEGAL_ARGUMENT_ERROR, "U_ILLEGAL_ARGUMENT_ERROR",
       absl::StatusCode::kInvalidArgument},
      {U_MISSING_RESOURCE_ERROR, "U_MISSING_RESOURCE_ERROR",
       absl::StatusCode::kNotFound},
      {U_FILE_ACCESS_ERROR, "U_FILE_ACCESS_ERROR", absl::StatusCode::kUnknown},
      {U_COLLATOR_VERSION_MISMATCH, "U_COLLATOR_VERSION_MISMATCH",
       absl::StatusCode::kInternal},
      {U_BUFFER_OVERFLOW_ERROR, "U_BUFFER_OVERFLOW_ERROR",
       absl::StatusCode::kResourceExhausted},
      {U_TOO_MANY_ALIASES_ERROR, "U_TOO_MANY_ALIASES_ERROR",
       absl::StatusCode::kOutOfRange},
      {U_STATE_TOO_OLD_ERROR, "U_STATE_TOO_OLD_ERROR",
       absl::StatusCode::kUnimplemented},
      {U_NO_WRITE_PERMISSION, "U_NO_WRITE_PERMISSION",
       absl::StatusCode::kPermissionDenied},
      {U_INPUT_TOO_LONG_ERROR, "U_INPUT_TOO_LONG_ERROR",
       absl::StatusCode::kUnknown},
      {U_BAD_VARIABLE_DEFINITION, "U_BAD_VARIABLE_DEFINITION",
       absl::StatusCode::kInvalidArgument},
      {U_INVALID_RBT_SYNTAX, "U_INVALID_RBT_SYNTAX", absl::StatusCode::kUnknown},
      {U_INTERNAL_TRANSLITERATOR_ERROR, "U_INTERNAL_TRANSLITERATOR_ERROR",
       absl::StatusCode::kInternal},
      {U_UNSUPPORTED_ATTRIBUTE, "U_UNSUPPORTED_ATTRIBUTE",
       absl::StatusCode::kUnimplemented},
      {U_NUMBER_ARG_OUTOFBOUNDS_ERROR, "U_NUMBER_ARG_OUTOFBOUNDS_ERROR",
       absl::StatusCode::kOutOfRange},
      {U_NUMBER_SKELETON_SYNTAX_ERROR, "U_NUMBER_SKELETON_SYNTAX_ERROR",
       absl::StatusCode::kInvalidArgument},
      {U_BRK_INIT_ERROR, "U_BRK_INIT_ERROR",
       absl::StatusCode::kFailedPrecondition},
      {U_BRK_HEX_DIGITS_EXPECTED, "U_BRK_HEX_DIGITS_EXPECTED",
       absl::StatusCode::kInvalidArgument},
      {U_REGEX_TIME_OUT, "U_REGEX_TIME_OUT",
       absl::StatusCode::kDeadlineExceeded},
      {U_REGEX_STOPPED_BY_CALLER, "U_REGEX_STOPPED_BY_CALLER",
       absl::StatusCode::kCancelled},
      {U_REGEX_PATTERN_TOO_BIG, "U_REGEX_PATTERN_TOO_BIG",
       absl::StatusCode::kResourceExhausted},
      {U_IDNA_DOMAIN_NAME_TOO_LONG_ERROR, "U_IDNA_DOMAIN_NAME_TOO_LONG_ERROR",
       absl::StatusCode::kOutOfRange},
      {U_IDNA_PROHIBITED_ERROR, "U_STRINGPREP_PROHIBITED_ERROR",
       absl::StatusCode::kInvalidArgument},
      {U_PLUGIN_DIDNT_SET_LEVEL, "U_PLUGIN_DIDNT_SET_LEVEL",
       absl::StatusCode::kFailedPrecondition},
      {0x20000, "[BOGUS UErrorCode]", absl::StatusCode::kUnknown},
      // Gaps between the ranges and past them.
      {32, "[BOGUS UErrorCode]", absl::StatusCode::kUnknown},
      {0x10023, "[BOGUS UErrorCode]", absl::StatusCode::kUnknown},
      {0x10114, "[BOGUS UErrorCode]", absl::StatusCode::kUnknown},
      {0x10502, "[BOGUS UErrorCode]", absl::StatusCode::kUnknown},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(space->String(c.code), c.text) << c.code;
    EXPECT_EQ(space->CanonicalCode(c.code), c.canonical) << c.code;
  }
}

TEST(IcuErrorSpaceTest, StatusFromUErrorCode) {
  EXPECT_OK(StatusFromUErrorCode(U_USING_DEFAULT_WARNING, "m"));
  EXPECT_OK(StatusFromUErrorCode(U_ZERO_ERROR, "m"));

  const absl::Status status = StatusFromUErrorCode(U_ILLEGAL_ARGUMENT_ERROR, "m");
  EXPECT_THAT(status, StatusIs(absl::StatusCode::kInvalidArgument, "m"));
  EXPECT_TRUE(util::HasErrorCode(status, IcuErrorSpace(), 1));
  EXPECT_EQ(util::StatusToString(status), "ICU::U_ILLEGAL_ARGUMENT_ERROR: m");
  const std::vector<absl::SourceLocation> locations =
      util::GetSourceLocations(status);
  ASSERT_EQ(locations.size(), 1u);
  EXPECT_EQ(locations[0].line(), 321u);
  EXPECT_STREQ(locations[0].file_name(), "i18n/utils/internal/icu_error_space");

  EXPECT_THAT(StatusFromUErrorCode(U_REGEX_STOPPED_BY_CALLER, "stop"),
              StatusIs(absl::StatusCode::kCancelled, "stop"));
}

TEST(IcuErrorSpaceTest, MoveIcuErrorIntoStatusResetsTheHolder) {
  absl::CaptureLogSink capture;
  {
    velkicu::ErrorCode error;  // would be debug-fatal if left holding it
    error.set(U_MISSING_RESOURCE_ERROR);
    const absl::Status status = MoveIcuErrorIntoStatus(&error, "no data");
    EXPECT_THAT(status, StatusIs(absl::StatusCode::kNotFound, "no data"));
    EXPECT_EQ(util::StatusToString(status),
              "ICU::U_MISSING_RESOURCE_ERROR: no data");
    EXPECT_TRUE(error.isSuccess());
  }
  {
    velkicu::ErrorCode warning;
    warning.set(U_USING_FALLBACK_WARNING);
    EXPECT_OK(MoveIcuErrorIntoStatus(&warning, "fallback"));
  }
  EXPECT_THAT(capture.Messages(), IsEmpty());
}

TEST(IcuErrorSpaceDeathTest, MoveIcuErrorIntoStatusRejectsNull) {
  EXPECT_DEATH((void)MoveIcuErrorIntoStatus(nullptr, "m"),
               "Check failed: code != nullptr");
}

}  // namespace
}  // namespace i18n_utils
