// How the service registry reports its callers' errors: the error handler is
// registered, then the message is logged at level 4 (fatal) through the
// platform log, with its arguments as plain parameters.
#ifndef SHARED_SERVICEREGISTRY_SOURCE_PRIVATE_SRL_REPORT_H_
#define SHARED_SERVICEREGISTRY_SOURCE_PRIVATE_SRL_REPORT_H_

#include "absl/strings/string_view.h"
#include "absl/types/span.h"
#include "platform/toolbox_log/log_arguments.h"

void VANTRx_SRLReport(const char* file, const char* function, int line,
                      absl::string_view format,
                      absl::Span<const platform::LogArgument> arguments = {});

// Reports, then stops the process: for a host's programming errors.
[[noreturn]] void VANTRx_SRLReportAndAbort(
    const char* file, const char* function, int line, absl::string_view format,
    absl::Span<const platform::LogArgument> arguments = {});

#define SRL_REPORT(format, ...) \
  VANTRx_SRLReport(__FILE__, __func__, __LINE__, format, {__VA_ARGS__})
#define SRL_REPORT_AND_ABORT(format, ...) \
  VANTRx_SRLReportAndAbort(__FILE__, __func__, __LINE__, format, {__VA_ARGS__})

#endif  // SHARED_SERVICEREGISTRY_SOURCE_PRIVATE_SRL_REPORT_H_
