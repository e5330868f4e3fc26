#include "util/task/errno_mapping.h"

#include "util/task/status.h"

namespace util {

absl::StatusCode ErrnoToCanonicalCode(int error_number) {
  return absl::ErrnoToStatusCode(error_number);
}

absl::Status ErrnoToCanonicalStatus(int error_number,
                                    absl::string_view message) {
  absl::Status status = absl::ErrnoToStatus(error_number, message);
  AddSourceLocation(&status, absl::SourceLocation::DoNotInvokeDirectly(
                                 14, "util/task/errno_mapping"));
  return status;
}

}  // namespace util
