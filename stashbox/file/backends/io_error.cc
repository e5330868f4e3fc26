#include "stashbox/file/backends/io_error.h"

#include <errno.h>
#include <string.h>

#include "absl/strings/str_cat.h"
#include "util/task/status_builder.h"

namespace stashbox {
namespace backends {

absl::StatusCode ErrnoToCode(int error_number) {
  switch (error_number) {
    case 0:
      return absl::StatusCode::kOk;
    case ECANCELED:
      return absl::StatusCode::kCancelled;
    case E2BIG:
    case EFAULT:
    case EINVAL:
    case ENOTTY:
    case ESPIPE:
    case EDOM:
    case ENOTSOCK:
    case EDESTADDRREQ:
    case EPROTOTYPE:
    case ENOPROTOOPT:
    case ENAMETOOLONG:
    case EILSEQ:
    case ENOSTR:
      return absl::StatusCode::kInvalidArgument;
    case ETIMEDOUT:
    case ETIME:
      return absl::StatusCode::kDeadlineExceeded;
    case ENOENT:
    case ESRCH:
    case ENXIO:
    case ENODEV:
      return absl::StatusCode::kNotFound;
    case EEXIST:
    case EALREADY:
    case EADDRNOTAVAIL:
      return absl::StatusCode::kAlreadyExists;
    case EPERM:
    case EACCES:
    case EROFS:
      return absl::StatusCode::kPermissionDenied;
    case ENOMEM:
    case ENFILE:
    case EMFILE:
    case ENOSPC:
    case EMLINK:
    case ENOBUFS:
    case EUSERS:
    case EDQUOT:
    case ENODATA:
    case ENOSR:
      return absl::StatusCode::kResourceExhausted;
    case EBADF:
    case ECHILD:
    case ENOTBLK:
    case EBUSY:
    case ENOTDIR:
    case EISDIR:
    case ETXTBSY:
    case EPIPE:
    case EADDRINUSE:
    case EISCONN:
    case ENOTCONN:
    case ESHUTDOWN:
    case ENOTEMPTY:
      return absl::StatusCode::kFailedPrecondition;
    case EDEADLK:
    case ESTALE:
      return absl::StatusCode::kAborted;
    case EFBIG:
    case ERANGE:
    case EOVERFLOW:
      return absl::StatusCode::kOutOfRange;
    case EXDEV:
    case EPROTONOSUPPORT:
    case ESOCKTNOSUPPORT:
    case ENOTSUP:  // EOPNOTSUPP is the same number on Linux
    case EPFNOSUPPORT:
    case EAFNOSUPPORT:
    case ENOSYS:
      return absl::StatusCode::kUnimplemented;
    case EINTR:
    case EAGAIN:
    case ENETDOWN:
    case ENETUNREACH:
    case ENETRESET:
    case ECONNABORTED:
    case ECONNRESET:
    case ECONNREFUSED:
    case EHOSTDOWN:
    case EHOSTUNREACH:
    case ENOLCK:
    case ENOLINK:
      return absl::StatusCode::kUnavailable;
    default:
      return absl::StatusCode::kUnknown;
  }
}

absl::Status IOError(absl::string_view subject, int error_number,
                     absl::SourceLocation location) {
  const absl::StatusCode code = ErrnoToCode(error_number);
  if (code == absl::StatusCode::kOk) return absl::OkStatus();
  char buffer[256];
  // The GNU form: returns the text, in `buffer` or a static table.
  const char* text = strerror_r(error_number, buffer, sizeof(buffer));
  return util::StatusBuilder(
      absl::Status(code,
                   absl::StrCat(subject, ": ", text != nullptr ? text : "")),
      location);
}

}  // namespace backends
}  // namespace stashbox
