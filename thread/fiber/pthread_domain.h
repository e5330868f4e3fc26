// The pthread domain: every running schedulable has an operating-system
// thread of its own, and blocking is a wait on that thread's semaphore.
// Created through NewPthreadDomain (init_domain.h).
#ifndef THREAD_FIBER_PTHREAD_DOMAIN_H_
#define THREAD_FIBER_PTHREAD_DOMAIN_H_

#include <semaphore.h>
#include <time.h>

#include <atomic>
#include <cstdint>

#include "absl/strings/string_view.h"
#include "base/scheduling/domain.h"
#include "base/scheduling/schedulable.h"
#include "thread/thread.h"

namespace thread {
namespace internal {

// Waits on `sem` until the absolute CLOCK_REALTIME time `deadline`: 0 when
// signalled, else -1 with errno ETIMEDOUT, EINTR, or EINVAL for any other
// failure.
int OsSemaphoreTimedWait(sem_t* sem, const timespec& deadline);

class PthreadDomain : public base::scheduling::Domain {
 public:
  using Schedulable = base::scheduling::Schedulable;
  static constexpr uint32_t kSchedulableManagedFlagBound =
      Schedulable::kBoundToThreadFlag;

  PthreadDomain(absl::string_view name, int concurrency);
  // Waits until the domain's threads have ended.
  ~PthreadDomain() override;

  // Dies with "scheduler from remote domain" for another domain's scheduler.
  Schedulable* CreateExecutableSchedulable(
      base::scheduling::Scheduler* scheduler, void (*entry)(void*),
      void* arg) override;
  // Wakes the thread `s` is bound to, or starts one for it.
  void ResumeAdditionalSchedulable(Schedulable* s) override;
  // False when the time-out expired (after reporting it).
  bool BlockCurrent(Schedulable* s,
                    base::scheduling::KernelTimeout timeout) override;
  bool SwapCurrent(Schedulable* current, Schedulable* next,
                   base::scheduling::KernelTimeout timeout) override;
  bool DonateHostingThread(Schedulable* current, Schedulable* target,
                           base::scheduling::DomainFunctor* functor) override;

  int32_t default_stack_size() const { return default_stack_size_; }
  int64_t live_threads() const {
    return live_threads_.load(std::memory_order_acquire);
  }

 private:
  friend class PthreadDomainThread;

  const int32_t default_stack_size_;
  std::atomic<int64_t> live_threads_{0};
};

// Runs its schedulable, then the next unbound one it is handed, until none
// is left; then deletes itself.
class PthreadDomainThread : public Thread {
 public:
  using Schedulable = base::scheduling::Schedulable;

  PthreadDomainThread(PthreadDomain* domain, Schedulable* s);
  ~PthreadDomainThread() override;

  // Dies with "schedulable already bound" when `s` is bound.
  void BindSchedulable(Schedulable* s);

 protected:
  void Run() override;

 private:
  PthreadDomain* const domain_;
  Schedulable* schedulable_ = nullptr;
  void (*entry_)(void*) = nullptr;
  void* arg_ = nullptr;
  sem_t semaphore_;
};

}  // namespace internal
}  // namespace thread

#endif  // THREAD_FIBER_PTHREAD_DOMAIN_H_
