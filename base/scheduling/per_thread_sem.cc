// The semaphore and yield hooks.
#include <sched.h>

#include <atomic>

#include "absl/base/internal/thread_identity.h"
#include "absl/synchronization/internal/create_thread_identity.h"
#include "absl/synchronization/internal/kernel_timeout.h"
#include "absl/synchronization/internal/waiter.h"
#include "base/scheduling/domain.h"
#include "base/scheduling/downcalls.h"
#include "base/scheduling/sync_hooks.h"

namespace {

using absl::base_internal::ThreadIdentity;
using absl::synchronization_internal::KernelTimeout;
using absl::synchronization_internal::Waiter;
using base::scheduling::Downcalls;
using base::scheduling::Schedulable;
using base::scheduling::ThreadSchedulingState;

Schedulable* CurrentSchedulable() {
  ThreadSchedulingState* state = ThreadSchedulingState::ForCurrentThreadIfAny();
  return state == nullptr ? nullptr : state->Current();
}

// The allocator extension's busy mark; the system allocator has none.
void MarkThreadBusy() {}

}  // namespace

extern "C" void VANTRx_AbslInternalPerThreadSemPost(ThreadIdentity* identity) {
  if (ThreadSchedulingState::WithBoundSchedulable(
          identity, [](Schedulable* s) { Downcalls::Post(s); })) {
    return;
  }
  Waiter::GetWaiter(identity)->Post();
}

extern "C" bool VANTRx_AbslInternalPerThreadSemWait(KernelTimeout timeout) {
  ThreadIdentity* identity =
      absl::synchronization_internal::GetOrCreateCurrentThreadIdentity();
  const int ticker = identity->ticker.load(std::memory_order_relaxed);
  identity->wait_start.store(ticker != 0 ? ticker : 1,
                             std::memory_order_relaxed);
  identity->is_idle.store(false, std::memory_order_relaxed);
  if (identity->blocked_count_ptr != nullptr) {
    identity->blocked_count_ptr->fetch_add(1, std::memory_order_relaxed);
  }
  const bool woken = CurrentSchedulable() != nullptr
                         ? Downcalls::UserSchedule(false, timeout)
                         : Waiter::GetWaiter(identity)->Wait(timeout);
  if (identity->blocked_count_ptr != nullptr) {
    identity->blocked_count_ptr->fetch_sub(1, std::memory_order_relaxed);
  }
  if (identity->is_idle.load(std::memory_order_relaxed)) MarkThreadBusy();
  identity->is_idle.store(false, std::memory_order_relaxed);
  identity->wait_start.store(0, std::memory_order_relaxed);
  return woken;
}

extern "C" void VANTRx_AbslInternalMutexYield() {
  ThreadSchedulingState* state = ThreadSchedulingState::ForCurrentThreadIfAny();
  if (state != nullptr && state->rescheduling_disabled_depth == 0 &&
      state->Current() != nullptr) {
    Downcalls::UserSchedule(true, KernelTimeout::Never());
  } else {
    sched_yield();
  }
}

extern "C" void ABSL_INTERNAL_C_SYMBOL(AbslInternalPerThreadSemPost)(
    ThreadIdentity* identity) {
  VANTRx_AbslInternalPerThreadSemPost(identity);
}

extern "C" bool ABSL_INTERNAL_C_SYMBOL(AbslInternalPerThreadSemWait)(
    KernelTimeout timeout) {
  return VANTRx_AbslInternalPerThreadSemWait(timeout);
}

extern "C" void ABSL_INTERNAL_C_SYMBOL(AbslInternalMutexYield)() {
  VANTRx_AbslInternalMutexYield();
}
