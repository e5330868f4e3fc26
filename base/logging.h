// Finishing the logging set-up once the flags are parsed, and counters of
// the messages and bytes logged per severity.
#ifndef BASE_LOGGING_H_
#define BASE_LOGGING_H_

#include <cstdint>

#include "absl/base/log_severity.h"
#include "absl/log/log_sink.h"
#include "absl/strings/string_view.h"

namespace VANTRx_base_logging {

// Run by process initialisation when it has finished; null when there is
// nothing to run.
using InitializationCompletion = void (*)();

// Applies the logging flags and starts counting messages. Fatal before the
// flags are parsed (logging_internal::SetLoggingFlagsParsed()). The counting
// sink is registered by the first call only.
InitializationCompletion Initialize();

// Remote debug logging is not offered: sets up nothing, returns null.
InitializationCompletion InitializeRemoteDebugLogging();

// Totals since Initialize(). Severities below INFO read INFO, above FATAL
// read ERROR.
int64_t LoggedMessages(absl::LogSeverity severity);
int64_t LoggedBytes(absl::LogSeverity severity);

// Receives the text of each flag error; does nothing.
void StatusMessageHook(absl::string_view text);

// Counts each line: one message, and its length with prefix and newline.
class MessageCounterSink : public absl::LogSink {
 public:
  void Send(const absl::LogEntry& entry) override;
  void Flush() override {}
};

}  // namespace VANTRx_base_logging

#endif  // BASE_LOGGING_H_
