// A verbose-logging site in a file of its own, so that no per-file level set
// by the other logging tests matches it and only the global level decides.
#include "absl/log/log.h"

namespace absl_log_test {

void VlogFromProbe(const char* text) { VLOG(1) << text; }

}  // namespace absl_log_test
