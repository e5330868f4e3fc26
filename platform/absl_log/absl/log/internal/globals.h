// Logging state read by code below the LOG macros (e.g. raw-log hooks).
#ifndef PLATFORM_ABSL_LOG_ABSL_LOG_INTERNAL_GLOBALS_H_
#define PLATFORM_ABSL_LOG_ABSL_LOG_INTERNAL_GLOBALS_H_

namespace absl {
namespace log_internal {

// Whether absl::InitializeLog() has run.
bool IsInitialized();

// Whether a handler of SIGABRT should leave out its stack trace, because
// whoever raised the signal has printed one already. Off by default.
bool SuppressSigabortTrace();
// Sets the switch; returns its previous value.
bool SetSuppressSigabortTrace(bool on);

}  // namespace log_internal
}  // namespace absl

#endif  // PLATFORM_ABSL_LOG_ABSL_LOG_INTERNAL_GLOBALS_H_
