// Logging state read by code below the LOG macros (e.g. raw-log hooks).
#ifndef PLATFORM_ABSL_LOG_ABSL_LOG_INTERNAL_GLOBALS_H_
#define PLATFORM_ABSL_LOG_ABSL_LOG_INTERNAL_GLOBALS_H_

namespace absl {
namespace log_internal {

// Whether absl::InitializeLog() has run.
bool IsInitialized();

}  // namespace log_internal
}  // namespace absl

#endif  // PLATFORM_ABSL_LOG_ABSL_LOG_INTERNAL_GLOBALS_H_
