// Cancellation queries of the calling thread's fiber, and sleeps that end
// early when it is cancelled.
//
//   while (!thread::Cancelled()) { ... }
//   if (!thread::CancellableSleepFor(absl::Milliseconds(100))) return;
#ifndef THREAD_FIBER_CANCELLATION_H_
#define THREAD_FIBER_CANCELLATION_H_

#include "absl/time/time.h"
#include "thread/fiber/select.h"

namespace util {
class Clock;
}  // namespace util

namespace thread {

// Whether the calling thread's fiber is cancelled; false when the thread has
// no fiber (none is created).
bool Cancelled();
// A case that becomes ready when the current fiber is cancelled (creating
// the thread's dynamic fiber when needed).
Case OnCancel();

// Sleep until `t` on `clock` (null: real time). True when `t` was reached,
// false when the current fiber was cancelled first.
bool CancellableSleepUntil(util::Clock* clock, absl::Time t);
bool CancellableSleepUntil(absl::Time t);
bool CancellableSleepFor(util::Clock* clock, absl::Duration d);
bool CancellableSleepFor(absl::Duration d);
// The same as CancellableSleepFor.
bool SleepUnlessCancelled(util::Clock* clock, absl::Duration d);
bool SleepUnlessCancelled(absl::Duration d);

}  // namespace thread

#endif  // THREAD_FIBER_CANCELLATION_H_
