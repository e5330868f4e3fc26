// Per-source-file verbosity, cached at each VLOG call site.
#ifndef PLATFORM_ABSL_LOG_ABSL_LOG_VLOG_SITE_H_
#define PLATFORM_ABSL_LOG_ABSL_LOG_VLOG_SITE_H_

#include <atomic>
#include <cstdint>

#include "absl/base/optimization.h"

namespace absl {
namespace log_internal {
// Bumped whenever a verbosity setting changes; sites recompute lazily.
extern std::atomic<uint32_t> vlog_generation;
}  // namespace log_internal

class VLogSite {
 public:
  explicit constexpr VLogSite(const char* file) : file_(file), cache_(0) {}
  VLogSite(const VLogSite&) = delete;
  VLogSite& operator=(const VLogSite&) = delete;

  bool IsEnabled(int level) {
    const uint64_t cache = cache_.load(std::memory_order_acquire);
    if (ABSL_PREDICT_TRUE(
            static_cast<uint32_t>(cache >> 32) ==
            log_internal::vlog_generation.load(std::memory_order_acquire))) {
      return level <= static_cast<int32_t>(static_cast<uint32_t>(cache));
    }
    return SlowIsEnabled(level);
  }

  const char* file() const { return file_; }

 private:
  bool SlowIsEnabled(int level);

  const char* const file_;
  // Generation (high 32 bits) and the file's level (low 32 bits).
  std::atomic<uint64_t> cache_;
};

}  // namespace absl

#endif  // PLATFORM_ABSL_LOG_ABSL_LOG_VLOG_SITE_H_
