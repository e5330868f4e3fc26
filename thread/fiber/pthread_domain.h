// The pthread domain: every running schedulable has an operating-system
// thread of its own, and blocking is a wait on that thread's semaphore.
#ifndef THREAD_FIBER_PTHREAD_DOMAIN_H_
#define THREAD_FIBER_PTHREAD_DOMAIN_H_

#include <semaphore.h>
#include <time.h>

namespace thread {
namespace internal {

// Waits on `sem` until the absolute CLOCK_REALTIME time `deadline`: 0 when
// signalled, else -1 with errno ETIMEDOUT, EINTR, or EINVAL for any other
// failure.
int OsSemaphoreTimedWait(sem_t* sem, const timespec& deadline);

}  // namespace internal
}  // namespace thread

#endif  // THREAD_FIBER_PTHREAD_DOMAIN_H_
