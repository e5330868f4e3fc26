// Downcalls: how domains report posts, blocking, wake-ups and time-outs of
// their items, and how a hosting thread asks what it runs next. They walk the
// scheduler tree up (posts, items that stop running) and down (decisions).
// Work that must not run inside a decision (scheduler deletion, slot posts)
// is deferred until the thread leaves the scheduler.
#ifndef BASE_SCHEDULING_DOWNCALLS_H_
#define BASE_SCHEDULING_DOWNCALLS_H_

#include <functional>
#include <utility>

#include "absl/synchronization/internal/kernel_timeout.h"
#include "base/scheduling/domain.h"
#include "base/scheduling/schedulable.h"

namespace base {
namespace scheduling {

// Runs a donated item's body on the donating thread. The domain's
// DonateHostingThread sets the body; the donator runs it.
class DomainFunctor {
 public:
  void set_body(std::function<void()> body) { body_ = std::move(body); }
  void Run() {
    if (body_) body_();
  }

 private:
  std::function<void()> body_;
};

// Rescheduling-disabled sections of the calling thread. While disabled, the
// thread's waits do not reach its domain.
class SchedulingGuard {
 public:
  static bool ReschedulingIsAllowed();

  // Raises the depth for its scope when the thread has scheduling state.
  class ScopedDisable {
   public:
    ScopedDisable();
    ~ScopedDisable();
    ScopedDisable(const ScopedDisable&) = delete;
    ScopedDisable& operator=(const ScopedDisable&) = delete;

   private:
    ThreadSchedulingState* state_;
  };

  // Lowers a depth taken by an enclosing ScopedDisable for its scope.
  class ScopedEnable {
   public:
    ScopedEnable();
    ~ScopedEnable();
    ScopedEnable(const ScopedEnable&) = delete;
    ScopedEnable& operator=(const ScopedEnable&) = delete;

   private:
    ThreadSchedulingState* state_;
  };
};

class Downcalls {
 public:
  // Makes `s` runnable; an item chosen to run is started on another thread.
  static void Post(Schedulable* s);
  // Lets the calling thread's item give way: `runnable` true keeps it
  // runnable (a yield), false blocks it until posted (a wait). False when
  // the time-out expired.
  static bool UserSchedule(bool runnable, KernelTimeout timeout);
  // `s` stopped running on this thread; returns what the thread runs next.
  static Schedulable* DomainObservedBlocking(Schedulable* s);
  // `woken`, reported blocked before, is runnable again. Dies with
  // "unmatched DomainObservedWakeup()" otherwise.
  static Schedulable* DomainObservedWakeup(Schedulable* woken);
  // A timed wait of `s` expired: posts it again.
  static Schedulable* DomainObservedTimeout(Schedulable* s);
  // What the calling thread runs next after `s` (the previous item, or the
  // slot to start from). `runnable` true: the previous item is known to stay
  // runnable; false: its count decides.
  static Schedulable* ScheduleNext(Schedulable* s, bool runnable);
  // Adds `n` to the count of `s` and walks up through the schedulers while
  // items become runnable; returns an item for this thread, or null.
  static Schedulable* HierarchicalPostAndSchedule(Schedulable* s, int n);
  // `s` stops running: detaches it and its slots up to the first slot that
  // stays runnable at a scheduler of at most `depth`; returns that slot.
  static Schedulable* HierarchicalStopRunning(Schedulable* s, bool known,
                                              int depth);
  // Runs `fn(arg)` now, or after the decision the thread is making.
  static void RunWhenSchedulingAllowed(void (*fn)(void*), void* arg);
};

// Hands a thread that is about to wait for another item over to that item:
// inside a region the thread records one candidate of its own domain, and
// closing the region runs the candidate's body on the thread.
class DomainThreadDonator {
 public:
  // Dies when a region is already open.
  static void StartRegion();
  static void FinishRegion();
  static bool ConsiderDonatingTo(Schedulable* t);
  static bool HaveCandidate();
  // Turns a recorded candidate into a plain post; the region stays open.
  static void AbortPendingDonations();
  // Returns whether `t` ran on this thread.
  static bool AttemptDonation(Schedulable* t);
};

// Brackets a wait outside the control of the calling thread's domain (a
// sleep, a join). Regions nest; only a thread's outermost region reaches the
// domain, and only when the thread is bound to a schedulable.
class PotentiallyBlockingRegion {
 public:
  PotentiallyBlockingRegion();
  ~PotentiallyBlockingRegion();
  PotentiallyBlockingRegion(const PotentiallyBlockingRegion&) = delete;
  PotentiallyBlockingRegion& operator=(const PotentiallyBlockingRegion&) =
      delete;

 private:
  ThreadSchedulingState* state_ = nullptr;
  Schedulable* schedulable_ = nullptr;
};

}  // namespace scheduling
}  // namespace base

// Hooks of the static-initialisation guards and of code that must not be
// rescheduled.
extern "C" {
void __quillon_cxa_guard_acquire_begin();
void __quillon_cxa_guard_acquire_end();
void __quillon_cxa_guard_release_end();
// Returns whether a depth was taken; pass the result to the enable call.
bool __quillon_disable_rescheduling();
void __quillon_enable_rescheduling(bool disabled);
}

#endif  // BASE_SCHEDULING_DOWNCALLS_H_
