#include "Shared/ServiceRegistry/Source/Private/srl_report.h"

#include <cstdlib>

#include "platform_utilities/kzp_log_message.h"
#include "platform_utilities/qzc_error_handler.h"

void VANTRx_SRLReport(const char* file, const char* function, int line,
                      absl::string_view format,
                      absl::Span<const platform::LogArgument> arguments) {
  VANTRx_QZCErrorHandler::Register();
  VANTRx_KZPLogInternal(kKZPLogLevelFatal, file, function, line, nullptr,
                        format, arguments);
}

void VANTRx_SRLReportAndAbort(const char* file, const char* function, int line,
                              absl::string_view format,
                              absl::Span<const platform::LogArgument> arguments) {
  VANTRx_SRLReport(file, function, line, format, arguments);
  std::abort();
}
