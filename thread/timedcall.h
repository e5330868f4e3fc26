// TimedCall: a reusable timer that runs one callable at a wall-clock
// deadline on the process-wide timer thread. It holds at most one deadline
// and can be set, reset and cancelled; Set() and the destructor wait for a
// run in progress on another thread.
//
//   TimedCall call;
//   call.Set(base::ToWallTime(absl::Now() + absl::Seconds(1)), [] { Tick(); });
//   call.Set(0, nullptr);  // cancels
//
// TimedCall::RunAt is the fire-and-forget form. Deadlines are seconds since
// the Unix epoch (base/walltime.h). Callables run one after another on the
// timer thread; a long one delays all others.
#ifndef THREAD_TIMEDCALL_H_
#define THREAD_TIMEDCALL_H_

#include <atomic>
#include <cstdint>

#include "absl/functional/any_invocable.h"
#include "absl/time/time.h"
#include "thread/executor.h"

class TimedCallHeap;

class TimedCall {
 public:
  // Deadline codes besides positive deadlines.
  static constexpr double kIdle = -2.0;     // never set, or removed
  static constexpr double kRunning = 0.0;   // running now
  static constexpr double kFinished = -1.0;  // ran, not set again

  TimedCall() = default;
  TimedCall(double deadline, absl::AnyInvocable<void() &&> fn);
  TimedCall(const TimedCall&) = delete;
  TimedCall& operator=(const TimedCall&) = delete;
  // Cancels the call, waiting for a run in progress on another thread.
  ~TimedCall();

  // Back to idle with no callable, without locking; only for a call that is
  // not scheduled.
  void Initialize();

  // Replaces the callable and, for a positive deadline, schedules it then;
  // a deadline of zero or less cancels a scheduled call. Waits for a run of
  // this call in progress on another thread unless `no_wait` is non-zero.
  // A callable may set its own call again.
  void Set(double deadline, absl::AnyInvocable<void() &&> fn);
  void Set(double deadline, absl::AnyInvocable<void() &&> fn, int no_wait);

  // The deadline, or one of the codes above.
  double deadline() const;
  // Moves the callable out.
  absl::AnyInvocable<void() &&> f();

  // Runs `fn` at `deadline`, which must be positive. No handle is kept.
  static void RunAt(double deadline, absl::AnyInvocable<void() &&> fn);

 private:
  friend class TimedCallHeap;

  static void InitTimedCall();
  // The timer thread's body.
  static void Thread();
  void Remove(int no_wait);

  double deadline_ = kIdle;
  absl::AnyInvocable<void() &&> fn_;
  int32_t heap_index_ = -1;
  // From scheduling until removal or the end of the run.
  std::atomic<bool> active_{false};
};

namespace thread {

// A process-wide executor that runs everything on the timer thread; it never
// runs work at once (ScheduleIfReadyToRun refuses).
Executor* SingletonTimedCallExecutor();

namespace internal {
// `when` as a deadline for TimedCall::RunAt: times before one second after
// the Unix epoch become that second, so past work runs at once.
double DueWallTime(absl::Time when);
}  // namespace internal

}  // namespace thread

#endif  // THREAD_TIMEDCALL_H_
