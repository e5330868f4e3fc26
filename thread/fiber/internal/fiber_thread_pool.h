// Reusable threads for fibers, grouped by stack-size class: active ones host
// work, idle ones wait for more. A reaper thread retires idle threads slowly
// while many of them stay idle.
#ifndef THREAD_FIBER_INTERNAL_FIBER_THREAD_POOL_H_
#define THREAD_FIBER_INTERNAL_FIBER_THREAD_POOL_H_

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "absl/flags/declare.h"
#include "absl/strings/string_view.h"
#include "absl/synchronization/mutex.h"
#include "absl/time/time.h"
#include "thread/fiber/channel.h"
#include "thread/fiber/scheduler_types.h"
#include "thread/thread.h"
#include "thread/thread_options.h"

// Idle threads a stack-size class keeps; with fewer idle threads in the whole
// pool no reaper starts.
ABSL_DECLARE_FLAG(int32_t, switchto_domain_min_idle_threads);
// How long a thread must have been idle before it may be retired.
ABSL_DECLARE_FLAG(int64_t, switchto_domain_idle_thread_timeout_ms);
// Reaper pause after a pass that retired threads.
ABSL_DECLARE_FLAG(int64_t, switchto_domain_idle_thread_death_interval_ms);
// Reaper pause after a pass that found nothing to retire.
ABSL_DECLARE_FLAG(int64_t, fiber_thread_reaper_cooldown_ms);

namespace thread {

class CommonFiberThreadPool;

// A pooled thread. Its stack-size class comes from the stack size of its
// options.
class CommonFiberThread : public Thread {
 public:
  CommonFiberThread(const thread::Options& options, absl::string_view name);
  ~CommonFiberThread() override;

  // Asks the thread to leave its loop.
  virtual void Exit() = 0;

  int32_t stack_size_class() const { return stack_size_class_; }
  absl::Time idle_deadline() const { return idle_deadline_; }

 protected:
  void Run() override = 0;

 private:
  friend class CommonFiberThreadPool;

  // Place in one of the pool's circular lists; both null when on none.
  struct Link {
    CommonFiberThread* prev = nullptr;
    CommonFiberThread* next = nullptr;
  } link_;
  absl::Time idle_deadline_;
  const int32_t stack_size_class_;
};

class CommonFiberThreadPool {
 public:
  static constexpr int kMaxStackSizeLog2 = 16;
  static constexpr int kNumStackSizeClasses = kMaxStackSizeLog2 - 12 + 1;

  struct Stats {
    const CommonFiberThreadPool* pool;
    absl::string_view name;
    int num_active;
    int num_idle;
    int64_t release_passes;
  };

  explicit CommonFiberThreadPool(absl::string_view name);
  CommonFiberThreadPool(const CommonFiberThreadPool&) = delete;
  CommonFiberThreadPool& operator=(const CommonFiberThreadPool&) = delete;
  // Tells idle threads to exit, stops the reaper, and waits until no thread
  // is active before freeing the lists.
  ~CommonFiberThreadPool();

  // The most recently idled thread of the class, made active; null when the
  // class has none.
  CommonFiberThread* TryGetIdleThread(int32_t stack_size_class);
  // Makes an active thread idle; false, changing nothing, once the pool is
  // stopping.
  bool TryAddIdleThread(CommonFiberThread* thread);
  void AddNewActiveThread(CommonFiberThread* thread);
  void RemoveActiveThread(CommonFiberThread* thread);
  // Refuses idle threads from now on and tells every idle one to exit.
  // Active threads leave when they next try to become idle.
  void WaitForThreads();

  struct Stats Stats() const;
  // One entry per live pool.
  static std::vector<struct Stats> GetStats();

  // Starts the reaper when enough threads are idle and none runs.
  void MaybeSpawnPeriodicReleaseThread();
  // One reaper pass; returns how long to wait before the next, the infinite
  // duration when no class was above its floor.
  absl::Duration PeriodicReleaseIdleThreads();

  const std::string& name() const { return name_; }
  int num_active() const { return num_active_.load(std::memory_order_acquire); }
  int num_idle() const { return num_idle_.load(std::memory_order_acquire); }
  int num_idle(int32_t stack_size_class) const;
  int64_t release_passes() const {
    return release_passes_.load(std::memory_order_relaxed);
  }
  bool reaper_running() const {
    return periodic_release_thread_running_.load(std::memory_order_acquire);
  }

 private:
  struct ThreadList;
  struct Request;

  // Under lock_.
  ThreadList* ListFor(const CommonFiberThread* thread) const;
  CommonFiberThread* TryGetIdleThreadLocked(int32_t stack_size_class);
  bool TryAddIdleThreadLocked(CommonFiberThread* thread);
  void UpdateThreadActiveLocked(CommonFiberThread* thread, bool active);
  void RemoveActiveThreadLocked(CommonFiberThread* thread);
  absl::Duration PeriodicReleaseIdleThreadsLocked();
  void ReaperLoop();

  std::atomic<bool> periodic_release_thread_running_{false};
  std::unique_ptr<ThreadList[]> thread_list_;
  mutable internal::CombinerLock lock_;
  std::atomic<int> num_active_{0};
  std::atomic<int> num_idle_{0};
  std::atomic<int64_t> release_passes_{0};
  bool stopping_ = false;  // under lock_
  const std::string name_;
  absl::Mutex reaper_mu_;
  absl::CondVar reaper_cv_;
  std::atomic<bool> stop_reaper_{false};
  // RemoveActiveThread calls that may still touch lock_.
  std::atomic<int> removals_in_flight_{0};

  friend class CommonFiberNoncooperativeThread;
};

// Runs posted functions one at a time for a pool, going idle in between.
// Deletes itself when told to exit or when the pool refuses it as idle.
class CommonFiberNoncooperativeThread : public CommonFiberThread {
 public:
  CommonFiberNoncooperativeThread(const thread::Options& options,
                                  absl::string_view name,
                                  CommonFiberThreadPool* pool);
  ~CommonFiberNoncooperativeThread() override;

  // Returns when the thread has taken `work`. An empty function is fatal
  // once taken.
  void PostWork(std::function<void()> work);
  void Exit() override;

 protected:
  void Run() override;

 private:
  CommonFiberThreadPool* const pool_;
  Channel<std::function<void()>> work_channel_{0};
  Reader<std::function<void()>> work_reader_ = work_channel_.reader();
  Writer<std::function<void()>> work_writer_ = work_channel_.writer();
  Channel<bool> exit_channel_{0};
  Reader<bool> exit_reader_ = exit_channel_.reader();
  Writer<bool> exit_writer_ = exit_channel_.writer();
};

}  // namespace thread

#endif  // THREAD_FIBER_INTERNAL_FIBER_THREAD_POOL_H_
