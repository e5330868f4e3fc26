// System error numbers as canonical statuses.
#ifndef UTIL_TASK_ERRNO_MAPPING_H_
#define UTIL_TASK_ERRNO_MAPPING_H_

#include "absl/status/status.h"
#include "absl/strings/string_view.h"

namespace util {

absl::StatusCode ErrnoToCanonicalCode(int error_number);

// The status for `error_number` with the message "<message>: <strerror>".
absl::Status ErrnoToCanonicalStatus(int error_number, absl::string_view message);

}  // namespace util

#endif  // UTIL_TASK_ERRNO_MAPPING_H_
