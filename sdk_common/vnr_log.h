// Numbered log lines of the SDK: code "I-VNR" and six digits, tag
// "[Vantor]", at the system logger's levels.
#ifndef SDK_COMMON_VNR_LOG_H_
#define SDK_COMMON_VNR_LOG_H_

#include "absl/strings/string_view.h"

enum VNRLogLevel {
  VNRLogLevelError = 3,
  VNRLogLevelWarning = 4,
  VNRLogLevelNotice = 5,
  VNRLogLevelInfo = 6,
  VNRLogLevelDebug = 7,
};

// `message` is the finished text (callers format it with absl::StrFormat).
// Never pass secrets or texts being translated.
void VNRLog(int level, long messageNumber, absl::string_view message);

#endif  // SDK_COMMON_VNR_LOG_H_
