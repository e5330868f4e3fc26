// Verbosity settings behind VLOG: a global level and per-module patterns.
#include <string>
#include <vector>

#include "absl/base/thread_annotations.h"
#include "absl/log/globals.h"
#include "absl/log/vlog_site.h"
#include "absl/strings/numbers.h"
#include "absl/strings/str_split.h"
#include "absl/strings/string_view.h"
#include "absl/synchronization/mutex.h"

namespace absl {
namespace log_internal {

// Starts at 1 so that a fresh site (generation 0) computes its level once.
std::atomic<uint32_t> vlog_generation{1};

namespace {

struct ModuleLevel {
  std::string pattern;
  int level;
};

struct VLogSettings {
  absl::Mutex mutex;
  int global_level ABSL_GUARDED_BY(mutex) = 0;
  std::vector<ModuleLevel> modules ABSL_GUARDED_BY(mutex);  // newest last
};

VLogSettings& Settings() {
  static VLogSettings* const settings = new VLogSettings;
  return *settings;
}

// Glob match with '*' (any run) and '?' (one character).
bool GlobMatches(absl::string_view pattern, absl::string_view text) {
  size_t p = 0, t = 0, star = absl::string_view::npos, resume = 0;
  while (t < text.size()) {
    if (p < pattern.size() && (pattern[p] == '?' || pattern[p] == text[t])) {
      ++p;
      ++t;
    } else if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      resume = t;
    } else if (star != absl::string_view::npos) {
      p = star + 1;
      t = ++resume;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

absl::string_view WithoutExtension(absl::string_view path) {
  const size_t slash = path.rfind('/');
  const size_t dot = path.rfind('.');
  if (dot != absl::string_view::npos &&
      (slash == absl::string_view::npos || dot > slash)) {
    path = path.substr(0, dot);
  }
  return path;
}

bool ModuleMatches(absl::string_view pattern, absl::string_view file) {
  absl::string_view path = WithoutExtension(file);
  if (pattern.find('/') == absl::string_view::npos) {
    const size_t slash = path.rfind('/');
    if (slash != absl::string_view::npos) path = path.substr(slash + 1);
  }
  return GlobMatches(pattern, path);
}

int LevelForFileLocked(VLogSettings& settings, absl::string_view file)
    ABSL_EXCLUSIVE_LOCKS_REQUIRED(settings.mutex) {
  for (auto it = settings.modules.rbegin(); it != settings.modules.rend(); ++it) {
    if (ModuleMatches(it->pattern, file)) return it->level;
  }
  return settings.global_level;
}

}  // namespace
}  // namespace log_internal

bool VLogSite::SlowIsEnabled(int level) {
  log_internal::VLogSettings& settings = log_internal::Settings();
  absl::MutexLock lock(&settings.mutex);
  const uint32_t generation = log_internal::vlog_generation.load();
  const int file_level = log_internal::LevelForFileLocked(settings, file_);
  cache_.store((static_cast<uint64_t>(generation) << 32) |
                   static_cast<uint32_t>(file_level),
               std::memory_order_release);
  return level <= file_level;
}

int SetGlobalVLogLevel(int level) {
  log_internal::VLogSettings& settings = log_internal::Settings();
  absl::MutexLock lock(&settings.mutex);
  const int previous = settings.global_level;
  settings.global_level = level;
  log_internal::vlog_generation.fetch_add(1);
  return previous;
}

int SetVLogLevel(absl::string_view module_pattern, int level) {
  log_internal::VLogSettings& settings = log_internal::Settings();
  absl::MutexLock lock(&settings.mutex);
  int previous = settings.global_level;
  for (auto it = settings.modules.rbegin(); it != settings.modules.rend(); ++it) {
    if (it->pattern == module_pattern) {
      previous = it->level;
      break;
    }
  }
  settings.modules.push_back({std::string(module_pattern), level});
  log_internal::vlog_generation.fetch_add(1);
  return previous;
}

void SetVModule(absl::string_view vmodule) {
  std::vector<log_internal::ModuleLevel> modules;
  for (absl::string_view entry : absl::StrSplit(vmodule, ',', absl::SkipEmpty())) {
    const size_t equals = entry.rfind('=');
    int level;
    if (equals == absl::string_view::npos || equals == 0 ||
        !absl::SimpleAtoi(entry.substr(equals + 1), &level)) {
      continue;
    }
    modules.push_back({std::string(entry.substr(0, equals)), level});
  }
  log_internal::VLogSettings& settings = log_internal::Settings();
  absl::MutexLock lock(&settings.mutex);
  settings.modules = std::move(modules);
  log_internal::vlog_generation.fetch_add(1);
}

}  // namespace absl
