// The canonical error codes with their names.
#ifndef UTIL_TASK_CODES_H_
#define UTIL_TASK_CODES_H_

#include <string>

#include "absl/status/status.h"
#include "absl/strings/string_view.h"

namespace util {
namespace error {

// The same numbers as absl::StatusCode.
enum Code : int {
  OK = 0,
  CANCELLED = 1,
  UNKNOWN = 2,
  INVALID_ARGUMENT = 3,
  DEADLINE_EXCEEDED = 4,
  NOT_FOUND = 5,
  ALREADY_EXISTS = 6,
  PERMISSION_DENIED = 7,
  RESOURCE_EXHAUSTED = 8,
  FAILED_PRECONDITION = 9,
  ABORTED = 10,
  OUT_OF_RANGE = 11,
  UNIMPLEMENTED = 12,
  INTERNAL = 13,
  UNAVAILABLE = 14,
  DATA_LOSS = 15,
  UNAUTHENTICATED = 16,
  DO_NOT_USE_RESERVED_FOR_FUTURE_EXPANSION_USE_DEFAULT_IN_SWITCH_INSTEAD_ = 20,
};

// Display name: "OK" ... "UNAUTHENTICATED" for 0 to 16, "UNKNOWN" otherwise.
std::string CodeEnumToString(Code code);

// True for 0 to 16 and 20.
bool Code_IsValid(int value);
// The enumerator name; empty for a non-member.
const std::string& Code_Name(Code code);
// Exact enumerator name to value; `code` is written only on success.
bool Code_Parse(absl::string_view name, Code* code);

}  // namespace error

inline absl::StatusCode ToAbslStatusCode(error::Code code) {
  return static_cast<absl::StatusCode>(code);
}
inline error::Code ToUtilErrorCode(absl::StatusCode code) {
  return static_cast<error::Code>(code);
}

}  // namespace util

#endif  // UTIL_TASK_CODES_H_
