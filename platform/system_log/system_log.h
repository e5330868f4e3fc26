// The levelled system logger: numbered messages with a service tag, written
// into the project's logging layer in call order.
#ifndef PLATFORM_SYSTEM_LOG_SYSTEM_LOG_H_
#define PLATFORM_SYSTEM_LOG_SYSTEM_LOG_H_

#include "absl/flags/declare.h"
#include "absl/strings/string_view.h"

ABSL_DECLARE_FLAG(bool, system_log_debug);

namespace platform {

// Levels as in syslog.
enum SystemLogLevel {
  kSystemLogLevelError = 3,
  kSystemLogLevelWarning = 4,
  kSystemLogLevelNotice = 5,
  kSystemLogLevelInfo = 6,
  kSystemLogLevelDebug = 7,
};

class SystemLog {
 public:
  // Notice, or debug while --system_log_debug is on.
  static int MaxLevel();
  // Whether `code` has the form "I-XXX000000".
  static bool IsValidMessageCode(absl::string_view code);
  // Writes "<service>[<code>] <message>" at the severity of `level` (error
  // and below to ERROR, warning to WARNING, the rest to INFO). Messages above
  // MaxLevel() are dropped unless `force`; an invalid code drops the message
  // with an error line naming the code.
  static void Log(int level, absl::string_view service, bool force,
                  absl::string_view message_code, absl::string_view message);
};

}  // namespace platform

#endif  // PLATFORM_SYSTEM_LOG_SYSTEM_LOG_H_
