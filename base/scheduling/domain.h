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
#include "absl/base/thread_annotations.h"
#include "absl/strings/string_view.h"
#include "absl/synchronization/internal/kernel_timeout.h"
#include "base/scheduling/schedulable.h"

namespace base {
namespace scheduling {

class Scheduler;
// Runs a donated item's body on the donating thread.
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
  // Bracket a wait outside the domain's control by a thread it hosts.
  virtual void DomainStartPotentiallyBlockingRegion(Schedulable* s) = 0;
  virtual void DomainFinishPotentiallyBlockingRegion(Schedulable* s) = 0;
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

// Scheduling state of a thread, kept in a per-thread slot: Abseil's thread
// identity carries none in this build.
struct ThreadSchedulingState {
  // The calling thread's state, created on first use.
  static ThreadSchedulingState* ForCurrentThread();
  // The calling thread's state, or null when it has none. Never allocates.
  static ThreadSchedulingState* ForCurrentThreadIfAny();

  absl::base_internal::SpinLock lock;
  Schedulable* current ABSL_GUARDED_BY(lock) = nullptr;
};

}  // namespace scheduling
}  // namespace base

#endif  // BASE_SCHEDULING_DOMAIN_H_
