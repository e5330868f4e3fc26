#include "base/mutex_profile.h"

#include <atomic>

#include "absl/base/internal/cycleclock.h"
#include "absl/base/internal/spinlock.h"
#include "base/contentionz.h"
#include "base/sysinfo.h"

namespace base {
namespace {

using internal::contentionz_data;
using internal::mutex_profile_mu;

// Guarded by mutex_profile_mu.
absl::Duration wait_at_last_reset;

std::atomic<double> test_cycle_frequency{0};
std::atomic<absl::Duration (*)()> test_uptime{nullptr};

double CycleFrequency() {
  const double frequency = test_cycle_frequency.load(std::memory_order_relaxed);
  return frequency != 0 ? frequency
                        : absl::base_internal::CycleClock::Frequency();
}

absl::Duration Uptime() {
  absl::Duration (*uptime)() = test_uptime.load(std::memory_order_relaxed);
  return uptime != nullptr ? uptime() : GetUptime();
}

absl::Duration CurrentWait() {
  const double cycles = static_cast<double>(contentionz_data.total_cycles);
  const double period = static_cast<double>(
      internal::synch_profile_period.load(std::memory_order_relaxed));
  return absl::Seconds(period * cycles / CycleFrequency());
}

}  // namespace

absl::Duration GetMutexWaitTime() {
  absl::base_internal::SpinLockHolder hold(&mutex_profile_mu);
  return wait_at_last_reset + CurrentWait();
}

absl::Duration GetMutexWaitDurationSinceLastReset() { return CurrentWait(); }

double GetMutexWaitPercentage() {
  absl::base_internal::SpinLockHolder hold(&mutex_profile_mu);
  const absl::Duration wait = CurrentWait();
  const absl::Duration elapsed = Uptime() - contentionz_data.reset_uptime;
  if (elapsed == absl::ZeroDuration()) return 0;
  return absl::FDivDuration(wait, elapsed) * 100;
}

void ResetMutexProfileData() {
  absl::base_internal::SpinLockHolder hold(&mutex_profile_mu);
  wait_at_last_reset += CurrentWait();
  static const internal::ContentionzData kEmpty;
  contentionz_data = kEmpty;
  contentionz_data.reset_uptime = Uptime();
}

std::unique_ptr<Profile> GetMutexProfile(int64_t* period,
                                         absl::Duration* elapsed) {
  const absl::Duration uptime = Uptime();
  const int32_t sampling_period =
      internal::synch_profile_period.load(std::memory_order_relaxed);
  auto profile = std::make_unique<internal::ContentionProfile>(
      sampling_period, CycleFrequency() / 1000000);
  {
    absl::base_internal::SpinLockHolder hold(&mutex_profile_mu);
    *elapsed = uptime - contentionz_data.reset_uptime;
    *profile->mutable_data() = contentionz_data;
  }
  *period = sampling_period;
  return profile;
}

namespace internal {

void SetMutexProfileClockForTesting(double cycle_frequency,
                                    absl::Duration (*uptime)()) {
  test_cycle_frequency.store(cycle_frequency, std::memory_order_relaxed);
  test_uptime.store(uptime, std::memory_order_relaxed);
}

}  // namespace internal
}  // namespace base
