// Clocks: the time, sleeps and waits with a deadline, either in real time or
// in a simulated time that a test or a driver moves by hand.
#ifndef UTIL_TIME_CLOCK_H_
#define UTIL_TIME_CLOCK_H_

#include <cstdint>
#include <map>
#include <memory>

#include "absl/base/thread_annotations.h"
#include "absl/synchronization/mutex.h"
#include "absl/time/time.h"

namespace util {

class Clock {
 public:
  // The process's one real-time clock; never destroyed.
  static Clock* RealClock();

  virtual ~Clock();
  virtual absl::Time TimeNow() = 0;
  virtual void Sleep(absl::Duration d) = 0;
  virtual void SleepUntil(absl::Time wakeup_time) = 0;
  // Waits, holding `mu`, until `cond` holds or the clock reaches `deadline`;
  // returns `cond` as it then stands. The caller holds `mu`.
  virtual bool AwaitWithDeadline(absl::Mutex* mu, const absl::Condition& cond,
                                 absl::Time deadline) = 0;
};

// A clock whose time moves only by SetTime and AdvanceTime, which wake the
// waiters whose deadlines the new time reaches.
class SimulatedClock : public Clock {
 public:
  explicit SimulatedClock(absl::Time start);
  SimulatedClock(const SimulatedClock&) = delete;
  SimulatedClock& operator=(const SimulatedClock&) = delete;
  // Wakes every remaining waiter.
  ~SimulatedClock() override;

  absl::Time TimeNow() override;
  void Sleep(absl::Duration d) override;
  void SleepUntil(absl::Time wakeup_time) override;
  bool AwaitWithDeadline(absl::Mutex* mu, const absl::Condition& cond,
                         absl::Time deadline) override;

  // Any time, also an earlier one.
  void SetTime(absl::Time t);
  void AdvanceTime(absl::Duration d);
  // Waits until `n` more AwaitWithDeadline calls were made since the last
  // catch-up. When more were made, logs that the count can never be met and
  // returns; either way the current count becomes the catch-up count.
  void WaitUntilThreadsAsleep(int n);
  void CatchUpThreadsAsleep();

 private:
  class WakeUpInfo;
  using WakeUpMap = std::multimap<absl::Time, std::shared_ptr<WakeUpInfo>>;

  // Sets the time and wakes the waiters it reaches, outside the lock.
  void UpdateTime(absl::Time t, bool advance, absl::Duration d);

  absl::Mutex lock_;
  absl::Time now_ ABSL_GUARDED_BY(lock_);
  std::unique_ptr<WakeUpMap> wakeup_calls_ ABSL_GUARDED_BY(lock_);
  int64_t num_await_calls_ ABSL_GUARDED_BY(lock_) = 0;
  int64_t num_await_calls_at_catch_up_ ABSL_GUARDED_BY(lock_) = 0;
};

}  // namespace util

#endif  // UTIL_TIME_CLOCK_H_
