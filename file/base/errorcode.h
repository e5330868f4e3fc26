// The "file" error space: the detailed codes in which the file library
// reports failures, their texts and canonical codes, and the converters from
// any status to a file code or a file-space status.
#ifndef FILE_BASE_ERRORCODE_H_
#define FILE_BASE_ERRORCODE_H_

#include <string>

#include "absl/status/status.h"
#include "util/task/error_space.h"

namespace file {

// A fixed underlying type, so that any int (a code read back from outside)
// is a value of the type and ErrorToString may be handed one.
enum ErrorCode : int {
  NO_ERROR = 0,
  INVALID_ARGUMENT = 1,
  DEADLINE_EXCEEDED = 2,
  NOT_FOUND = 3,
  ALREADY_EXISTS = 4,
  PERMISSION_DENIED = 5,
  WRONG_TYPE = 6,
  DIRECTORY_NOT_EMPTY = 7,
  OUT_OF_SPACE = 8,
  PAST_END_OF_FILE = 9,
  UNKNOWN_ERROR = 10,
  NOT_SUPPORTED = 11,
  INTERNAL_ERROR = 12,
  TEMPORARY_ERROR = 13,
  DATA_LOSS = 14,
  NOT_PROPAGATED = 15,
  FAILED_PRECONDITION = 16,
};

// The code's text; "unknown error code <n>" outside 0 to 16.
std::string ErrorToString(ErrorCode code);

class FileOpErrorSpace : public util::ErrorSpaceImpl<FileOpErrorSpace> {
 public:
  constexpr FileOpErrorSpace() = default;

  static std::string space_name();  // "file"
  // ErrorToString for 0 to 16, else "Unknown error code: <n>".
  static std::string code_to_string(int code);
  // UNKNOWN outside 0 to 16.
  static absl::StatusCode canonical_code(int code);
};

// The one space object; never null.
const util::ErrorSpace* ErrorSpace();

// The file code a status stands for: its own code when it is in the file
// space (10 when out of range), else the file code of its canonical code.
ErrorCode CanonicalStatusToFileError(const absl::Status& status);
// A file-space status with that code and the message "canonical: <message>";
// OK for OK.
absl::Status CanonicalStatusToFileStatus(const absl::Status& status);

}  // namespace file

#endif  // FILE_BASE_ERRORCODE_H_
