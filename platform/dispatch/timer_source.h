// Timer sources on dispatch queues, and the clock that delayed work and
// timers run on. Tests swap in a simulated clock and fire timers by moving
// it, never by sleeping.
#ifndef PLATFORM_DISPATCH_TIMER_SOURCE_H_
#define PLATFORM_DISPATCH_TIMER_SOURCE_H_

#include <cstdint>
#include <memory>

#include "absl/base/thread_annotations.h"
#include "absl/synchronization/mutex.h"
#include "absl/time/time.h"
#include "platform/dispatch/dispatch.h"

namespace util {
class Clock;
}  // namespace util

namespace platform {
namespace dispatch {

// The clock of AsyncAfter and of every timer; the real clock unless a test
// set another. The clock must outlive its use: put the real one back (null)
// before destroying a test clock.
util::Clock* DispatchClock();
void SetDispatchClockForTesting(util::Clock* clock);
// The dispatch clock's time.
absl::Time DispatchNow();

// A repeating timer whose handler is submitted to its queue at each fire.
// It starts suspended: nothing fires before Resume(). The handler is
// dropped on Cancel(), so a handler may hold what owns the timer.
class TimerSource : public std::enable_shared_from_this<TimerSource> {
 public:
  static std::shared_ptr<TimerSource> Create(std::shared_ptr<Queue> queue);
  TimerSource(const TimerSource&) = delete;
  TimerSource& operator=(const TimerSource&) = delete;
  ~TimerSource();

  // First fire at `start` (on the dispatch clock), then every `interval`;
  // a zero or negative interval fires once. The leeway is a hint only.
  void SetTimer(absl::Time start, absl::Duration interval, absl::Duration leeway);
  void SetEventHandler(Block handler);
  void Resume();
  // No fire is submitted after this returns; a handler already submitted
  // still runs.
  void Cancel();
  bool IsCancelled() const;

  absl::Duration interval() const;
  absl::Duration leeway() const;
  // Fires submitted so far.
  int64_t fire_count() const;

 private:
  friend class TimerScheduler;
  explicit TimerSource(std::shared_ptr<Queue> queue) : queue_(std::move(queue)) {}
  // Called by the scheduler at `deadline`: submits the handler and answers
  // the next deadline, or InfiniteFuture when the timer is done or was set
  // anew since (`generation` is stale).
  absl::Time Fire(int64_t generation, absl::Time deadline, absl::Time now);
  void ScheduleLocked() ABSL_EXCLUSIVE_LOCKS_REQUIRED(mutex_);

  const std::shared_ptr<Queue> queue_;
  mutable absl::Mutex mutex_;
  absl::Time start_ ABSL_GUARDED_BY(mutex_) = absl::InfiniteFuture();
  absl::Duration interval_ ABSL_GUARDED_BY(mutex_);
  absl::Duration leeway_ ABSL_GUARDED_BY(mutex_);
  Block handler_ ABSL_GUARDED_BY(mutex_);
  bool resumed_ ABSL_GUARDED_BY(mutex_) = false;
  bool cancelled_ ABSL_GUARDED_BY(mutex_) = false;
  int64_t fire_count_ ABSL_GUARDED_BY(mutex_) = 0;
  // Bumped by SetTimer so that a stale scheduled deadline is ignored.
  int64_t generation_ ABSL_GUARDED_BY(mutex_) = 0;
};

}  // namespace dispatch
}  // namespace platform

#endif  // PLATFORM_DISPATCH_TIMER_SOURCE_H_
