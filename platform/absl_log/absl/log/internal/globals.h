// Logging state read by code below the LOG macros (e.g. raw-log hooks).
#ifndef PLATFORM_ABSL_LOG_ABSL_LOG_INTERNAL_GLOBALS_H_
#define PLATFORM_ABSL_LOG_ABSL_LOG_INTERNAL_GLOBALS_H_

#include "absl/base/log_severity.h"
#include "absl/strings/string_view.h"

namespace absl {
class LogEntry;

namespace log_internal {

// Whether absl::InitializeLog() has run.
bool IsInitialized();

// Writes all of `text` to standard error, unbuffered, keeping errno. The
// severity is accepted for the shape of Abseil's function.
void WriteToStderr(absl::string_view text, absl::LogSeverity severity);

// Called with the entry of a FATAL or QFATAL line after it was written and
// before the process dies. One hook per process; null removes it.
using FatalMessageHook = void (*)(const absl::LogEntry& entry);
void SetFatalMessageHook(FatalMessageHook hook);
// Whether a handler of SIGABRT should leave out its stack trace, because
// whoever raised the signal has printed one already. Off by default.
bool SuppressSigabortTrace();
// Sets the switch; returns its previous value.
bool SetSuppressSigabortTrace(bool on);

}  // namespace log_internal
}  // namespace absl

#endif  // PLATFORM_ABSL_LOG_ABSL_LOG_INTERNAL_GLOBALS_H_
