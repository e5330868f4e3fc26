// The prefix of every log line: "Lmmdd hh:mm:ss.uuuuuu tid file:line] ".
#ifndef PLATFORM_ABSL_LOG_ABSL_LOG_INTERNAL_LOG_FORMAT_H_
#define PLATFORM_ABSL_LOG_ABSL_LOG_INTERNAL_LOG_FORMAT_H_

#include <cstddef>

#include "absl/base/log_severity.h"
#include "absl/strings/string_view.h"
#include "absl/time/time.h"
#include "absl/types/span.h"

namespace absl {
namespace log_internal {

// Writes the prefix into `buf`, cut to fit, and advances `buf` past it.
// Returns the number of bytes written. Allocates nothing and takes no lock,
// so raw logging may call it.
size_t FormatLogPrefix(absl::LogSeverity severity, absl::Time timestamp,
                       long tid, absl::string_view basename, int line,
                       absl::Span<char>& buf);

}  // namespace log_internal
}  // namespace absl

#endif  // PLATFORM_ABSL_LOG_ABSL_LOG_INTERNAL_LOG_FORMAT_H_
