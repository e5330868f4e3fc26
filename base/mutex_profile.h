// Readers of the contention profile: time threads spent waiting on mutexes
// (scaled up by the sampling period), its share of elapsed time, a reset,
// and a snapshot of the table as a profile.
#ifndef BASE_MUTEX_PROFILE_H_
#define BASE_MUTEX_PROFILE_H_

#include <cstdint>
#include <memory>

#include "absl/time/time.h"
#include "base/profile.h"

namespace base {

// The wait accumulated before the last reset plus the current wait.
absl::Duration GetMutexWaitTime();
// The wait recorded since the last reset; reads without the lock.
absl::Duration GetMutexWaitDurationSinceLastReset();
// The current wait as a percentage of the uptime since the last reset; 0
// while no time has passed.
double GetMutexWaitPercentage();
// Folds the current wait into the accumulated one and clears the table.
void ResetMutexProfileData();
// A copy of the table; `period` receives the sampling period, `elapsed` the
// uptime since the last reset.
std::unique_ptr<Profile> GetMutexProfile(int64_t* period,
                                         absl::Duration* elapsed);

namespace internal {
// Replaces the cycle frequency (cycles per second) and the uptime the
// readers use; zero and null restore the real ones.
void SetMutexProfileClockForTesting(double cycle_frequency,
                                    absl::Duration (*uptime)());
}  // namespace internal

}  // namespace base

#endif  // BASE_MUTEX_PROFILE_H_
