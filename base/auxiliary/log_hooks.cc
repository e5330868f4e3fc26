#include "base/auxiliary/log_hooks.h"

#include <time.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "absl/base/attributes.h"
#include "absl/base/call_once.h"
#include "absl/base/internal/raw_logging.h"
#include "absl/base/internal/sysinfo.h"
#include "absl/log/globals.h"
#include "absl/log/internal/globals.h"
#include "absl/log/internal/log_format.h"
#include "absl/log/internal/log_message.h"
#include "absl/strings/string_view.h"
#include "absl/time/time.h"
#include "absl/types/span.h"
#include "base/stack_dump.h"

namespace base_raw_log {
namespace raw_log_internal {
namespace {

absl::once_flag install_once;

void InstallVelkHooksOnce() {
  absl::raw_logging_internal::RegisterLogFilterAndPrefixHook(
      &VelkLogFilterAndPrefixHook);
  absl::raw_logging_internal::RegisterAbortHook(&VelkAbortHook);
}

bool Below(absl::LogSeverity severity, absl::LogSeverityAtLeast threshold) {
  return static_cast<int>(severity) < static_cast<int>(threshold);
}

absl::string_view Basename(const char* file) {
  const char* base = file;
  for (const char* p = file; *p != '\0'; ++p) {
    if (*p == '/' || *p == '\\') base = p + 1;
  }
  return base;
}

}  // namespace

void InstallVelkHooks() { absl::call_once(install_once, InstallVelkHooksOnce); }

bool VelkLogFilterAndPrefixHook(absl::LogSeverity severity, const char* file,
                                int line, char** buffer, int* size) {
  if ((Below(severity, absl::StderrThreshold()) &&
       severity <= absl::LogSeverity::kWarning &&
       absl::log_internal::IsInitialized()) ||
      Below(severity, absl::MinLogLevel())) {
    return false;
  }
  timespec now;
  const absl::Time time = clock_gettime(CLOCK_REALTIME, &now) == 0
                              ? absl::TimeFromTimespec(now)
                              : absl::UnixEpoch();
  absl::Span<char> rest(*buffer, static_cast<size_t>(std::max(*size, 0)));
  absl::log_internal::FormatLogPrefix(severity, time,
                                      absl::base_internal::GetTID(),
                                      Basename(file), line, rest);
  constexpr absl::string_view kRaw = "RAW: ";
  const size_t raw_length = std::min(kRaw.size(), rest.size());
  memcpy(rest.data(), kRaw.data(), raw_length);
  rest.remove_prefix(raw_length);
  *size -= static_cast<int>(rest.data() - *buffer);
  *buffer = rest.data();
  return true;
}

void VelkAbortHook(const char* file, int line, const char* buffer_start,
                   const char* prefix_end, const char* buffer_end) {
  base::DumpStackTrace(1, base::DebugWriteToStderr, nullptr);
  // The trace is printed; a SIGABRT handler must not print another.
  absl::log_internal::SetSuppressSigabortTrace(true);
  abort();
}

}  // namespace raw_log_internal
}  // namespace base_raw_log

void VelkAbseilInternalLog::Hook(absl::LogSeverity severity, const char* file,
                                 int line, const std::string& message) {
  if (severity > absl::LogSeverity::kFatal) {
    severity = absl::LogSeverity::kError;
  } else if (severity < absl::LogSeverity::kInfo) {
    severity = absl::LogSeverity::kInfo;
  }
  absl::log_internal::LogMessage(file == nullptr ? "" : file, line, severity)
      << message;
}

namespace {

ABSL_ATTRIBUTE_UNUSED const bool hooks_installed = [] {
  base_raw_log::raw_log_internal::InstallVelkHooks();
  absl::raw_logging_internal::RegisterInternalLogFunction(
      &VelkAbseilInternalLog::Hook);
  return true;
}();

}  // namespace
