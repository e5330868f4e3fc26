// The status of a failed system call.
#ifndef STASHBOX_FILE_BACKENDS_IO_ERROR_H_
#define STASHBOX_FILE_BACKENDS_IO_ERROR_H_

#include "absl/status/status.h"
#include "absl/strings/string_view.h"
#include "absl/types/source_location.h"

namespace stashbox {
namespace backends {

// The canonical code of a system error number (OK for 0).
absl::StatusCode ErrnoToCode(int error_number);

// "<subject>: <strerror text>" with the code of `error_number`.
absl::Status IOError(
    absl::string_view subject, int error_number,
    absl::SourceLocation location = absl::SourceLocation::current());

}  // namespace backends
}  // namespace stashbox

#endif  // STASHBOX_FILE_BACKENDS_IO_ERROR_H_
