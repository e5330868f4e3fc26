#include "file/base/errorcode.h"

#include <string>

#include "absl/strings/str_cat.h"
#include "absl/types/source_location.h"
#include "util/task/status.h"

namespace file {
namespace {

using Code = absl::StatusCode;

constexpr int kNumCodes = 17;

struct CodeInfo {
  const char* text;
  Code canonical;
};

constexpr CodeInfo kCodes[kNumCodes] = {
    {"no error", Code::kOk},
    {"invalid argument", Code::kInvalidArgument},
    {"deadline exceeded", Code::kDeadlineExceeded},
    {"not found", Code::kNotFound},
    {"already exists", Code::kAlreadyExists},
    {"permission denied", Code::kPermissionDenied},
    {"wrong type", Code::kFailedPrecondition},
    {"directory is not empty", Code::kFailedPrecondition},
    {"out of space", Code::kResourceExhausted},
    {"past end of file", Code::kOutOfRange},
    {"unknown error", Code::kUnknown},
    {"operation is not supported", Code::kUnimplemented},
    {"internal error", Code::kInternal},
    {"temporary error", Code::kUnavailable},
    {"data loss", Code::kDataLoss},
    {"error occurred but not propagated correctly to fileop.", Code::kUnknown},
    {"failed precondition", Code::kFailedPrecondition},
};

// File code of each canonical code 0 to 16.
constexpr ErrorCode kFromCanonical[kNumCodes] = {
    NO_ERROR,           // kOk
    UNKNOWN_ERROR,      // kCancelled
    UNKNOWN_ERROR,      // kUnknown
    INVALID_ARGUMENT,   // kInvalidArgument
    DEADLINE_EXCEEDED,  // kDeadlineExceeded
    NOT_FOUND,          // kNotFound
    ALREADY_EXISTS,     // kAlreadyExists
    PERMISSION_DENIED,  // kPermissionDenied
    OUT_OF_SPACE,       // kResourceExhausted
    FAILED_PRECONDITION,  // kFailedPrecondition
    UNKNOWN_ERROR,      // kAborted
    PAST_END_OF_FILE,   // kOutOfRange
    NOT_SUPPORTED,      // kUnimplemented
    INTERNAL_ERROR,     // kInternal
    TEMPORARY_ERROR,    // kUnavailable
    DATA_LOSS,          // kDataLoss
    PERMISSION_DENIED,  // kUnauthenticated
};

bool IsKnownCode(int code) {
  return static_cast<unsigned>(code) < static_cast<unsigned>(kNumCodes);
}

// Any program that links the file library finds the space by name, which a
// status read back from its serialised form needs.
const bool file_error_space_registered =
    util::ErrorSpace::Registerer<FileOpErrorSpace>::register_token;

}  // namespace

std::string ErrorToString(ErrorCode code) {
  if (IsKnownCode(code)) return kCodes[code].text;
  return absl::StrCat("unknown error code ", static_cast<int>(code));
}

std::string FileOpErrorSpace::space_name() { return "file"; }

std::string FileOpErrorSpace::code_to_string(int code) {
  if (IsKnownCode(code)) return ErrorToString(static_cast<ErrorCode>(code));
  return absl::StrCat("Unknown error code: ", code);
}

absl::StatusCode FileOpErrorSpace::canonical_code(int code) {
  return IsKnownCode(code) ? kCodes[code].canonical : Code::kUnknown;
}

const util::ErrorSpace* ErrorSpace() { return FileOpErrorSpace::Get(); }

ErrorCode CanonicalStatusToFileError(const absl::Status& status) {
  const util::status_internal::ErrorSpaceAndCode space_and_code =
      util::status_internal::ErrorSpacePayload::Retrieve(status);
  if (space_and_code.MatchErrorSpace(ErrorSpace())) {
    const int code = space_and_code.code();
    return IsKnownCode(code) ? static_cast<ErrorCode>(code) : UNKNOWN_ERROR;
  }
  const int canonical = static_cast<int>(status.code());
  return IsKnownCode(canonical) ? kFromCanonical[canonical] : UNKNOWN_ERROR;
}

absl::Status CanonicalStatusToFileStatus(const absl::Status& status) {
  return util::MakeStatus(
      ErrorSpace(), CanonicalStatusToFileError(status),
      absl::StrCat("canonical: ", status.message()),
      absl::SourceLocation::DoNotInvokeDirectly(107, "file/base/errorcode"));
}

}  // namespace file
