// Reading back what the flag library logged through the shared log writer,
// and committed snapshots of the library's own package, for tests.
#ifndef SHARED_METRICS_FLAGWELL_CLASSES_PRIVATE_FQW_FLAGWELL_LOGGING_TESTING_H_
#define SHARED_METRICS_FLAGWELL_CLASSES_PRIVATE_FQW_FLAGWELL_LOGGING_TESTING_H_

#include <string>
#include <utility>
#include <vector>

#include "Shared/Metrics/Flagwell/Classes/FlatFile/fqw_tidemark_sync_testing.h"
#include "Shared/Metrics/Flagwell/Classes/fqw_flagwell_util.h"
#include "Shared/Metrics/Tallyhub/Classes/log_context.pb.h"
#include "Shared/Metrics/Tallyhub/Classes/tqh_log_writer.h"
#include "Shared/Metrics/Tallyhub/Classes/tqh_log_writer_testing.h"
#include "platform/file_manager/file_manager.h"

struct FQWLoggedEvent {
  int64_t logSource;
  tallyhub::wire::LogEvent event;
};

// Every event written under `root` so far (the shared writer flushed
// first), with the log source of its context.
inline std::vector<FQWLoggedEvent> FQWLoggedEventsUnder(const std::string& root) {
  VANTRx_TQHLogWriter::sharedInstance().flush();
  std::vector<FQWLoggedEvent> events;
  for (const std::string& context_file :
       UsageLogFilesUnder(root, [](const std::string& name) { return name == "context"; })) {
    const std::string directory = context_file.substr(0, context_file.rfind('/'));
    std::string bytes;
    platform::FileManager::ReadFile(context_file, &bytes, nullptr);
    tallyhub::ios::LogContext context;
    context.ParseFromString(bytes);
    for (const std::string& log_file : UsageLogFilesUnder(directory, &IsUsageLogFileName)) {
      for (tallyhub::wire::LogEvent& event : ReadUsageLogRecords(log_file)) {
        events.push_back({context.log_source(), std::move(event)});
      }
    }
  }
  return events;
}

// A committed snapshot of `package` for `user` holding integer params.
inline experiments::flagwell::ios::ConfigurationSnapshot FQWCommittedSnapshot(
    const std::string& package, const std::string& user,
    std::vector<std::pair<std::string, int64_t>> params) {
  experiments::flagwell::ios::ConfigurationSnapshot snapshot;
  *snapshot.mutable_tidemark_response() =
      FQWTestAnswer(package, 1, absl::nullopt, std::move(params));
  snapshot.mutable_tidemark_response()->set_experiment_token("token-" + package);
  snapshot.set_obfuscated_vessa_id(user);
  snapshot.set_snapshot_token("snapshot-" + package);
  snapshot.set_server_configuration_version(7);
  return snapshot;
}

#endif  // SHARED_METRICS_FLAGWELL_CLASSES_PRIVATE_FQW_FLAGWELL_LOGGING_TESTING_H_
