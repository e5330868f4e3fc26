#include "platform/system_log/system_log.h"

#include "absl/flags/flag.h"
#include "absl/log/log.h"
#include "absl/strings/ascii.h"
#include "absl/synchronization/mutex.h"

ABSL_FLAG(bool, system_log_debug, false,
          "Let the system logger write info and debug messages.");

namespace platform {

int SystemLog::MaxLevel() {
  return absl::GetFlag(FLAGS_system_log_debug) ? kSystemLogLevelDebug
                                               : kSystemLogLevelNotice;
}

bool SystemLog::IsValidMessageCode(absl::string_view code) {
  // ^I-[A-Z]{3}[0-9]{6}$
  if (code.size() != 11 || code[0] != 'I' || code[1] != '-') return false;
  for (int i = 2; i < 5; ++i) {
    if (code[i] < 'A' || code[i] > 'Z') return false;
  }
  for (int i = 5; i < 11; ++i) {
    if (!absl::ascii_isdigit(code[i])) return false;
  }
  return true;
}

void SystemLog::Log(int level, absl::string_view service, bool force,
                    absl::string_view message_code, absl::string_view message) {
  if (!force && level > MaxLevel()) return;
  if (!IsValidMessageCode(message_code)) {
    LOG(ERROR) << "System log: invalid message code \"" << message_code
               << "\"; message dropped";
    return;
  }
  // One lock keeps lines whole and in call order across threads.
  static absl::Mutex mutex(absl::kConstInit);
  absl::MutexLock lock(&mutex);
  if (level <= kSystemLogLevelError) {
    LOG(ERROR) << service << "[" << message_code << "] " << message;
  } else if (level == kSystemLogLevelWarning) {
    LOG(WARNING) << service << "[" << message_code << "] " << message;
  } else {
    LOG(INFO) << service << "[" << message_code << "] " << message;
  }
}

}  // namespace platform
