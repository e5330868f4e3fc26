// Scheduling domains run work items on the threads they host; their root
// scheduler decides which item runs in which slot. Concrete domains belong to
// the thread library; this is their common base and the process-wide list of
// domains.
#ifndef BASE_SCHEDULING_DOMAIN_H_
#define BASE_SCHEDULING_DOMAIN_H_

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "absl/base/internal/spinlock.h"
#include "absl/base/internal/thread_identity.h"
#include "absl/base/thread_annotations.h"
#include "absl/strings/string_view.h"
#include "absl/synchronization/internal/kernel_timeout.h"
#include "base/scheduling/schedulable.h"

namespace base {
namespace scheduling {

class Scheduler;
class DomainFunctor;
// Per-domain counters; their contents belong to the thread library.
struct PerDomainCounters;

using KernelTimeout = absl::synchronization_internal::KernelTimeout;

class Domain {
 public:
  // Derived constructors call MarkFullyConstructed() at their end.
  Domain(absl::string_view name, int num_slots);
  Domain(const Domain&) = delete;
  Domain& operator=(const Domain&) = delete;
  // Removes the domain from the domain list.
  virtual ~Domain();

  // An executable item running `entry(arg)`, managed by `scheduler`.
  virtual Schedulable* CreateExecutableSchedulable(Scheduler* scheduler,
                                                   void (*entry)(void*),
                                                   void* arg) = 0;
  // Starts running `s` on another hosting thread.
  virtual void ResumeAdditionalSchedulable(Schedulable* s) = 0;
  // Blocks the calling thread's item; false when the time-out expired.
  virtual bool BlockCurrent(Schedulable* current, KernelTimeout timeout) = 0;
  virtual bool SwapCurrent(Schedulable* current, Schedulable* next,
                           KernelTimeout timeout) = 0;
  // Bracket a wait outside the domain's control by a thread it hosts: the
  // base handlers report `s` blocked (running what comes next elsewhere) and
  // then woken again, with rescheduling disabled in between. Dies with
  // "Unexpected DomainStartPBR call: no thread identity." on a thread
  // without scheduling state.
  virtual void DomainStartPotentiallyBlockingRegion(Schedulable* s);
  virtual void DomainFinishPotentiallyBlockingRegion(Schedulable* s);
  virtual void EnteringScheduler(Schedulable* s) {}
  virtual void DomainTestDisableRescheduling() {}
  // Lets the calling thread run `to` in place of `from`.
  virtual bool DonateHostingThread(Schedulable* from, Schedulable* to,
                                   DomainFunctor* functor) = 0;

  const std::string& name() const { return name_; }
  int num_slots() const { return num_slots_; }
  Scheduler* root_scheduler() const { return root_scheduler_; }
  // Dies with "domain already has a root scheduler" when one is set.
  void set_root_scheduler(Scheduler* scheduler);
  // Asks for one more scheduling decision from the root.
  void ScheduleNextFromRoot() {
    pending_schedule_from_root_.fetch_add(1, std::memory_order_relaxed);
  }
  // Takes one pending schedule-from-root request; false when none is left.
  bool TakeScheduleFromRootRequest();

  std::shared_ptr<const PerDomainCounters> Counters() const {
    return counters_;
  }
  std::shared_ptr<PerDomainCounters> MutableCounters() const {
    return counters_;
  }

  // Calls `fn` for each listed domain in insertion order, holding the list's
  // mutex: `fn` must not create or destroy domains.
  static void Iterate(const std::function<void(const Domain*)>& fn);

  // Binds the calling thread to `s` (null unbinds).
  static void SetCurrentThreadSchedulable(Schedulable* s);
  // The item the calling thread is bound to, or null. Never allocates.
  static Schedulable* CurrentThreadSchedulable();

 protected:
  // Lists the domain.
  void MarkFullyConstructed();
  void set_counters(std::shared_ptr<PerDomainCounters> counters) {
    counters_ = std::move(counters);
  }

 private:
  std::shared_ptr<PerDomainCounters> counters_;
  const std::string name_;
  const int32_t num_slots_;
  std::atomic<int32_t> pending_schedule_from_root_{0};
  Scheduler* root_scheduler_ = nullptr;
};

// The domain an item belongs to: its scheduler's, or for a free-standing
// root slot its managed scheduler's.
Domain* DomainOf(const Schedulable* s);

// Scheduling state of a thread, kept in a per-thread slot: Abseil's thread
// identity carries none in this build. A thread that was ever bound to a
// schedulable is also found from its Abseil thread identity, so that a wake-up
// posted to the identity reaches its domain.
struct ThreadSchedulingState {
  // Bits of `scheduler_state`.
  static constexpr uint32_t kInScheduler = 1;
  static constexpr uint32_t kRunningDeferred = 2;
  static constexpr uint32_t kDeferredPending = 4;
  static constexpr uint32_t kCurrentChosenWhileDeferred = 8;

  ThreadSchedulingState() = default;
  ThreadSchedulingState(const ThreadSchedulingState&) = delete;
  ThreadSchedulingState& operator=(const ThreadSchedulingState&) = delete;
  // Leaves the identity table; waits for a post that is reaching it.
  ~ThreadSchedulingState();

  // The calling thread's state, created on first use.
  static ThreadSchedulingState* ForCurrentThread();
  // The calling thread's state, or null when it has none. Never allocates.
  static ThreadSchedulingState* ForCurrentThreadIfAny();
  // Runs `fn(current)` for the schedulable that the thread whose identity is
  // `identity` is bound to, when it has a state and is bound; returns whether
  // it ran. `fn` runs outside the state's lock (it may post to the same
  // thread again or take locks whose holders post to it); until it returns,
  // the thread's next change of binding and its state's destruction wait.
  static bool WithBoundSchedulable(
      absl::base_internal::ThreadIdentity* identity,
      void (*fn)(Schedulable* current));

  // For the owning thread only, the one thread that writes `current`: no
  // lock, so that it also works while a post to this thread holds it.
  Schedulable* Current() const ABSL_NO_THREAD_SAFETY_ANALYSIS {
    return current;
  }

  absl::base_internal::SpinLock lock;
  Schedulable* current ABSL_GUARDED_BY(lock) = nullptr;
  // Calls of WithBoundSchedulable still running on the bound schedulable;
  // raised under `lock`.
  std::atomic<int> posts_in_flight{0};
  // Set once the thread was first bound; the key of the identity table.
  absl::base_internal::ThreadIdentity* identity = nullptr;
  // The rest is touched only by the owning thread.
  int rescheduling_disabled_depth = 0;
  // `__quillon_disable_rescheduling` calls that took a depth and were not
  // yet given back.
  int guard_nesting = 0;
  int static_guard_depth = 0;
  int blocking_region_depth = 0;
  uint32_t scheduler_state = 0;
};

}  // namespace scheduling
}  // namespace base

#endif  // BASE_SCHEDULING_DOMAIN_H_
