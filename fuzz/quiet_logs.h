// Silences the logs of a fuzz target once: refused input logs its reasons,
// and logging would slow the run. Fatal lines still show.
#ifndef FUZZ_QUIET_LOGS_H_
#define FUZZ_QUIET_LOGS_H_

#include "absl/log/globals.h"
#include "google/protobuf/stubs/logging.h"

namespace lw_fuzz {

inline void QuietLogs() {
  static const bool quiet = [] {
    absl::SetMinLogLevel(absl::LogSeverityAtLeast::kFatal);
    google::protobuf::SetLogHandler(nullptr);
    return true;
  }();
  (void)quiet;
}

}  // namespace lw_fuzz

#endif  // FUZZ_QUIET_LOGS_H_
