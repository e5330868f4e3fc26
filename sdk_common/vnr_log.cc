#include "sdk_common/vnr_log.h"

#include <string>

#include "absl/strings/str_format.h"
#include "platform/system_log/system_log.h"

void VNRLog(int level, long messageNumber, absl::string_view message) {
  std::string code = absl::StrFormat("I-VNR%06ld", messageNumber);
  platform::SystemLog::Log(level, "[Vantor]", /*force=*/false, code, message);
}
