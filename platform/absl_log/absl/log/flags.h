// The logging layer's settings as command-line flags. Each flag pushes its
// value into the layer when it changes (and once at start-up):
//   --v, --vmodule             VLOG verbosity, globally and per file pattern
//   --minloglevel              lines below it are dropped (0 INFO .. 3 FATAL)
//   --stderrthreshold          lines at or above it go to standard error
//   --logtostderr, --alsologtostderr   every line goes to standard error
// The defaults keep the layer's own defaults.
#ifndef PLATFORM_ABSL_LOG_ABSL_LOG_FLAGS_H_
#define PLATFORM_ABSL_LOG_ABSL_LOG_FLAGS_H_

#include <string>

#include "absl/flags/declare.h"

// OpenFst (libfst) exports a global `int32 FLAGS_v`: a flag object under the
// same symbol would take its place in every program linking both, and
// libfst would read our object as its integer. The flag object therefore
// has a symbol of its own; code here still names it FLAGS_v.
#define FLAGS_v FLAGS_lw_log_v
ABSL_DECLARE_FLAG(int, v);
ABSL_DECLARE_FLAG(std::string, vmodule);
ABSL_DECLARE_FLAG(bool, logtostderr);
ABSL_DECLARE_FLAG(bool, alsologtostderr);
ABSL_DECLARE_FLAG(int, stderrthreshold);
ABSL_DECLARE_FLAG(int, minloglevel);

#endif  // PLATFORM_ABSL_LOG_ABSL_LOG_FLAGS_H_
