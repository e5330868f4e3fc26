// Process-wide logging settings.
#ifndef PLATFORM_ABSL_LOG_ABSL_LOG_GLOBALS_H_
#define PLATFORM_ABSL_LOG_ABSL_LOG_GLOBALS_H_

#include "absl/base/log_severity.h"
#include "absl/strings/string_view.h"

namespace absl {

// Lines below this severity are dropped everywhere (FATAL always passes).
absl::LogSeverityAtLeast MinLogLevel();
void SetMinLogLevel(absl::LogSeverityAtLeast severity);

// Lines at or above this severity are also written to standard error.
absl::LogSeverityAtLeast StderrThreshold();
void SetStderrThreshold(absl::LogSeverityAtLeast severity);

// Verbosity of VLOG for files without a more specific setting (like --v).
// Returns the previous value.
int SetGlobalVLogLevel(int level);

// Verbosity for the source files matching `module_pattern` (like one entry
// of --vmodule). The pattern is a glob ('*', '?') matched against the file's
// base name without extension, or against its path without extension when it
// contains a '/'. Later settings take precedence over earlier ones. Returns
// the level the pattern's files had before.
int SetVLogLevel(absl::string_view module_pattern, int level);

// Applies a whole --vmodule value: "pattern=level,pattern=level,...". Its
// patterns replace every per-module level set before (so "" clears them);
// malformed entries are skipped.
void SetVModule(absl::string_view vmodule);

// Controls the stack trace written after a FATAL line.
void EnableSymbolizeLogStackTrace(bool on);
void SetMaxFramesInLogStackTrace(int max_num_frames);

}  // namespace absl

#endif  // PLATFORM_ABSL_LOG_ABSL_LOG_GLOBALS_H_
