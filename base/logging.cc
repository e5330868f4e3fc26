#include "base/logging.h"

#include <cstdint>

#include "absl/base/call_once.h"
#include "absl/base/thread_annotations.h"
#include "absl/flags/flag.h"
#include "absl/log/check.h"
#include "absl/log/flags.h"
#include "absl/log/globals.h"
#include "absl/log/initialize.h"
#include "absl/log/log_entry.h"
#include "absl/log/log_sink_registry.h"
#include "absl/synchronization/mutex.h"
#include "base/commandlineflags.h"
#include "base/logging_dirs.h"

namespace VANTRx_base_logging {
namespace {

struct Counters {
  absl::Mutex mutex;
  int64_t messages[4] ABSL_GUARDED_BY(mutex) = {0, 0, 0, 0};
  int64_t bytes[4] ABSL_GUARDED_BY(mutex) = {0, 0, 0, 0};
};

Counters& GetCounters() {
  static Counters* const counters = new Counters;
  return *counters;
}

int SeverityIndex(absl::LogSeverity severity) {
  const int index = static_cast<int>(severity);
  if (index < 0) return 0;
  if (index > 3) return 2;
  return index;
}

}  // namespace

InitializationCompletion InitializeRemoteDebugLogging() { return nullptr; }

InitializationCompletion Initialize() {
  CHECK(logging_internal::LoggingFlagsParsed())
      << "base_logging::Initialize() must be called after flag parsing";
  InitializationCompletion completion = InitializeRemoteDebugLogging();
  if ((base::WasPresentOnCommandLine("logtostderr") ||
       base::WasPresentOnCommandLine("alsologtostderr")) &&
      base::WasPresentOnCommandLine("stderrthreshold")) {
    absl::SetStderrThreshold(
        static_cast<absl::LogSeverityAtLeast>(absl::GetFlag(FLAGS_stderrthreshold)));
  }
  absl::InitializeLog();
  // The logging layer refuses a second registration of one sink.
  static absl::once_flag registered;
  absl::call_once(registered, [] {
    static MessageCounterSink* const sink = new MessageCounterSink;
    absl::AddLogSink(sink);
  });
  return completion;
}

int64_t LoggedMessages(absl::LogSeverity severity) {
  Counters& counters = GetCounters();
  absl::MutexLock lock(&counters.mutex);
  return counters.messages[SeverityIndex(severity)];
}

int64_t LoggedBytes(absl::LogSeverity severity) {
  Counters& counters = GetCounters();
  absl::MutexLock lock(&counters.mutex);
  return counters.bytes[SeverityIndex(severity)];
}

void StatusMessageHook(absl::string_view) {}

void MessageCounterSink::Send(const absl::LogEntry& entry) {
  Counters& counters = GetCounters();
  const int index = SeverityIndex(entry.log_severity());
  absl::MutexLock lock(&counters.mutex);
  ++counters.messages[index];
  counters.bytes[index] +=
      static_cast<int64_t>(entry.text_message_with_prefix_and_newline().size());
}

}  // namespace VANTRx_base_logging
