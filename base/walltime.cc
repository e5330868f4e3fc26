#include "base/walltime.h"

#include <limits>

#include "absl/base/internal/cycleclock.h"
#include "absl/time/clock.h"

namespace base {

WallTime ToWallTime(absl::Time t) {
  const absl::Duration since_epoch = t - absl::UnixEpoch();
  const int64_t seconds = absl::time_internal::GetRepHi(since_epoch);
  if (since_epoch == absl::InfiniteDuration() ||
      since_epoch == -absl::InfiniteDuration()) {
    return seconds < 0 ? -std::numeric_limits<double>::infinity()
                       : std::numeric_limits<double>::infinity();
  }
  // The low part counts quarter nanoseconds.
  return static_cast<double>(seconds) +
         absl::time_internal::GetRepLo(since_epoch) * 2.5e-10;
}

absl::Time FromWallTime(WallTime w) {
  return absl::UnixEpoch() + absl::Seconds(w);
}

}  // namespace base

int64_t WallTime_CPS() {
  return static_cast<int64_t>(absl::base_internal::CycleClock::Frequency());
}

double WallTime_SPC() {
  return 1.0 / absl::base_internal::CycleClock::Frequency();
}

std::pair<WallTime, int64_t> WallTimeConverter::Now() {
  const WallTime now = base::ToWallTime(absl::Now());
  return {now, absl::base_internal::CycleClock::Now()};
}
