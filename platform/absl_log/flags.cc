#include "absl/log/flags.h"

#include <algorithm>
#include <string>

#include "absl/base/log_severity.h"
#include "absl/flags/flag.h"
#include "absl/log/globals.h"

namespace {

absl::LogSeverityAtLeast ClampedSeverity(int value) {
  return static_cast<absl::LogSeverityAtLeast>(std::clamp(value, 0, 3));
}

}  // namespace

ABSL_FLAG(int, v, 0, "Verbosity of VLOG for files without a --vmodule entry")
    .OnUpdate([] { absl::SetGlobalVLogLevel(absl::GetFlag(FLAGS_v)); });

ABSL_FLAG(std::string, vmodule, "",
          "Per-file VLOG verbosity: pattern=level,... (glob over file names "
          "without extension)")
    .OnUpdate([] { absl::SetVModule(absl::GetFlag(FLAGS_vmodule)); });

ABSL_FLAG(bool, logtostderr, false, "Write every log line to standard error")
    .OnUpdate([] {
      if (absl::GetFlag(FLAGS_logtostderr)) {
        absl::SetStderrThreshold(absl::LogSeverityAtLeast::kInfo);
      }
    });

ABSL_FLAG(bool, alsologtostderr, false,
          "Write every log line to standard error as well")
    .OnUpdate([] {
      if (absl::GetFlag(FLAGS_alsologtostderr)) {
        absl::SetStderrThreshold(absl::LogSeverityAtLeast::kInfo);
      }
    });

ABSL_FLAG(int, stderrthreshold, 0,
          "Log lines at or above this severity go to standard error "
          "(0 INFO, 1 WARNING, 2 ERROR, 3 FATAL)")
    .OnUpdate([] {
      absl::SetStderrThreshold(ClampedSeverity(absl::GetFlag(FLAGS_stderrthreshold)));
    });

ABSL_FLAG(int, minloglevel, 0,
          "Log lines below this severity are dropped (0 INFO .. 3 FATAL)")
    .OnUpdate([] {
      absl::SetMinLogLevel(ClampedSeverity(absl::GetFlag(FLAGS_minloglevel)));
    });
