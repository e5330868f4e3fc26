// Sinks that receive every log line of the process.
#ifndef PLATFORM_ABSL_LOG_ABSL_LOG_LOG_SINK_REGISTRY_H_
#define PLATFORM_ABSL_LOG_ABSL_LOG_LOG_SINK_REGISTRY_H_

#include "absl/log/log_sink.h"

namespace absl {

// The sink must stay alive until it is removed. Adding a sink twice is a
// fatal error; removing one that was not added does nothing.
void AddLogSink(absl::LogSink* sink);
void RemoveLogSink(absl::LogSink* sink);
void FlushLogSinks();

}  // namespace absl

#endif  // PLATFORM_ABSL_LOG_ABSL_LOG_LOG_SINK_REGISTRY_H_
