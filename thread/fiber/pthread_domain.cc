#include "thread/fiber/pthread_domain.h"

#include <errno.h>

#include <memory>
#include <string>

#include "absl/base/internal/raw_logging.h"
#include "absl/flags/flag.h"
#include "base/scheduling/downcalls.h"
#include "base/scheduling/scheduler.h"
#include "thread/fiber/fiber_domain_support.h"
#include "thread/fiber/init_domain.h"

namespace thread {
namespace internal {

using base::scheduling::Downcalls;
using base::scheduling::KernelTimeout;
using base::scheduling::Schedulable;

int OsSemaphoreTimedWait(sem_t* sem, const timespec& deadline) {
  if (sem_timedwait(sem, &deadline) == 0) return 0;
  if (errno != ETIMEDOUT && errno != EINTR) errno = EINVAL;
  return -1;
}

namespace {

bool SetBoundFlag(Schedulable* s) {
  return (s->flags.fetch_or(PthreadDomain::kSchedulableManagedFlagBound,
                            std::memory_order_acq_rel) &
          PthreadDomain::kSchedulableManagedFlagBound) == 0;
}

bool IsBound(const Schedulable* s) {
  return (s->flags.load(std::memory_order_acquire) &
          PthreadDomain::kSchedulableManagedFlagBound) != 0;
}

sem_t* BoundSemaphore(const Schedulable* s) {
  return static_cast<sem_t*>(s->word.bound);
}

}  // namespace

PthreadDomain::PthreadDomain(absl::string_view name, int concurrency)
    : Domain(name, concurrency),
      default_stack_size_(absl::GetFlag(FLAGS_fibers_default_thread_stack_size)) {
  set_counters(std::make_shared<base::scheduling::PerDomainCounters>());
  MarkFullyConstructed();
}

PthreadDomain::~PthreadDomain() {
  while (live_threads_.load(std::memory_order_acquire) != 0) {
    sched_yield();
  }
}

Schedulable* PthreadDomain::CreateExecutableSchedulable(
    base::scheduling::Scheduler* scheduler, void (*entry)(void*), void* arg) {
  if (scheduler->domain() != this) {
    ABSL_RAW_LOG(FATAL, "Check %s failed: %s", "scheduler->domain() == this",
                 "scheduler from remote domain");
  }
  Schedulable* s = scheduler->NewManagedSchedulable(Schedulable::kExecutable);
  s->word.entry = entry;
  s->arg = arg;
  s->flags.fetch_and(~Schedulable::kHostsFiberFlag, std::memory_order_acq_rel);
  return s;
}

void PthreadDomain::ResumeAdditionalSchedulable(Schedulable* s) {
  if (IsBound(s)) {
    if (sem_post(BoundSemaphore(s)) != 0) errno = EINVAL;
    return;
  }
  auto* thread = new PthreadDomainThread(this, s);
  live_threads_.fetch_add(1, std::memory_order_acq_rel);
  thread->Start();
}

bool PthreadDomain::BlockCurrent(Schedulable* s, KernelTimeout timeout) {
  sem_t* sem = BoundSemaphore(s);
  for (;;) {
    int result;
    if (timeout.has_timeout()) {
      result = OsSemaphoreTimedWait(sem, timeout.MakeAbsTimespec());
    } else {
      result = sem_wait(sem);
      if (result != 0 && errno != EINTR) errno = EINVAL;
    }
    if (result == 0) return true;
    if (errno == EINTR) continue;
    if (errno != ETIMEDOUT) {
      ABSL_RAW_LOG(FATAL, "Check %s failed: %s", "errno == ETIMEDOUT",
                   "unexpected wait exit");
    }
    Schedulable* next = Downcalls::DomainObservedTimeout(s);
    if (next == nullptr) {
      BlockCurrent(s, KernelTimeout::Never());
    } else if (next != s) {
      SwapCurrent(s, next, KernelTimeout::Never());
    }
    return false;
  }
}

bool PthreadDomain::SwapCurrent(Schedulable* current, Schedulable* next,
                                KernelTimeout timeout) {
  ResumeAdditionalSchedulable(next);
  return BlockCurrent(current, timeout);
}

bool PthreadDomain::DonateHostingThread(
    Schedulable* current, Schedulable* target,
    base::scheduling::DomainFunctor* functor) {
  if (!SetBoundFlag(target)) return false;
  void (*entry)(void*) = target->word.entry;
  void* arg = target->arg;
  functor->set_body([entry, arg] { entry(arg); });
  target->word.bound = current->word.bound;
  return true;
}

PthreadDomainThread::PthreadDomainThread(PthreadDomain* domain, Schedulable* s)
    : Thread(ThreadOptionsForSchedulable(
                 s, static_cast<uint64_t>(domain->default_stack_size())),
             domain->name() + "-PDomainT"),
      domain_(domain),
      schedulable_(s) {
  if (sem_init(&semaphore_, 0, 0) != 0) errno = EINVAL;
}

PthreadDomainThread::~PthreadDomainThread() {
  if (sem_destroy(&semaphore_) != 0) errno = EINVAL;
}

void PthreadDomainThread::BindSchedulable(Schedulable* s) {
  if (!SetBoundFlag(s)) {
    ABSL_RAW_LOG(FATAL, "Check %s failed: %s",
                 "schedulable->set_managed_flag( "
                 "PthreadDomain::kSchedulableManagedFlagBound)",
                 "schedulable already bound");
  }
  schedulable_ = s;
  entry_ = s->word.entry;
  arg_ = s->arg;
  s->word.bound = &semaphore_;
}

void PthreadDomainThread::Run() {
  if (schedulable_ != nullptr) BindSchedulable(schedulable_);
  while (schedulable_ != nullptr) {
    base::scheduling::Domain::SetCurrentThreadSchedulable(schedulable_);
    entry_(arg_);
    base::scheduling::Domain::SetCurrentThreadSchedulable(nullptr);
    Schedulable* old = schedulable_;
    schedulable_ = nullptr;
    Schedulable* next = Downcalls::DomainObservedBlocking(old);
    base::scheduling::DeleteSchedulable(old);
    if (next == nullptr) break;
    if (IsBound(next)) {
      domain_->ResumeAdditionalSchedulable(next);
    } else {
      BindSchedulable(next);
    }
  }
  PthreadDomain* domain = domain_;
  delete this;
  // Last: the domain's destructor may return once this is done.
  domain->live_threads_.fetch_sub(1, std::memory_order_acq_rel);
}

}  // namespace internal
}  // namespace thread
