// Process-wide logging state and the directories that log and temporary
// files belong in.
#ifndef BASE_LOGGING_DIRS_H_
#define BASE_LOGGING_DIRS_H_

#include <string>
#include <vector>

#include "absl/flags/declare.h"

ABSL_DECLARE_FLAG(std::string, log_dir);
ABSL_DECLARE_FLAG(std::string, log_link);

namespace VANTRx_base_logging {

// Whether log output goes to files; true until told otherwise.
bool LogToFiles();
void EnableLogToFiles(bool enable);

namespace logging_internal {

// Set once process initialisation has parsed the logging settings.
void SetLoggingFlagsParsed();
bool LoggingFlagsParsed();

// --log_dir when set (text unchanged), else TempDirectories(). Computed on
// the first call and fixed afterwards.
std::vector<std::string> LoggingDirectories();

}  // namespace logging_internal
}  // namespace VANTRx_base_logging

namespace base {
namespace internal {

// $TEST_TMPDIR, $TMPDIR and $TMP when set and non-empty, then
// /export/hda3/tmp and /tmp; each ends in '/'.
std::vector<std::string> TempDirectories();
// The entries of TempDirectories() that exist, in the same order.
std::vector<std::string> ExistingTempDirectories();

}  // namespace internal
}  // namespace base

#endif  // BASE_LOGGING_DIRS_H_
