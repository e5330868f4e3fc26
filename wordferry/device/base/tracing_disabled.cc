#include "wordferry/device/base/tracing_disabled.h"

#include "absl/flags/flag.h"
#include "absl/log/log.h"

ABSL_FLAG(std::string, wordferry_save_zvt, "", "");
ABSL_FLAG(int32_t, wordferry_save_zvt_period, 0, "");

namespace wordferry {
namespace device {

void InitializeTracing() {
  if (absl::GetFlag(FLAGS_wordferry_save_zvt).empty()) return;
  LOG(WARNING).AtLocation("wordferry/device/base/tracing_disabled", 24)
      << "ZVT trace save requested but ZVT is not compiled in. "
      << "Enable by building with --define=GLOBAL_ZVT_ENABLE=1.";
}

void FlushTrace() {}

}  // namespace device
}  // namespace wordferry
