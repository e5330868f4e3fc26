#include "file/bandwidthlimit/ratelimit.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "absl/log/check.h"
#include "absl/log/log.h"
#include "absl/time/time.h"
#include "util/time/clock.h"

namespace file {
namespace bandwidthlimit {

RateLimit::RateLimit(int64_t bandwidth, Policy policy, bool record_events,
                     util::Clock* clock)
    : BandwidthLimit(record_events, clock),
      bandwidth_(bandwidth),
      policy_(policy) {}

double RateLimit::ComputeDelay(int64_t delta) {
  VLOG(5) << "ComputeDelay, delta: " << delta;
  const int64_t rate = bandwidth();
  if (rate == std::numeric_limits<int64_t>::max()) return 0;
  CHECK(delta >= 0);
  const absl::Time now = clock()->TimeNow();
  if (start_time_ <= absl::UnixEpoch()) {
    bytes_ = delta;
    start_time_ = last_time_ = now;
    return 0;
  }
  const bool per_piece = policy_ == kSinceLastThrottle;
  const absl::Time base = per_piece ? last_time_ : start_time_;
  const int64_t wanted_bytes = per_piece ? delta : bytes_ + delta;
  const double elapsed = absl::ToDoubleSeconds(now - base);
  const double wanted =
      static_cast<double>(wanted_bytes) / static_cast<double>(rate);
  VLOG(5) << "wanted: " << wanted << ", elapsed: " << elapsed
          << ", delta: " << wanted_bytes << ", current_bandwidth: " << rate;
  return std::max(wanted - elapsed, 0.0);
}

double RateLimit::Throttle(int64_t delta) {
  const double delay_ms = ComputeDelay(delta) * 1000;
  const double sleep_ms = std::max(delay_ms - accumulated_sleep_error_ms_, 0.0);
  const int64_t sleep_whole_ms = static_cast<int64_t>(sleep_ms + 0.5);
  double slept_ms = 0;
  if (sleep_whole_ms >= 1) {
    const absl::Time before = clock()->TimeNow();
    clock()->Sleep(absl::Milliseconds(sleep_whole_ms));
    slept_ms = absl::ToDoubleMilliseconds(clock()->TimeNow() - before);
  }
  VLOG(5) << " time_diff: " << delay_ms;
  const double sleep_error_ms = slept_ms - sleep_ms;
  VLOG(5) << " sleep_time: " << sleep_ms << " sleep_error: " << sleep_error_ms
          << " accumulated_sleep_error_ms_: " << accumulated_sleep_error_ms_;
  accumulated_sleep_error_ms_ =
      (sleep_error_ms + 3 * accumulated_sleep_error_ms_) / 4;
  last_time_ = clock()->TimeNow();
  bytes_ += delta;
  return sleep_ms / 1000;
}

void RateLimit::Done() {
  bytes_ = 0;
  start_time_ = last_time_ = absl::UnixEpoch();
}

}  // namespace bandwidthlimit
}  // namespace file
