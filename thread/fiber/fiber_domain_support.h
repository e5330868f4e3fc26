// What fiber domains share: stack-size classes (shared with the fiber thread
// pool), the per-domain counters, the thread options of a schedulable's
// hosting thread, and the abstract common fiber domain, whose schedulables
// run on pooled threads.
#ifndef THREAD_FIBER_FIBER_DOMAIN_SUPPORT_H_
#define THREAD_FIBER_FIBER_DOMAIN_SUPPORT_H_

#include <atomic>
#include <cstdint>
#include <memory>

#include "absl/flags/declare.h"
#include "absl/strings/string_view.h"
#include "base/scheduling/domain.h"
#include "base/scheduling/schedulable.h"
#include "thread/fiber/internal/fiber_thread_pool.h"
#include "thread/thread_options.h"

// Default stack size of fibers and domain threads, in bytes.
ABSL_DECLARE_FLAG(int32_t, fibers_default_thread_stack_size);

namespace base {
namespace scheduling {

// Counts per fiber type (index: thread::fiber::FiberType). A domain
// allocates one zeroed block; fibers add to it with relaxed atomics.
struct PerDomainCounters {
  static constexpr int kNumFiberTypes = 8;

  PerDomainCounters();
  PerDomainCounters(const PerDomainCounters&) = delete;
  PerDomainCounters& operator=(const PerDomainCounters&) = delete;

  std::atomic<int64_t> created[kNumFiberTypes];
  std::atomic<int64_t> cancelled[kNumFiberTypes];
  std::atomic<int64_t> deadline_expired[kNumFiberTypes];
  std::atomic<int64_t> finished[kNumFiberTypes];
};

}  // namespace scheduling
}  // namespace base

namespace thread {
namespace internal {

using base::scheduling::PerDomainCounters;

// Used when neither a request nor a default stack size is given (and then
// clamped to the largest class).
constexpr uint64_t kDefaultRequiredStackSize = 1998848;

// ceil(log2(stack_size)) - 12; a size of 2^32 or more is fatal.
int32_t StackSizeToStackSizeClass(uint64_t stack_size);
inline uint64_t StackSizeClassToStackSize(int32_t stack_size_class) {
  return uint64_t{1} << (stack_size_class + 12);
}
// The class of the first non-zero of `requested`, `default_size` and
// kDefaultRequiredStackSize, clamped into [4096, 65536].
int32_t InternalRequestedStackSizeToStackSizeClass(uint64_t requested,
                                                   uint64_t default_size);

// The stack size a fiber hosted by `s` asks for (0: none). Fibers install
// it at start-up; until then no schedulable hosts a fiber.
using HostedFiberStackSizeFn = uint64_t (*)(const base::scheduling::Schedulable* s);
void SetHostedFiberStackSizeHook(HostedFiberStackSizeFn fn);

// The stack-size class of the thread that runs `s`: from its hosted
// fiber's request when it hosts one, else from `default_size`.
int32_t SchedulableStackSizeClass(const base::scheduling::Schedulable* s,
                                  uint64_t default_size);
// Default thread options with the stack size of the class of `s`: from its
// hosted fiber's request when it hosts one, else from `default_size`.
thread::Options ThreadOptionsForSchedulable(
    const base::scheduling::Schedulable* s, uint64_t default_size);

}  // namespace internal

class CommonFiberDomainThread;

// A domain whose schedulables run on pooled threads. No concrete kind exists
// in this program.
class CommonFiberDomain : public base::scheduling::Domain {
 public:
  CommonFiberDomain(absl::string_view name, int concurrency);
  ~CommonFiberDomain() override;

  base::scheduling::Schedulable* CreateExecutableSchedulable(
      base::scheduling::Scheduler* scheduler, void (*entry)(void*),
      void* arg) override;
  bool DonateHostingThread(base::scheduling::Schedulable* current,
                           base::scheduling::Schedulable* target,
                           base::scheduling::DomainFunctor* functor) override;

  // Starts a thread for `s`, which no idle thread could take.
  virtual void CreateThreadForSchedulable(base::scheduling::Schedulable* s) = 0;
  // Lets a thread that PickThreadForSchedulable returned run what it was
  // handed.
  virtual void WakeThread(CommonFiberDomainThread* thread) = 0;
  // Lets an exiting domain thread go.
  virtual void ReleaseThread(CommonFiberDomainThread* thread) = 0;
  // Runs on `thread` when it has nothing left to run.
  virtual void ThreadBecameIdle(CommonFiberDomainThread* thread) = 0;

  // Hands `s` to the calling thread's eligible domain thread (null result),
  // to an idle pool thread of its class (returned), or to a new thread
  // (null result).
  CommonFiberDomainThread* PickThreadForSchedulable(
      base::scheduling::Schedulable* s);
  // Makes `thread` the calling thread's eligible domain thread.
  static void SetEligibleThread(CommonFiberDomainThread* thread);
  // Waits for the pool's threads, then until the domain threads are gone.
  void WaitForThreads();

  bool IsBoundToThread(const base::scheduling::Schedulable* s) const;
  CommonFiberThreadPool* pool() { return &pool_; }
  int64_t default_stack_size() const { return default_stack_size_; }
  int64_t thread_count() const {
    return thread_count_.load(std::memory_order_acquire);
  }

 private:
  friend class CommonFiberDomainThread;

  CommonFiberThreadPool pool_;
  const int64_t default_stack_size_;
  // 1 for the domain itself, plus one per domain thread.
  std::atomic<int64_t> thread_count_{1};
};

class CommonFiberDomainThread : public CommonFiberThread {
 public:
  CommonFiberDomainThread(CommonFiberDomain* domain, absl::string_view name,
                          base::scheduling::Schedulable* first);
  ~CommonFiberDomainThread() override;

  void Exit() override;
  // Dies when `s` is bound or a schedulable is already pending.
  void SetNextSchedulable(base::scheduling::Schedulable* s);
  base::scheduling::Schedulable* TakeNextSchedulable() {
    base::scheduling::Schedulable* s = next_schedulable_;
    next_schedulable_ = nullptr;
    return s;
  }
  CommonFiberDomain* domain() const { return domain_; }
  bool large_stack() const { return large_stack_; }

 protected:
  void Run() override;
  // Runs the handed schedulables until the thread should leave.
  virtual void RunSchedulables() = 0;

 private:
  CommonFiberDomain* const domain_;
  const bool large_stack_;
  base::scheduling::Schedulable* next_schedulable_;
};

}  // namespace thread

#endif  // THREAD_FIBER_FIBER_DOMAIN_SUPPORT_H_
