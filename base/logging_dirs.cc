#include "base/logging_dirs.h"

#include <unistd.h>

#include <atomic>
#include <cstdlib>

#include "absl/base/thread_annotations.h"
#include "absl/flags/flag.h"
#include "absl/strings/match.h"
#include "absl/synchronization/mutex.h"

namespace {

const char* NonEmptyEnv(const char* name) {
  const char* value = getenv(name);
  return value != nullptr && value[0] != '\0' ? value : nullptr;
}

std::string DefaultLogDir() {
  for (const char* name : {"QUILLON_LOG_DIR", "TEST_TMPDIR"}) {
    if (const char* value = NonEmptyEnv(name)) return value;
  }
  return "";
}

}  // namespace

// The default is computed when the flag is first read.
ABSL_FLAG(std::string, log_dir, DefaultLogDir(),
          "Directory for log files; default from $QUILLON_LOG_DIR or "
          "$TEST_TMPDIR");
ABSL_FLAG(std::string, log_link, "", "Unused");

namespace VANTRx_base_logging {
namespace {
std::atomic<bool> log_to_files{true};
std::atomic<bool> logging_flags_parsed{false};
}  // namespace

bool LogToFiles() { return log_to_files.load(); }
void EnableLogToFiles(bool enable) { log_to_files.store(enable); }

namespace logging_internal {

void SetLoggingFlagsParsed() {
  logging_flags_parsed.store(true, std::memory_order_release);
}

bool LoggingFlagsParsed() {
  return logging_flags_parsed.load(std::memory_order_acquire);
}

std::vector<std::string> LoggingDirectories() {
  static absl::Mutex directories_mutex(absl::kConstInit);
  static std::vector<std::string>* directories
      ABSL_GUARDED_BY(directories_mutex) = nullptr;
  absl::MutexLock lock(&directories_mutex);
  if (directories == nullptr) {
    const std::string log_dir = absl::GetFlag(FLAGS_log_dir);
    directories = log_dir.empty()
                      ? new std::vector<std::string>(
                            base::internal::TempDirectories())
                      : new std::vector<std::string>{log_dir};
  }
  return *directories;
}

}  // namespace logging_internal
}  // namespace VANTRx_base_logging

namespace base {
namespace internal {

std::vector<std::string> TempDirectories() {
  std::vector<std::string> directories;
  auto add = [&directories](std::string dir) {
    if (!absl::EndsWith(dir, "/")) dir.push_back('/');
    directories.push_back(std::move(dir));
  };
  for (const char* name : {"TEST_TMPDIR", "TMPDIR", "TMP"}) {
    if (const char* value = NonEmptyEnv(name)) add(value);
  }
  add("/export/hda3/tmp");
  add("/tmp");
  return directories;
}

std::vector<std::string> ExistingTempDirectories() {
  std::vector<std::string> existing;
  for (std::string& dir : TempDirectories()) {
    if (access(dir.c_str(), F_OK) == 0) existing.push_back(std::move(dir));
  }
  return existing;
}

}  // namespace internal
}  // namespace base
