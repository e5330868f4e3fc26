// A destination of log lines besides standard error.
#ifndef PLATFORM_ABSL_LOG_ABSL_LOG_LOG_SINK_H_
#define PLATFORM_ABSL_LOG_ABSL_LOG_LOG_SINK_H_

#include "absl/log/log_entry.h"

namespace absl {

class LogSink {
 public:
  virtual ~LogSink() = default;
  // Called once per line, possibly from several threads at once.
  virtual void Send(const absl::LogEntry& entry) = 0;
  virtual void Flush() {}
};

}  // namespace absl

#endif  // PLATFORM_ABSL_LOG_ABSL_LOG_LOG_SINK_H_
