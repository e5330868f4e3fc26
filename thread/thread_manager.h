// The thread manager: runs closures submitted to named managed queues on
// pools of worker threads. A queue may limit how many of its closures are in
// the pools at once, how many more it holds back, and how long one closure
// may run before a watchdog complains. A process-wide overseer thread asks
// each manager's creation policy (thread_manager_policy.h) how many threads
// a pool should have, creates or retires workers, and joins those that
// exited.
//
//   thread::ManagedQueueOptions limits;
//   limits.max_concurrent = 2;
//   std::unique_ptr<thread::ManagedQueue> q(
//       thread::DefaultManager()->NewQueue("indexing", limits));
//   q->Schedule([] { Index(); });
//   q->WaitUntilComplete();
#ifndef THREAD_THREAD_MANAGER_H_
#define THREAD_THREAD_MANAGER_H_

#include <climits>
#include <cstdint>
#include <string>
#include <vector>

#include "absl/flags/declare.h"
#include "absl/functional/any_invocable.h"
#include "absl/strings/string_view.h"
#include "absl/time/time.h"
#include "base/callback.h"
#include "thread/executor.h"
#include "thread/thread_manager_policy.h"
#include "thread/thread_options.h"

class WatchDog;

namespace util {
class Clock;
}  // namespace util

ABSL_DECLARE_FLAG(int32_t, threadmanager_overseer_watchdog_s);
ABSL_DECLARE_FLAG(int32_t, threadmanager_default_manager_pools);
ABSL_DECLARE_FLAG(bool, threadmanager_experimental_use_cpu_subcontainer);
ABSL_DECLARE_FLAG(bool, use_thread_subcontainers);

namespace thread {

inline constexpr int kTMMaxPools = 16;

struct ManagerOptions {
  ManagerOptions();

  Options thread_options;  // of every worker
  int num_pools = 0;       // 0 or less: the default
  // Owned; null means DefaultThreadManagerPolicy.
  ThreadManagerPolicy* policy = nullptr;
  // Owned; run when a worker's watchdog expires.
  Callback1<WatchDog*>* watchdog_callback = nullptr;
};

// INT_MAX means unlimited.
struct ManagedQueueOptions {
  // Closures of the queue in the pools (queued there or running) at once.
  int32_t max_concurrent = INT_MAX;
  // Closures held back while max_concurrent is reached.
  int32_t max_queued = INT_MAX;
  // Seconds one closure may run before the worker's watchdog expires.
  int32_t watchdog_timeout_s = INT_MAX;
};

struct ManagedQueueStats {
  std::string name;
  int running;
  int pending;
};

class ManagedQueue;

class ThreadManager {
 public:
  class Rep;

  ThreadManager(absl::string_view name, const ManagerOptions& options);
  // Reads the time and the overseer's evaluation times from `clock` (not
  // owned; must outlive the manager).
  ThreadManager(absl::string_view name, const ManagerOptions& options,
                util::Clock* clock);
  ThreadManager(const ThreadManager&) = delete;
  ThreadManager& operator=(const ThreadManager&) = delete;
  // Waits until every queue handle is gone and its work done, then joins
  // every worker.
  ~ThreadManager();

  // The caller owns the handle.
  ManagedQueue* NewQueue(absl::string_view name,
                         const ManagedQueueOptions& options);

  // One entry per live queue handle of every manager.
  static std::vector<ManagedQueueStats> QueueStats();
  static void SetDefaultNumCPUs(int (*num_cpus)());

  Rep* rep_for_testing() const { return rep_; }

 private:
  Rep* rep_;
};

// A named queue of a ThreadManager; an Executor. Add and Schedule block
// while the queue is full; TrySchedule and ScheduleIfReadyToRun answer
// false instead.
class ManagedQueue : public Executor {
 public:
  class Rep;

  // Closures still running keep the queue alive after its handle is gone.
  ~ManagedQueue() override;

  void Add(Closure* closure) override;
  void Schedule(absl::AnyInvocable<void() &&> fn) override;
  bool TrySchedule(absl::AnyInvocable<void() &&> fn) override;
  // True only when the closure can go to a pool at once.
  bool ScheduleIfReadyToRun(absl::AnyInvocable<void() &&> fn) override;
  void AddAfter(absl::Duration delay, Closure* closure) override;
  void ScheduleAt(absl::Time when, absl::AnyInvocable<void() &&> fn) override;
  // The backlog plus an estimate of the queue's items waiting in the pools.
  int num_pending_closures() const override;

  // Returns once the queue has no work: nothing running, held back, waiting
  // to be added or blocked in a submitter.
  void WaitUntilComplete();

  std::string name() const;
  ManagedQueueOptions queue_options() const;
  // The executor that running closures of this queue see as current.
  Executor* current_executor_for_testing() const;

 private:
  friend class ThreadManager;
  friend class Rep;
  ManagedQueue(Rep* rep, bool embedded);

  Rep* rep_;
  bool embedded_;
};

// The default manager "default_ThreadManager" and its queue
// "default_queue", made on first use.
ThreadManager* DefaultManager();
ManagedQueue* DefaultQueue();

int NumCPUs();

namespace internal {

// The default pool count for `num_cpus` CPUs.
int DefaultPoolCount(int num_cpus);

// Counters of one pool, for tests.
struct PoolCountersForTesting {
  int num_pools;
  int created;
  int started;
  int exited;
  int destroyed;
  int idle;
  int64_t completed;
};
PoolCountersForTesting GetPoolCountersForTesting(ThreadManager* manager,
                                                 int pool);

// One pass of the overseer over every manager: evaluates the pools that are
// due and joins the threads that exited. The overseer thread runs passes on
// its own; tests with a simulated clock run them too.
void RunOverseerPassForTesting();

// The error text of an overseer whose watchdog expired after `seconds`.
std::string OverseerTimeoutMessage(int seconds);
// The callback the overseer's watchdog runs: logs the text above and
// reports the time-out.
void TMOverseerTimeout(WatchDog* dog);

}  // namespace internal
}  // namespace thread

#endif  // THREAD_THREAD_MANAGER_H_
