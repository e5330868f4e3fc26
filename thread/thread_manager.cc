#include "thread/thread_manager.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <utility>

#include "absl/base/internal/sysinfo.h"
#include "absl/base/optimization.h"
#include "absl/container/flat_hash_set.h"
#include "absl/flags/flag.h"
#include "absl/log/check.h"
#include "absl/log/log.h"
#include "absl/strings/str_cat.h"
#include "absl/strings/str_format.h"
#include "absl/synchronization/internal/per_thread_sem.h"
#include "absl/synchronization/mutex.h"
#include "base/once.h"
#include "base/resource.h"
#include "base/sysinfo.h"
#include "thread/cpu_subcontainer.h"
#include "thread/thread.h"
#include "thread/thread_stacks.h"
#include "thread/watchdog.h"
#include "util/functional/to_callback.h"
#include "util/functional/with_context.h"
#include "util/time/clock.h"

ABSL_FLAG(int32_t, threadmanager_overseer_watchdog_s,
          IsDebuggerAttached() ? 100000000 : 120,
          "Seconds the thread-manager overseer may go unscheduled");
ABSL_FLAG(int32_t, threadmanager_default_manager_pools, 0,
          "Pools of the default thread manager; 0 means by CPU count");
ABSL_FLAG(bool, threadmanager_experimental_use_cpu_subcontainer, false,
          "Run thread-manager workers in a CPU sub-container");
ABSL_FLAG(bool, use_thread_subcontainers, false,
          "Allow CPU sub-containers for threads");

// A fatal check that reports `text` as its condition.
#define TM_CHECK(cond, text)                                 \
  if (ABSL_PREDICT_TRUE(cond)) {                             \
  } else                                                     \
    LOG(FATAL) << "Check failed: " << text << " "

namespace thread {

struct TMCurrent {
  ManagedQueue::Rep* q_rep = nullptr;
  int queue_id = 0;
  bool counted = false;
};

struct TMWork {
  absl::AnyInvocable<void() &&> fn;  // empty: exit marker
  ManagedQueue::Rep* q_rep = nullptr;
  int queue_id = 0;
  bool counted = false;  // included in its queue's running count
};

struct TMThread {
  ClosureThread* thread = nullptr;
  bool exit = false;
  bool is_idle = false;
  absl::CondVar cv;
  int64_t idle_since_ms = 0;  // 0: not stamped yet
  TMCurrent current;
};

struct TMPool {
  absl::Mutex mu;
  std::deque<TMWork> work;
  absl::flat_hash_set<TMThread*> threads;
  std::vector<TMThread*> idle;  // most recently idled last
  int64_t last_idle_scan_ms = 0;
  bool wake_requested = false;
  int64_t next_eval_ms = 0;  // 0: at the overseer's next pass
  std::vector<TMThread*> exiting;
  absl::CondVar threads_cv;
  absl::CondVar drained_cv;
  int64_t completed = 0;
  int created = 0;
  int created_at_last_retire = 0;
  int started = 0;
  int exited = 0;
  int destroyed = 0;
  bool draining = false;
  bool quiet_last_pass = false;
  int desired = -1;
  int pending_kills = 0;
  int starting = 0;
  std::atomic<int> blocked{0};
  int index = 0;
  std::string name;
};

class ThreadManager::Rep {
 public:
  int64_t NowMs() const { return absl::ToUnixMillis(clock->TimeNow()); }

  std::string name;
  util::Clock* clock;
  int num_pools = 1;
  int tm_index = -1;
  Options thread_options;
  std::unique_ptr<ThreadManagerPolicy> policy;
  std::unique_ptr<Callback1<WatchDog*>> watchdog_callback;
  // Updated without a lock: races only disturb the spread over pools.
  std::atomic<uint64_t> pool_seed{0};
  absl::Mutex mu;
  absl::CondVar cv;
  int live_queues = 0;
  int next_queue_id = 0;
  std::unique_ptr<CpuSubContainer> cpu_subcontainer;
  TMPool pools[kTMMaxPools];
};

class ManagedQueue::Rep {
 public:
  Rep(absl::string_view name, const ManagedQueueOptions& options,
      ThreadManager::Rep* manager, int id)
      : embedded(this, true),
        name(name),
        options(options),
        manager(manager),
        id(id) {}

  ManagedQueue embedded;
  // Set when the handle is gone; closures then still submit through
  // `embedded`.
  std::atomic<bool> orphaned{false};
  std::string name;
  ManagedQueueOptions options;
  ThreadManager::Rep* manager;
  int id;
  absl::Mutex mu;
  int refcount = 1;
  int running = 0;
  int pending_after = 0;
  int blocked_adders = 0;
  absl::CondVar cv;
  std::deque<absl::AnyInvocable<void() &&>> queue_work;
};

namespace {

constexpr int kBlockWhileFull = 1;
constexpr int kDecAddAfter = 2;

// Process-wide state. The mutexes are never destroyed: the overseer runs
// forever and may take them while the process exits.
absl::Mutex* const tm_mu = new absl::Mutex;
absl::Mutex* const qu_mu = new absl::Mutex;
absl::Mutex* const tm_overseer_wakeup_mu = new absl::Mutex;
bool tm_overseer_wakeup_requested ABSL_GUARDED_BY(tm_overseer_wakeup_mu) =
    false;
int tm_n_pools_default ABSL_GUARDED_BY(tm_mu) = 0;
int (*tm_num_cpus)() ABSL_GUARDED_BY(tm_mu) = NumCPUs;
std::vector<ThreadManager::Rep*>* tm_vec ABSL_GUARDED_BY(tm_mu) = nullptr;
ClosureThread* tm_overseer = nullptr;
absl::flat_hash_set<ManagedQueue*>* qu_set ABSL_GUARDED_BY(qu_mu) = nullptr;
std::atomic<uint32_t> tm_default_once{0};
ThreadManager* tm_default_thread_manager = nullptr;
ManagedQueue* tm_default_queue = nullptr;

int ChoosePool(ThreadManager::Rep* rep) {
  if (rep->num_pools == 1) return 0;
  const uint64_t seed =
      rep->pool_seed.load(std::memory_order_relaxed) * 0x5DEECE66DULL + 0xB;
  rep->pool_seed.store(seed, std::memory_order_relaxed);
  return static_cast<int>((seed >> 32) & (rep->num_pools - 1));
}

// Hands the newest idle thread the work; true when none was idle.
bool WakeIdleThread(TMPool* pool) ABSL_EXCLUSIVE_LOCKS_REQUIRED(pool->mu) {
  if (pool->idle.empty()) return false;
  TMThread* t = pool->idle.back();
  pool->idle.pop_back();
  t->is_idle = false;
  t->cv.Signal();
  return true;
}

// Mode bit 0: push at the front; bit 1: counted. True when the overseer may
// need waking.
bool TMAddToPool(TMPool* pool, absl::AnyInvocable<void() &&> fn,
                 ManagedQueue::Rep* q_rep, int mode)
    ABSL_EXCLUSIVE_LOCKS_REQUIRED(pool->mu) {
  const bool was_empty = pool->work.empty();
  TMWork item{std::move(fn), q_rep, q_rep != nullptr ? q_rep->id : 0,
              (mode & 2) != 0};
  if (mode & 1) {
    pool->work.push_front(std::move(item));
  } else {
    pool->work.push_back(std::move(item));
  }
  if (WakeIdleThread(pool)) return false;
  if (!was_empty) return false;
  // A thread still starting will find the work; the overseer uses the same
  // test before it runs the policy.
  return pool->started == pool->created;
}

bool TMNeedWakeOverseer(ThreadManager::Rep* rep, TMPool* pool)
    ABSL_EXCLUSIVE_LOCKS_REQUIRED(pool->mu) {
  if (pool->wake_requested || pool->next_eval_ms > rep->NowMs()) return false;
  pool->wake_requested = true;
  return true;
}

void AddToChosenPool(ThreadManager::Rep* rep, ManagedQueue::Rep* q_rep,
                     absl::AnyInvocable<void() &&> fn, int mode) {
  TMPool* pool = &rep->pools[ChoosePool(rep)];
  bool wake = false;
  {
    absl::MutexLock lock(&pool->mu);
    if (TMAddToPool(pool, std::move(fn), q_rep, mode)) {
      wake = TMNeedWakeOverseer(rep, pool);
    }
  }
  if (wake) {
    absl::MutexLock lock(tm_overseer_wakeup_mu);
    tm_overseer_wakeup_requested = true;
  }
}

void TMCountAllWorkFromQueue(ManagedQueue::Rep* q_rep);

bool TMQueueAdd(ThreadManager::Rep* rep, absl::AnyInvocable<void() &&> cb,
                ManagedQueue::Rep* q_rep, int limit, int flags) {
  CHECK(cb != nullptr);
  absl::AnyInvocable<void() &&> fn =
      util::functional::WithCurrentContext(std::move(cb));
  bool dec_add_after = (flags & kDecAddAfter) != 0;
  for (;;) {
    if ((flags & kDecAddAfter) == 0 &&
        q_rep->options.max_concurrent == INT_MAX) {
      AddToChosenPool(rep, q_rep, std::move(fn), 0);
      // Once the handle is gone, only counted items keep the queue alive:
      // count what the handle's own count may have missed.
      if (q_rep->orphaned.load()) TMCountAllWorkFromQueue(q_rep);
      return true;
    }
    q_rep->mu.Lock();
    if (dec_add_after) {
      q_rep->pending_after--;
      dec_add_after = false;
    }
    if (q_rep->running < q_rep->options.max_concurrent) {
      CHECK(q_rep->queue_work.empty());
      q_rep->running++;
      q_rep->mu.Unlock();
      AddToChosenPool(rep, q_rep, std::move(fn), 2);
      return true;
    }
    if (q_rep->queue_work.size() < static_cast<size_t>(std::max(limit, 0))) {
      q_rep->queue_work.push_back(std::move(fn));
      q_rep->mu.Unlock();
      return true;
    }
    if ((flags & kBlockWhileFull) == 0) {
      q_rep->mu.Unlock();
      return false;
    }
    q_rep->blocked_adders++;
    q_rep->cv.Wait(&q_rep->mu);
    q_rep->blocked_adders--;
    q_rep->mu.Unlock();
  }
}

absl::AnyInvocable<void() &&> FromClosure(Closure* c) {
  if (c == nullptr) return nullptr;
  return [c]() { c->Run(); };
}

void TMQueueRepDelete(ManagedQueue::Rep* q_rep) {
  VLOG(3) << "TMQueueRepDelete entry.";
  ThreadManager::Rep* rep = q_rep->manager;
  {
    absl::MutexLock lock(&rep->mu);
    rep->live_queues--;
    TM_CHECK(rep->live_queues >= 0, "rep->refcount >= 0");
    if (rep->live_queues == 0) rep->cv.SignalAll();
  }
  delete q_rep;
  VLOG(3) << "TMQueueRepDelete exit.";
}

// Queue lock taken here. True when `item` now holds the queue's next
// closure; may delete the queue representation.
bool TMMoreWorkFromQueue(TMWork* item) {
  ManagedQueue::Rep* q_rep = item->q_rep;
  bool more = false;
  bool delete_rep = false;
  {
    absl::MutexLock lock(&q_rep->mu);
    if (q_rep->running <= q_rep->options.max_concurrent &&
        !q_rep->queue_work.empty()) {
      item->fn = std::move(q_rep->queue_work.front());
      q_rep->queue_work.pop_front();
      more = true;
    } else {
      q_rep->running--;
      delete_rep = q_rep->running == 0 && q_rep->refcount == 0 &&
                   q_rep->queue_work.empty() && q_rep->pending_after == 0;
    }
    if (q_rep->blocked_adders > 0 &&
        (q_rep->running < q_rep->options.max_concurrent ||
         q_rep->queue_work.size() <
             static_cast<size_t>(q_rep->options.max_queued))) {
      q_rep->cv.Signal();
    }
  }
  if (delete_rep) TMQueueRepDelete(q_rep);
  return more;
}

// Counts the queue's uncounted items in the pools, so that their
// completions are seen by the queue.
void TMCountAllWorkFromQueue(ManagedQueue::Rep* q_rep) {
  ThreadManager::Rep* rep = q_rep->manager;
  for (int i = 0; i < rep->num_pools; ++i) {
    TMPool* pool = &rep->pools[i];
    absl::MutexLock pool_lock(&pool->mu);
    int found = 0;
    for (TMWork& item : pool->work) {
      if (item.q_rep == q_rep && item.queue_id == q_rep->id && !item.counted) {
        item.counted = true;
        ++found;
      }
    }
    for (TMThread* t : pool->threads) {
      if (t->current.q_rep == q_rep && t->current.queue_id == q_rep->id &&
          !t->current.counted) {
        t->current.counted = true;
        ++found;
      }
    }
    if (found > 0) {
      absl::MutexLock lock(&q_rep->mu);
      q_rep->running += found;
    }
  }
}

bool TMIsWorkComplete(ManagedQueue::Rep* q_rep)
    ABSL_EXCLUSIVE_LOCKS_REQUIRED(q_rep->mu) {
  return q_rep->running == 0 && q_rep->blocked_adders == 0 &&
         q_rep->queue_work.empty() && q_rep->pending_after == 0;
}

void RunWatchdogCallback(Callback1<WatchDog*>* callback, WatchDog* dog) {
  callback->Run(dog);
}

void TMWorker(ThreadManager::Rep* rep, TMPool* pool, TMThread* self) {
  VLOG(1) << "TMWorker entry. self=" << self << " rep=" << rep
          << " name_prefix=" << pool->name;
  WatchDog dog(absl::StrCat("threadpool worker ", pool->name),
               absl::Seconds(INT_MAX));
  if (rep->watchdog_callback != nullptr) {
    dog.SetCallback(
        NewPermanentCallback(&RunWatchdogCallback, rep->watchdog_callback.get()));
  }
  dog.Rest();
  int watchdog_timeout = INT_MAX;
  Executor** current_executor = Executor::CurrentExecutorPointerInternal();

  pool->mu.Lock();
  pool->starting = std::max(pool->starting - 1, 0);
  pool->started++;
  absl::synchronization_internal::PerThreadSem::SetThreadBlockedCounter(
      &pool->blocked);
  while (!self->exit) {
    if (pool->work.empty()) {
      pool->idle.push_back(self);
      self->idle_since_ms = 0;
      self->is_idle = true;
      while (self->is_idle) self->cv.Wait(&pool->mu);
      continue;
    }
    TMWork item = std::move(pool->work.front());
    pool->work.pop_front();
    self->current = {item.q_rep, item.queue_id, item.counted};
    if (!item.fn) {
      self->exit = true;
      pool->pending_kills--;
      continue;
    }
    if (pool->draining && pool->work.empty()) pool->drained_cv.SignalAll();
    pool->mu.Unlock();

    *current_executor = &item.q_rep->embedded;
    const int timeout_s = item.q_rep->options.watchdog_timeout_s;
    if (timeout_s == INT_MAX) {
      std::move(item.fn)();
    } else {
      if (timeout_s != watchdog_timeout) {
        dog.SetTimeout(timeout_s);
        watchdog_timeout = timeout_s;
      }
      dog.Alive();
      std::move(item.fn)();
      dog.Rest();
    }
    item.fn = nullptr;

    bool more = false;
    if (item.counted) {
      more = TMMoreWorkFromQueue(&item);
      pool->mu.Lock();
    } else {
      pool->mu.Lock();
      if (self->current.counted) {
        item.counted = true;
        pool->mu.Unlock();
        more = TMMoreWorkFromQueue(&item);
        pool->mu.Lock();
      }
    }
    self->current = TMCurrent();
    pool->completed++;
    if (more) pool->work.push_back(std::move(item));
  }
  *current_executor = nullptr;
  pool->exited++;
  pool->exiting.push_back(self);
  pool->threads_cv.SignalAll();
  pool->mu.Unlock();
  VLOG(1) << "TMWorker exit. TMThread=" << self << " rep=" << pool->name;
}

void TMCreateWorker(ThreadManager::Rep* rep, TMPool* pool)
    ABSL_EXCLUSIVE_LOCKS_REQUIRED(pool->mu) {
  auto* t = new TMThread;
  Options options = rep->thread_options;
  options.set_joinable(true);
  t->thread = new ClosureThread(options, pool->name,
                                [rep, pool, t] { TMWorker(rep, pool, t); });
  if (rep->cpu_subcontainer != nullptr) {
    t->thread->SetInitialCpuSubContainer(rep->cpu_subcontainer.get());
  }
  t->thread->Start();
  pool->created++;
  pool->starting++;
  pool->threads.insert(t);
  VLOG(3) << "TMCreateWorker exit. t=" << t;
}

void TMKillIdleThread(TMPool* pool, size_t i)
    ABSL_EXCLUSIVE_LOCKS_REQUIRED(pool->mu) {
  TMThread* t = pool->idle[i];
  VLOG(3) << "TMKillIdleThread entry. thread_to_kill=" << t;
  pool->idle[i] = pool->idle.back();
  pool->idle.pop_back();
  t->exit = true;
  t->is_idle = false;
  t->cv.Signal();
  pool->next_eval_ms = 0;
  pool->created_at_last_retire = pool->created;
}

// Retires at most one thread per second, idle for 20 s, out of 6 or more
// idle ones.
void TMKillIdleThreads(TMPool* pool, int64_t now)
    ABSL_EXCLUSIVE_LOCKS_REQUIRED(pool->mu) {
  if (!(now > pool->last_idle_scan_ms + 1000)) return;
  pool->last_idle_scan_ms = now;
  bool retired = false;
  size_t i = 0;
  while (i < pool->idle.size()) {
    TMThread* t = pool->idle[i];
    if (t->idle_since_ms == 0) {
      t->idle_since_ms = now;
    } else if (!retired && now - t->idle_since_ms >= 20000 &&
               pool->idle.size() >= 6) {
      TMKillIdleThread(pool, i);
      retired = true;
      continue;  // the moved entry is looked at too
    }
    ++i;
  }
}

void TMQueueKillThreads(TMPool* pool, int n)
    ABSL_EXCLUSIVE_LOCKS_REQUIRED(pool->mu) {
  pool->pending_kills += n;
  for (int i = 0; i < n; ++i) {
    pool->work.push_front(TMWork());
    WakeIdleThread(pool);
  }
}

void TMRunCreationPolicy(ThreadManager::Rep* rep, TMPool* pool, int64_t now,
                         ThreadManagerAction* action)
    ABSL_EXCLUSIVE_LOCKS_REQUIRED(pool->mu) {
  const int blocked = pool->blocked.load(std::memory_order_relaxed);
  ThreadManagerState state;
  state.num_pools = rep->num_pools;
  state.pool = pool->index;
  state.now_ms = now;
  state.work_done = pool->completed;
  state.queue_length = static_cast<int>(pool->work.size());
  state.threads = pool->created - pool->exited;
  state.running = std::max(0, pool->started - pool->exited - blocked);
  state.pending_exits = pool->pending_kills;
  state.starting = pool->starting;
  state.idle = static_cast<int>(pool->idle.size());
  state.blocked = blocked;
  state.recent_creations = pool->created - pool->created_at_last_retire;
  action->create = true;
  action->desired_threads = -1;
  action->delay_ms = 20;
  rep->policy->Eval(state, action);
  CHECK(action->delay_ms >= 0);
  TM_CHECK(action->desired_threads < 0 || action->create == false,
           "action->desired_threads >= 0 && action->create == false");
  if (action->delay_ms > 1000) action->delay_ms = 1000;
  if (action->delay_ms == 0 && action->desired_threads < 0) {
    action->delay_ms = 1;
  }
}

void EvaluatePool(ThreadManager::Rep* rep, TMPool* pool, int64_t now,
                  bool* did_work) ABSL_EXCLUSIVE_LOCKS_REQUIRED(pool->mu) {
  if (rep->policy->invoke_policy_when_no_idle_thread()) {
    pool->wake_requested = false;
    if (!pool->work.empty() && pool->idle.empty()) {
      pool->quiet_last_pass = false;
      if (pool->started != pool->created) {
        *did_work = true;
        pool->next_eval_ms = now + 2;
        return;
      }
      ThreadManagerAction action;
      TMRunCreationPolicy(rep, pool, now, &action);
      if (action.create) {
        TMCreateWorker(rep, pool);
        *did_work = true;
      } else if (action.desired_threads >= 0) {
        int cur = pool->created + pool->starting - pool->exited -
                  pool->pending_kills;
        while (cur < action.desired_threads) {
          TMCreateWorker(rep, pool);
          ++cur;
        }
        if (cur > action.desired_threads) {
          TMQueueKillThreads(pool, cur - action.desired_threads);
        }
        *did_work = true;
      }
      pool->next_eval_ms = now + action.delay_ms;
    } else {
      TMKillIdleThreads(pool, now);
      pool->next_eval_ms = pool->quiet_last_pass ? now + 50 : 0;
      pool->quiet_last_pass = true;
    }
    return;
  }

  int idle = 0;
  if (pool->work.empty() || !pool->idle.empty()) {
    TMKillIdleThreads(pool, now);
    idle = static_cast<int>(pool->idle.size());
  }
  ThreadManagerAction action;
  TMRunCreationPolicy(rep, pool, now, &action);
  bool target_handled = false;
  if (action.desired_threads >= 1) {
    const int blocked = pool->blocked.load(std::memory_order_relaxed);
    const int eff = std::max(0, pool->started - pool->exited - blocked) +
                    idle + pool->starting - pool->pending_kills;
    if (action.desired_threads != eff) {
      target_handled = true;
      pool->desired = action.desired_threads;
      if (action.desired_threads > eff) {
        for (int i = eff; i < action.desired_threads; ++i) {
          TMCreateWorker(rep, pool);
        }
      } else {
        int excess = eff - action.desired_threads;
        while (excess > 0 && !pool->idle.empty()) {
          TMKillIdleThread(pool, 0);
          --excess;
        }
        if (excess > 0) TMQueueKillThreads(pool, excess);
      }
      *did_work = true;
    }
  }
  if (!target_handled && action.create) {
    TMCreateWorker(rep, pool);
    *did_work = true;
  }
  pool->next_eval_ms = now + (action.delay_ms <= 0 ? 1000 : action.delay_ms);
}

struct ExitingThread {
  TMPool* pool;
  TMThread* thread;
};

// Moves the pool's exited threads to `out`.
void CollectExiting(TMPool* pool, std::vector<ExitingThread>* out)
    ABSL_EXCLUSIVE_LOCKS_REQUIRED(pool->mu) {
  while (!pool->exiting.empty()) {
    TMThread* t = pool->exiting.back();
    pool->exiting.pop_back();
    pool->threads.erase(t);
    out->push_back({pool, t});
  }
}

// Without locks: joins and deletes the threads, then counts them as
// destroyed in their pools.
void JoinExiting(const std::vector<ExitingThread>& exiting, WatchDog* dog) {
  size_t run_start = 0;
  for (size_t i = 0; i < exiting.size(); ++i) {
    TMThread* t = exiting[i].thread;
    t->thread->Join();
    if (dog != nullptr) dog->Alive();
    delete t->thread;
    delete t;
    if (i + 1 == exiting.size() || exiting[i + 1].pool != exiting[i].pool) {
      TMPool* pool = exiting[i].pool;
      absl::MutexLock lock(&pool->mu);
      pool->destroyed += static_cast<int>(i + 1 - run_start);
      pool->threads_cv.SignalAll();
      run_start = i + 1;
    }
  }
}

// One pass; returns whether it changed anything and sets `*wait` to the
// time until the next pool is due (at most one second).
bool OverseerPass(WatchDog* dog, absl::Duration* wait) {
  std::vector<ExitingThread> exiting;
  bool did_work = false;
  int64_t wait_ms = 1000;
  {
    absl::MutexLock lock(tm_mu);
    if (tm_vec != nullptr) {
      for (ThreadManager::Rep* rep : *tm_vec) {
        const int64_t now = rep->NowMs();
        for (int i = 0; i < rep->num_pools; ++i) {
          TMPool* pool = &rep->pools[i];
          absl::MutexLock pool_lock(&pool->mu);
          if (pool->next_eval_ms <= now) {
            EvaluatePool(rep, pool, now, &did_work);
            CollectExiting(pool, &exiting);
          }
          if (pool->next_eval_ms != 0) {
            wait_ms = std::min(wait_ms,
                               std::max<int64_t>(0, pool->next_eval_ms - now));
          }
        }
      }
    }
  }
  JoinExiting(exiting, dog);
  *wait = absl::Milliseconds(wait_ms);
  return did_work;
}

void TMOverseer() {
  VLOG(3) << "TMOverseer entry.";
  WatchDog dog("ThreadManager overseer", absl::Seconds(300));
  dog.SetCallback(NewPermanentCallback(&internal::TMOverseerTimeout));
  util::Clock* clock = util::Clock::RealClock();
  for (;;) {
    dog.SetTimeout(absl::GetFlag(FLAGS_threadmanager_overseer_watchdog_s) + 1);
    absl::Duration wait;
    const bool did_work = OverseerPass(&dog, &wait);
    const absl::Time deadline = clock->TimeNow() + wait;
    if (did_work) {
      clock->SleepUntil(deadline);
      tm_overseer_wakeup_mu->Lock();
    } else {
      tm_overseer_wakeup_mu->Lock();
      clock->AwaitWithDeadline(tm_overseer_wakeup_mu,
                               absl::Condition(&tm_overseer_wakeup_requested),
                               deadline);
    }
    tm_overseer_wakeup_requested = false;
    tm_overseer_wakeup_mu->Unlock();
    dog.Alive();
  }
}

void TMMakeDefault() {
  ManagerOptions options;
  options.num_pools = absl::GetFlag(FLAGS_threadmanager_default_manager_pools);
  tm_default_thread_manager =
      new ThreadManager("default_ThreadManager", options);
  tm_default_queue = tm_default_thread_manager->NewQueue(
      "default_queue", ManagedQueueOptions());
}

void TMQueueAddAlways(ThreadManager::Rep* rep, Closure* cb,
                      ManagedQueue::Rep* q_rep) {
  TM_CHECK(TMQueueAdd(rep, FromClosure(cb), q_rep, INT_MAX, kDecAddAfter),
           "TMQueueAdd(rep, util::functional::FromCallback(cb), q_rep, "
           "INT_MAX, kDecAddAfter)");
}

}  // namespace

int NumCPUs() { return absl::base_internal::NumCPUs(); }

ManagerOptions::ManagerOptions() {
  thread_options.set_stack_size(
      static_cast<int64_t>(python::MaybeAdjustStackSize(65536, "ThreadManager")));
}

namespace internal {

int DefaultPoolCount(int num_cpus) {
  int n = 1;
  while (n < kTMMaxPools && 4 * n < num_cpus) n *= 2;
  return n;
}

std::string OverseerTimeoutMessage(int seconds) {
  std::string message = absl::StrCat(
      "ThreadManager overseer was not scheduled for ", seconds, " seconds.");
  if (absl::GetFlag(FLAGS_mlock_style) != "executable") {
    absl::StrAppend(&message,
                    "  This usually indicates thrashing of the application's "
                    "text pages, and is typically fixed with the flag "
                    "-mlock_style=executable");
  }
  return message;
}

void TMOverseerTimeout(WatchDog* dog) {
  LOG(ERROR) << OverseerTimeoutMessage(dog->timeout());
  dog->TimedOut();
}

PoolCountersForTesting GetPoolCountersForTesting(ThreadManager* manager,
                                                 int pool_index) {
  ThreadManager::Rep* rep = manager->rep_for_testing();
  TMPool* pool = &rep->pools[pool_index];
  absl::MutexLock lock(&pool->mu);
  return {rep->num_pools,  pool->created,
          pool->started,   pool->exited,
          pool->destroyed, static_cast<int>(pool->idle.size()),
          pool->completed};
}

void RunOverseerPassForTesting() {
  absl::Duration wait;
  OverseerPass(nullptr, &wait);
}

}  // namespace internal

ThreadManager::ThreadManager(absl::string_view name,
                             const ManagerOptions& options)
    : ThreadManager(name, options, util::Clock::RealClock()) {}

ThreadManager::ThreadManager(absl::string_view name,
                             const ManagerOptions& options, util::Clock* clock)
    : rep_(new Rep) {
  int default_pools;
  int (*num_cpus)();
  {
    absl::MutexLock lock(tm_mu);
    if (tm_n_pools_default == 0) {
      tm_n_pools_default = internal::DefaultPoolCount(tm_num_cpus());
    }
    CHECK(tm_n_pools_default <= kTMMaxPools);
    default_pools = tm_n_pools_default;
    num_cpus = tm_num_cpus;
  }
  rep_->name = std::string(name);
  rep_->clock = clock;
  if (options.num_pools >= 1) {
    int n = 1;
    while (n < options.num_pools && n < kTMMaxPools) n *= 2;
    rep_->num_pools = n;
  } else {
    rep_->num_pools = default_pools;
  }
  rep_->pool_seed.store(reinterpret_cast<uintptr_t>(rep_),
                        std::memory_order_relaxed);
  rep_->thread_options = options.thread_options;
  rep_->policy.reset(options.policy != nullptr
                         ? options.policy
                         : DefaultThreadManagerPolicy(num_cpus));
  rep_->watchdog_callback.reset(options.watchdog_callback);
  if (absl::GetFlag(FLAGS_threadmanager_experimental_use_cpu_subcontainer)) {
    if (absl::GetFlag(FLAGS_use_thread_subcontainers)) {
      rep_->cpu_subcontainer.reset(
          CpuSubContainer::Create(rep_->thread_options, rep_->name));
    } else {
      LOG(WARNING) << "Attempt to use CPU subcontainers but the "
                   << "--use_thread_subcontainers flag is not set";
    }
  }
  for (int i = 0; i < rep_->num_pools; ++i) {
    TMPool* pool = &rep_->pools[i];
    pool->index = i;
    pool->name = absl::StrFormat("%s-%d", rep_->name, i);
  }
}

ThreadManager::~ThreadManager() {
  VLOG(3) << "~ThreadManager entry";
  {
    absl::MutexLock lock(&rep_->mu);
    while (rep_->live_queues != 0) rep_->cv.Wait(&rep_->mu);
  }
  for (int i = 0; i < rep_->num_pools; ++i) {
    TMPool* pool = &rep_->pools[i];
    absl::MutexLock lock(&pool->mu);
    pool->draining = true;
    while (!pool->work.empty()) pool->drained_cv.Wait(&pool->mu);
  }
  {
    absl::MutexLock lock(tm_mu);
    if (rep_->tm_index >= 0) {
      const int repi = rep_->tm_index;
      TM_CHECK(rep_ == (*tm_vec)[repi], "rep == (*tm_vec)[repi]");
      (*tm_vec)[repi] = tm_vec->back();
      (*tm_vec)[repi]->tm_index = repi;
      tm_vec->pop_back();
      rep_->tm_index = -1;
    }
  }
  std::vector<ExitingThread> exiting;
  for (int i = 0; i < rep_->num_pools; ++i) {
    TMPool* pool = &rep_->pools[i];
    absl::MutexLock lock(&pool->mu);
    const int live = pool->created - pool->exited;
    if (live > 0) TMQueueKillThreads(pool, live);
    while (pool->exited != pool->created) pool->threads_cv.Wait(&pool->mu);
    CollectExiting(pool, &exiting);
  }
  JoinExiting(exiting, nullptr);
  for (int i = 0; i < rep_->num_pools; ++i) {
    TMPool* pool = &rep_->pools[i];
    absl::MutexLock lock(&pool->mu);
    while (pool->destroyed != pool->created) {
      pool->threads_cv.Wait(&pool->mu);
    }
  }
  VLOG(3) << "~ThreadManager exit. Rep=" << rep_;
  delete rep_;
}

ManagedQueue* ThreadManager::NewQueue(absl::string_view name,
                                      const ManagedQueueOptions& options) {
  {
    absl::MutexLock lock(tm_mu);
    if (tm_vec == nullptr) {
      tm_vec = new std::vector<Rep*>;
      Options overseer_options;
      overseer_options.set_stack_size(131072);
      tm_overseer = new ClosureThread(overseer_options,
                                      "thread_manager_overseer", TMOverseer);
      tm_overseer->Start();
    }
    if (rep_->tm_index == -1) {
      rep_->tm_index = static_cast<int>(tm_vec->size());
      tm_vec->push_back(rep_);
    }
  }
  ManagedQueue::Rep* q_rep;
  {
    absl::MutexLock lock(&rep_->mu);
    q_rep = new ManagedQueue::Rep(name, options, rep_, rep_->next_queue_id++);
    rep_->live_queues++;
  }
  return new ManagedQueue(q_rep, false);
}

std::vector<ManagedQueueStats> ThreadManager::QueueStats() {
  std::vector<ManagedQueueStats> stats;
  absl::MutexLock lock(qu_mu);
  if (qu_set == nullptr) return stats;
  for (ManagedQueue* q : *qu_set) {
    ManagedQueueStats entry;
    entry.name = q->name();
    {
      absl::MutexLock q_lock(&q->rep_->mu);
      entry.running = q->rep_->running;
    }
    entry.pending = q->num_pending_closures();
    stats.push_back(std::move(entry));
  }
  return stats;
}

void ThreadManager::SetDefaultNumCPUs(int (*num_cpus)()) {
  absl::MutexLock lock(tm_mu);
  tm_num_cpus = num_cpus;
}

ManagedQueue::ManagedQueue(Rep* rep, bool embedded)
    : rep_(rep), embedded_(embedded) {
  if (embedded_) return;
  absl::MutexLock lock(qu_mu);
  if (qu_set == nullptr) qu_set = new absl::flat_hash_set<ManagedQueue*>;
  qu_set->insert(this);
}

ManagedQueue::~ManagedQueue() {
  if (embedded_) return;
  {
    absl::MutexLock lock(qu_mu);
    qu_set->erase(this);
  }
  rep_->orphaned.store(true);
  TMCountAllWorkFromQueue(rep_);
  bool delete_rep;
  {
    absl::MutexLock lock(&rep_->mu);
    rep_->refcount--;
    TM_CHECK(rep_->refcount >= 0, "q_rep->queue_refcount >= 0");
    delete_rep = rep_->refcount == 0 && rep_->running == 0 &&
                 rep_->queue_work.empty() && rep_->pending_after == 0;
  }
  if (delete_rep) TMQueueRepDelete(rep_);
}

void ManagedQueue::Add(Closure* closure) {
  TMQueueAdd(rep_->manager, FromClosure(closure), rep_,
             rep_->options.max_queued, kBlockWhileFull);
}

void ManagedQueue::Schedule(absl::AnyInvocable<void() &&> fn) {
  TMQueueAdd(rep_->manager, std::move(fn), rep_, rep_->options.max_queued,
             kBlockWhileFull);
}

bool ManagedQueue::TrySchedule(absl::AnyInvocable<void() &&> fn) {
  return TMQueueAdd(rep_->manager, std::move(fn), rep_,
                    rep_->options.max_queued, 0);
}

bool ManagedQueue::ScheduleIfReadyToRun(absl::AnyInvocable<void() &&> fn) {
  return TMQueueAdd(rep_->manager, std::move(fn), rep_, 0, 0);
}

void ManagedQueue::AddAfter(absl::Duration delay, Closure* closure) {
  // Refused here rather than later on the timer thread.
  TM_CHECK(closure != nullptr, "cb != nullptr");
  ThreadManager::Rep* manager = rep_->manager;
  Rep* q_rep = rep_;
  Closure* delayed = util::functional::ToCallback(
      [manager, closure, q_rep] { TMQueueAddAlways(manager, closure, q_rep); });
  {
    absl::MutexLock lock(&rep_->mu);
    rep_->pending_after++;
  }
  Delay(delay, delayed);
}

void ManagedQueue::ScheduleAt(absl::Time when,
                              absl::AnyInvocable<void() &&> fn) {
  Closure* closure = util::functional::ToCallback(std::move(fn));
  AddAfter(when - rep_->manager->clock->TimeNow(), closure);
}

int ManagedQueue::num_pending_closures() const {
  int pending;
  {
    absl::MutexLock lock(&rep_->mu);
    pending = static_cast<int>(rep_->queue_work.size());
  }
  ThreadManager::Rep* manager = rep_->manager;
  for (int i = 0; i < manager->num_pools; ++i) {
    TMPool* pool = &manager->pools[i];
    absl::MutexLock lock(&pool->mu);
    const size_t n = pool->work.size();
    if (n == 0) continue;
    size_t sampled = 0;
    size_t matches = 0;
    size_t end = 0;
    for (size_t j = 0; j < 4; ++j) {
      const size_t begin = std::max(end, j * n / 4);
      end = std::min(n, begin + 64);
      for (size_t k = begin; k < end; ++k) {
        ++sampled;
        if (pool->work[k].q_rep == rep_) ++matches;
      }
    }
    if (matches > 0) {
      pending += static_cast<int>(static_cast<double>(n) /
                                  static_cast<double>(sampled) *
                                  static_cast<double>(matches));
    }
  }
  return pending;
}

void ManagedQueue::WaitUntilComplete() {
  auto complete = [this]() ABSL_EXCLUSIVE_LOCKS_REQUIRED(rep_->mu) {
    return TMIsWorkComplete(rep_);
  };
  {
    absl::MutexLock lock(&rep_->mu);
    rep_->mu.Await(absl::Condition(&complete));
  }
  if (rep_->options.max_concurrent != INT_MAX) return;
  TMCountAllWorkFromQueue(rep_);
  absl::MutexLock lock(&rep_->mu);
  rep_->mu.Await(absl::Condition(&complete));
}

std::string ManagedQueue::name() const { return rep_->name; }

ManagedQueueOptions ManagedQueue::queue_options() const {
  return rep_->options;
}

Executor* ManagedQueue::current_executor_for_testing() const {
  return &rep_->embedded;
}

ThreadManager* DefaultManager() {
  if (tm_default_once.load(std::memory_order_acquire) != kQuillonOnceDone) {
    QuillonOnceInternalInitSchedCoopAndKernel(&tm_default_once, TMMakeDefault);
  }
  return tm_default_thread_manager;
}

ManagedQueue* DefaultQueue() {
  DefaultManager();
  return tm_default_queue;
}

}  // namespace thread
