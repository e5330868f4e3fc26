// Hooks that make Abseil's raw logging and its internal log messages look
// and behave like the rest of the program's logging. A static initialiser of
// this library installs them.
#ifndef BASE_AUXILIARY_LOG_HOOKS_H_
#define BASE_AUXILIARY_LOG_HOOKS_H_

#include <string>

#include "absl/base/log_severity.h"

namespace base_raw_log {
namespace raw_log_internal {

// Installs the two raw-log hooks once per process; later calls do nothing.
void InstallVelkHooks();

// Drops INFO and WARNING raw lines below the stderr threshold once logging
// is initialised, and lines below the minimum log level; otherwise writes the
// standard log prefix and "RAW: " into the buffer and advances it.
// Allocates nothing.
bool VelkLogFilterAndPrefixHook(absl::LogSeverity severity, const char* file,
                                int line, char** buffer, int* size);

// Dumps the stack to standard error and aborts.
[[noreturn]] void VelkAbortHook(const char* file, int line,
                                const char* buffer_start,
                                const char* prefix_end,
                                const char* buffer_end);

}  // namespace raw_log_internal
}  // namespace base_raw_log

class VelkAbseilInternalLog {
 public:
  // Abseil's internal log messages, written as normal log lines; severities
  // above FATAL become ERROR, below INFO become INFO.
  static void Hook(absl::LogSeverity severity, const char* file, int line,
                   const std::string& message);
};

#endif  // BASE_AUXILIARY_LOG_HOOKS_H_
