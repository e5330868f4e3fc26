#include "platform/app_services/app_services.h"

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "absl/base/thread_annotations.h"
#include "absl/debugging/symbolize.h"
#include "absl/log/internal/stack_trace.h"
#include "absl/strings/str_format.h"
#include "absl/synchronization/mutex.h"

namespace platform {
namespace {

struct Settings {
  absl::Mutex mu;
  std::string bundle_path ABSL_GUARDED_BY(mu);
  std::string documents ABSL_GUARDED_BY(mu);
  std::string caches ABSL_GUARDED_BY(mu);
  bool capturing ABSL_GUARDED_BY(mu) = false;
  std::vector<std::string> captured ABSL_GUARDED_BY(mu);
};

Settings& GetSettings() {
  static Settings* const settings = new Settings;
  return *settings;
}

std::string ExecutableDirectory() {
  std::string path(4096, '\0');
  const ssize_t n = readlink("/proc/self/exe", path.data(), path.size());
  if (n <= 0 || static_cast<size_t>(n) >= path.size()) return "";
  path.resize(static_cast<size_t>(n));
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return "";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string EnvOr(const char* name, const std::string& fallback) {
  const char* value = std::getenv(name);
  return value != nullptr && value[0] != '\0' ? std::string(value) : fallback;
}

std::string Home() { return EnvOr("HOME", ""); }

}  // namespace

std::string AppServices::BundlePath() {
  Settings& s = GetSettings();
  {
    absl::MutexLock lock(&s.mu);
    if (!s.bundle_path.empty()) return s.bundle_path;
  }
  return ExecutableDirectory();
}

void AppServices::SetBundlePath(const std::string& path) {
  Settings& s = GetSettings();
  absl::MutexLock lock(&s.mu);
  s.bundle_path = path;
}

std::string AppServices::DocumentsDirectory() {
  Settings& s = GetSettings();
  {
    absl::MutexLock lock(&s.mu);
    if (!s.documents.empty()) return s.documents;
  }
  return EnvOr("XDG_DOCUMENTS_DIR", Home() + "/Documents");
}

void AppServices::SetDocumentsDirectory(const std::string& path) {
  Settings& s = GetSettings();
  absl::MutexLock lock(&s.mu);
  s.documents = path;
}

std::string AppServices::CachesDirectory() {
  Settings& s = GetSettings();
  {
    absl::MutexLock lock(&s.mu);
    if (!s.caches.empty()) return s.caches;
  }
  return EnvOr("XDG_CACHE_HOME", Home() + "/.cache");
}

void AppServices::SetCachesDirectory(const std::string& path) {
  Settings& s = GetSettings();
  absl::MutexLock lock(&s.mu);
  s.caches = path;
}

void AppServices::WriteSystemLog(absl::string_view message) {
  Settings& s = GetSettings();
  absl::MutexLock lock(&s.mu);
  if (s.capturing) {
    s.captured.emplace_back(message);
    return;
  }
  std::fprintf(stderr, "%.*s\n", static_cast<int>(message.size()),
               message.data());
}

int AppServices::ProcessorCount() {
  const long n = sysconf(_SC_NPROCESSORS_ONLN);
  return n > 0 ? static_cast<int>(n) : 1;
}

std::vector<std::string> AppServices::CallStackSymbols() {
  void* frames[64];
  const int depth = absl::log_internal::CaptureStackTrace(frames, 64, /*skip_count=*/1);
  std::vector<std::string> symbols;
  symbols.reserve(depth);
  for (int i = 0; i < depth; ++i) {
    char name[512];
    const char* symbol =
        absl::Symbolize(frames[i], name, sizeof(name)) ? name : "(unknown)";
    symbols.push_back(absl::StrFormat("%-3d %p %s", i, frames[i], symbol));
  }
  return symbols;
}

int64_t AppServices::FreePhysicalMemory() {
  const long pages = sysconf(_SC_AVPHYS_PAGES);
  const long page_size = sysconf(_SC_PAGESIZE);
  if (pages <= 0 || page_size <= 0) return 0;
  return static_cast<int64_t>(pages) * page_size;
}

uint64_t AppServices::TickCount() {
  return static_cast<uint64_t>(
      std::chrono::duration_cast<std::chrono::nanoseconds>(
          std::chrono::steady_clock::now().time_since_epoch())
          .count());
}

void AppServices::TickTimebase(uint32_t* numerator, uint32_t* denominator) {
  // Ticks are nanoseconds.
  *numerator = 1;
  *denominator = 1;
}

SystemLogCapture::SystemLogCapture() {
  Settings& s = GetSettings();
  absl::MutexLock lock(&s.mu);
  s.capturing = true;
  s.captured.clear();
}

SystemLogCapture::~SystemLogCapture() {
  Settings& s = GetSettings();
  absl::MutexLock lock(&s.mu);
  s.capturing = false;
  s.captured.clear();
}

std::vector<std::string> SystemLogCapture::Messages() const {
  Settings& s = GetSettings();
  absl::MutexLock lock(&s.mu);
  return s.captured;
}

}  // namespace platform
