// The synchronisation library's sleep, semaphore and yield hooks. Abseil
// calls them through its own hook names, which this library defines; a
// thread bound to a schedulable blocks, wakes and yields through its
// domain, every other thread as Abseil itself would.
#ifndef BASE_SCHEDULING_SYNC_HOOKS_H_
#define BASE_SCHEDULING_SYNC_HOOKS_H_

#include "absl/base/internal/thread_identity.h"
#include "absl/synchronization/internal/kernel_timeout.h"
#include "absl/time/time.h"

extern "C" {
// Sleeps at least `duration`; one of 5 microseconds or more is a
// potentially blocking region for the thread's domain.
void VANTRx_AbslInternalSleepFor(absl::Duration duration);
// Wakes the thread of `identity`.
void VANTRx_AbslInternalPerThreadSemPost(
    absl::base_internal::ThreadIdentity* identity);
// Waits on the calling thread's semaphore; false when `timeout` expired.
bool VANTRx_AbslInternalPerThreadSemWait(
    absl::synchronization_internal::KernelTimeout timeout);
void VANTRx_AbslInternalMutexYield();
}  // extern "C"

#endif  // BASE_SCHEDULING_SYNC_HOOKS_H_
