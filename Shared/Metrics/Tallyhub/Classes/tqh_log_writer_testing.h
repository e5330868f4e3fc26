// Helpers for tests of the log writer and the logger: a per-process log
// directory with the usage-log server set, reading log files back, and a
// transformer that records what passes.
#ifndef SHARED_METRICS_TALLYHUB_CLASSES_TQH_LOG_WRITER_TESTING_H_
#define SHARED_METRICS_TALLYHUB_CLASSES_TQH_LOG_WRITER_TESTING_H_

#include <unistd.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "Shared/Metrics/Tallyhub/Classes/tallyhub_logger.h"
#include "Shared/Metrics/Tallyhub/Classes/tqh_log_writer.h"
#include "Shared/Metrics/Tallyhub/Classes/usage_log_wire.pb.h"
#include "absl/flags/flag.h"
#include "absl/strings/match.h"
#include "absl/strings/str_cat.h"
#include "absl/synchronization/mutex.h"
#include "google/protobuf/io/coded_stream.h"
#include "gtest/gtest.h"
#include "platform/file_manager/file_manager.h"

// A fresh directory for one test (removed first), and the usage-log server
// setting pointed at an address for the test's life.
class ScopedUsageLogDirectory {
 public:
  explicit ScopedUsageLogDirectory(const std::string& name, const std::string& server = "https://usage-log.test")
      : path_(absl::StrCat(::testing::TempDir(), "/", name, "_", getpid())),
        saved_server_(absl::GetFlag(FLAGS_usage_log_server_url)) {
    platform::FileManager::RemoveItem(path_, nullptr);
    absl::SetFlag(&FLAGS_usage_log_server_url, server);
  }
  ~ScopedUsageLogDirectory() { absl::SetFlag(&FLAGS_usage_log_server_url, saved_server_); }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
  std::string saved_server_;
};

// Every file under `root` (recursively) whose name passes `keep`, sorted.
inline std::vector<std::string> UsageLogFilesUnder(const std::string& root,
                                                   bool (*keep)(const std::string&)) {
  std::vector<std::string> found;
  std::vector<std::string> names;
  if (!platform::FileManager::ContentsOfDirectory(root, &names, nullptr)) return found;
  for (const std::string& name : names) {
    const std::string path = root + "/" + name;
    std::vector<std::string> inner = UsageLogFilesUnder(path, keep);
    std::vector<std::string> probe;
    if (platform::FileManager::ContentsOfDirectory(path, &probe, nullptr)) {
      found.insert(found.end(), inner.begin(), inner.end());
    } else if (keep(name)) {
      found.push_back(path);
    }
  }
  std::sort(found.begin(), found.end());
  return found;
}

inline bool IsUsageLogFileName(const std::string& name) {
  return name != "context" && name != "state" && name != "uploader.lock" &&
         name != platform::kCacheDirectoryTagName;
}
inline bool IsAnyFileName(const std::string&) { return true; }

// The records of a log file; `whole` false when bytes trail the last one.
inline std::vector<tallyhub::wire::LogEvent> ReadUsageLogRecords(const std::string& path,
                                                                 bool* whole = nullptr) {
  std::string bytes;
  platform::FileManager::ReadFile(path, &bytes, nullptr);
  google::protobuf::io::CodedInputStream input(reinterpret_cast<const uint8_t*>(bytes.data()),
                                               static_cast<int>(bytes.size()));
  std::vector<tallyhub::wire::LogEvent> records;
  bool ok = true;
  while (input.CurrentPosition() < static_cast<int>(bytes.size())) {
    uint32_t length = 0;
    std::string body;
    tallyhub::wire::LogEvent event;
    if (!input.ReadVarint32(&length) || !input.ReadString(&body, static_cast<int>(length)) ||
        !event.ParseFromString(body)) {
      ok = false;
      break;
    }
    records.push_back(std::move(event));
  }
  if (whole != nullptr) *whole = ok;
  return records;
}

// Records the event codes it sees; drops the events when asked.
class RecordingLogTransformer : public TQHTallyhubLogTransformer {
 public:
  explicit RecordingLogTransformer(bool drop = false) : drop_(drop) {}
  std::unique_ptr<VANTRx_TQHTallyhubLogEvent> transform(
      std::unique_ptr<VANTRx_TQHTallyhubLogEvent> event) override {
    absl::MutexLock lock(&mutex_);
    seen_.push_back(event->extension() != nullptr ? event->extension()->SerializeAsString()
                                                  : std::to_string(event->eventCode()));
    if (drop_) return nullptr;
    return event;
  }
  std::vector<std::string> seen() {
    absl::MutexLock lock(&mutex_);
    return seen_;
  }

 private:
  const bool drop_;
  absl::Mutex mutex_;
  std::vector<std::string> seen_;
};

#endif  // SHARED_METRICS_TALLYHUB_CLASSES_TQH_LOG_WRITER_TESTING_H_
