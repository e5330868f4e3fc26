#include "file/base/errorcode.h"

#include "absl/status/status.h"
#include "gtest/gtest.h"
#include "util/task/status.h"

namespace file {
namespace {

using Code = absl::StatusCode;

TEST(FileErrorSpaceTest, TextsOfKnownAndUnknownCodes) {
  EXPECT_EQ(ErrorToString(NO_ERROR), "no error");
  EXPECT_EQ(ErrorToString(DIRECTORY_NOT_EMPTY), "directory is not empty");
  EXPECT_EQ(ErrorToString(NOT_PROPAGATED),
            "error occurred but not propagated correctly to fileop.");
  EXPECT_EQ(ErrorToString(FAILED_PRECONDITION), "failed precondition");
  EXPECT_EQ(ErrorToString(static_cast<ErrorCode>(17)),
            "unknown error code 17");
  EXPECT_EQ(ErrorToString(static_cast<ErrorCode>(-3)),
            "unknown error code -3");

  EXPECT_EQ(FileOpErrorSpace::code_to_string(9), "past end of file");
  EXPECT_EQ(FileOpErrorSpace::code_to_string(17), "Unknown error code: 17");
  EXPECT_EQ(FileOpErrorSpace::code_to_string(-1), "Unknown error code: -1");
}

TEST(FileErrorSpaceTest, CanonicalCodes) {
  const struct {
    int code;
    Code canonical;
  } kCases[] = {
      {0, Code::kOk},          {1, Code::kInvalidArgument},
      {5, Code::kPermissionDenied},
      {6, Code::kFailedPrecondition}, {7, Code::kFailedPrecondition},
      {8, Code::kResourceExhausted},  {9, Code::kOutOfRange},
      {11, Code::kUnimplemented},     {14, Code::kDataLoss},
      {15, Code::kUnknown},           {16, Code::kFailedPrecondition},
      {17, Code::kUnknown},           {-1, Code::kUnknown},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(FileOpErrorSpace::canonical_code(c.code), c.canonical)
        << c.code;
  }
}

TEST(FileErrorSpaceTest, SpaceObject) {
  const util::ErrorSpace* space = ErrorSpace();
  ASSERT_NE(space, nullptr);
  EXPECT_EQ(space, util::ErrorSpace::GetBase<FileOpErrorSpace>());
  EXPECT_EQ(space->SpaceName(), "file");
  EXPECT_EQ(space->String(3), "not found");
  EXPECT_EQ(space->String(-1), "Unknown error code: -1");
  EXPECT_EQ(space->CanonicalCode(13), Code::kUnavailable);
}

TEST(FileErrorSpaceTest, CanonicalStatusToFileError) {
  const struct {
    Code canonical;
    ErrorCode file;
  } kCases[] = {
      {Code::kOk, NO_ERROR},
      {Code::kCancelled, UNKNOWN_ERROR},
      {Code::kAborted, UNKNOWN_ERROR},
      {Code::kUnauthenticated, PERMISSION_DENIED},
      {Code::kFailedPrecondition, FAILED_PRECONDITION},
      {Code::kOutOfRange, PAST_END_OF_FILE},
      {Code::kResourceExhausted, OUT_OF_SPACE},
      {Code::kUnavailable, TEMPORARY_ERROR},
      {static_cast<Code>(20), UNKNOWN_ERROR},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(CanonicalStatusToFileError(absl::Status(c.canonical, "m")),
              c.file)
        << static_cast<int>(c.canonical);
  }
  // A file-space status keeps its own code, in range.
  EXPECT_EQ(CanonicalStatusToFileError(util::MakeStatus(ErrorSpace(), 16, "m")),
            FAILED_PRECONDITION);
  EXPECT_EQ(CanonicalStatusToFileError(util::MakeStatus(ErrorSpace(), 6, "m")),
            WRONG_TYPE);
  EXPECT_EQ(CanonicalStatusToFileError(util::MakeStatus(ErrorSpace(), 20, "m")),
            UNKNOWN_ERROR);
  // A foreign space is judged by its canonical code.
  EXPECT_EQ(CanonicalStatusToFileError(util::MakeStatus(
                util::CanonicalErrorSpace(), 5, "m")),
            NOT_FOUND);
}

TEST(FileErrorSpaceTest, CanonicalStatusToFileStatus) {
  const absl::Status status =
      CanonicalStatusToFileStatus(absl::NotFoundError("x"));
  EXPECT_EQ(status.code(), Code::kNotFound);
  EXPECT_EQ(status.message(), "canonical: x");
  EXPECT_TRUE(util::HasErrorCode(status, ErrorSpace(), NOT_FOUND));

  // The round trip is lossy by design.
  const absl::Status aborted =
      CanonicalStatusToFileStatus(absl::AbortedError("y"));
  EXPECT_EQ(aborted.code(), Code::kUnknown);
  EXPECT_TRUE(util::HasErrorCode(aborted, ErrorSpace(), UNKNOWN_ERROR));

  EXPECT_TRUE(CanonicalStatusToFileStatus(absl::OkStatus()).ok());
}

}  // namespace
}  // namespace file
