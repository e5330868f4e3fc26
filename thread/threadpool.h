// ThreadPool: a fixed pool of named worker threads fed from one first-in,
// first-out closure queue. Configure it, start it, add work; its destructor
// runs everything queued (delayed work at once), then joins the workers.
//
//   ThreadPool pool("translate", 4);
//   pool.StartWorkers();
//   absl::BlockingCounter done(n);
//   for (int i = 0; i < n; ++i) {
//     pool.Schedule([&, i] { Decode(i); done.DecrementCount(); });
//   }
//   done.Wait();
//
// Setters are for the configuration phase: after StartWorkers() they stop
// the process. When several workers are idle, the one that went idle last
// gets the next item. A worker can be watched by a WatchDog that fires when
// one item runs longer than the watchdog timeout.
//
// A null closure or an empty callable is refused (fatal): a null item is a
// worker's stop marker.
#ifndef THREAD_THREADPOOL_H_
#define THREAD_THREADPOOL_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "absl/flags/declare.h"
#include "absl/functional/any_invocable.h"
#include "absl/synchronization/notification.h"
#include "absl/time/time.h"
#include "base/callback.h"
#include "thread/executor.h"
#include "thread/pcqueue.h"
#include "thread/thread.h"
#include "thread/thread_options.h"

// "threadpool" (the default executor is a ThreadPool named
// "DefaultExecutor") or "eventmanager2" (not available: fatal).
ABSL_DECLARE_FLAG(std::string, default_executor);
// Threads of the default pool; below 1 the processor count (at most 32)
// decides.
ABSL_DECLARE_FLAG(int32_t, default_executor_threads);

class WatchDog;

namespace thread {
class AddAfterHelper;
class CpuSubContainer;
}  // namespace thread

// A pool as an executor, with configuration operations that implementations
// may lack (they log an error and do nothing).
class AbstractThreadPool : public thread::Executor {
 public:
  virtual void StartWorkers() = 0;
  virtual void SetWatchdogTimeout(int64_t seconds);
  virtual void SetWatchdogCallback(Callback1<WatchDog*>* callback);
  virtual int64_t watchdog_timeout() const;
  virtual const thread::Options& thread_options() const;
  virtual int queue_count() const = 0;
  virtual int queue_capacity() const = 0;
  virtual std::string thread_name_prefix() const = 0;
  virtual void SetStackSize(size_t bytes);
  virtual void SetFIFOScheduling();
  virtual void SetNiceLevel(int level);
  virtual void SetThreadNamePrefix(const std::string& prefix);
  virtual void SetWatchdogCallback(Closure* callback);

  int num_pending_closures() const override { return queue_count(); }
};

class ThreadPoolWorker : public Thread {
 public:
  ThreadPoolWorker(const thread::Options& options,
                   const std::string& name_prefix, AbstractThreadPool* pool,
                   thread::CpuSubContainer* subcontainer,
                   const int64_t* watchdog_timeout,
                   Callback1<WatchDog*>* const* watchdog_callback);

  void set_queue(ThreadWorkerQueue<Closure*>* queue) { queue_ = queue; }

 protected:
  void Run() override;

 private:
  ThreadWorkerQueue<Closure*>* queue_ = nullptr;
  AbstractThreadPool* const pool_;
  // The pool's settings, read when the thread starts.
  const int64_t* const watchdog_timeout_;
  Callback1<WatchDog*>* const* const watchdog_callback_;
};

class ThreadPool : public AbstractThreadPool {
 public:
  ThreadPool(const thread::Options& options, const std::string& name_prefix,
             int num_threads);
  // Default options with a 1,998,848-byte stack.
  explicit ThreadPool(int num_threads);
  ThreadPool(const std::string& name_prefix, int num_threads);
  // Obsolete: warns unless normal_threads is 0 or num_threads and
  // normal_delay_msec is 0.
  ThreadPool(int queue_capacity, int num_threads, int normal_threads,
             int normal_delay_msec);
  ThreadPool(const ThreadPool&) = delete;
  ThreadPool& operator=(const ThreadPool&) = delete;
  // Runs delayed work at once and everything queued, then joins the
  // workers. A pool never started runs nothing.
  ~ThreadPool() override;

  // Configuration; fatal after StartWorkers().
  // A new empty queue; one-shot closures in the old one are deleted unrun.
  void SetQueueCapacity(int queue_capacity);
  void SetStackSize(size_t bytes) override;
  void SetFIFOScheduling() override;
  void SetNiceLevel(int level) override;
  // Fatal for an invalid prefix (see thread::IsValidThreadNamePrefix).
  void SetThreadNamePrefix(const std::string& prefix) override;
  // 0 or less: no watchdog.
  void SetWatchdogTimeout(int64_t seconds) override;
  // Null or repeatable (fatal otherwise); owned. Each worker's watchdog runs
  // it when the worker is late.
  void SetWatchdogCallback(Callback1<WatchDog*>* callback) override;
  void SetWatchdogCallback(Closure* callback) override;
  void StartWorkers() override;

  // Blocks while a bounded queue is full.
  void Add(Closure* closure) override;
  void Schedule(absl::AnyInvocable<void() &&> fn) override;
  // False, with `fn` destroyed, when the queue is full.
  bool TrySchedule(absl::AnyInvocable<void() &&> fn) override;
  // False, with `fn` destroyed, unless an idle worker takes it at once.
  bool ScheduleIfReadyToRun(absl::AnyInvocable<void() &&> fn) override;
  void AddAfter(absl::Duration delay, Closure* closure) override;
  // Times before the Unix epoch's first second count as that second.
  void ScheduleAt(absl::Time when, absl::AnyInvocable<void() &&> fn) override;
  // Queues regardless of the capacity.
  void ForcePut(Closure* closure);

  int queue_count() const override { return queue_->count(); }
  int queue_capacity() const override { return queue_->capacity(); }
  std::string thread_name_prefix() const override { return name_prefix_; }
  int num_threads() const { return num_threads_; }
  Thread* thread(int i) const;
  int64_t watchdog_timeout() const override { return watchdog_timeout_; }
  const thread::Options& thread_options() const override { return options_; }
  // Notified first thing in the destructor, so that long-running closures
  // can see the pool is going away.
  const absl::Notification& shutdown_notification() const {
    return shutdown_notification_;
  }

 private:
  void SharedConstructorCode(int num_threads, int queue_capacity);
  void CheckNotStarted() const;

  std::unique_ptr<thread::ProducerConsumerQueue<Closure*>> queue_;
  std::vector<std::unique_ptr<ThreadPoolWorker>> workers_;
  int num_threads_ = 0;
  bool started_ = false;
  absl::Notification shutdown_notification_;
  thread::Options options_;
  int64_t watchdog_timeout_ = 0;
  Callback1<WatchDog*>* watchdog_callback_ = nullptr;
  std::string name_prefix_;
  thread::CpuSubContainer* subcontainer_ = nullptr;
  std::unique_ptr<thread::AddAfterHelper> add_after_helper_;
};

namespace thread_internal {
// The default executor's pool, made and started on first use; never
// destroyed.
ThreadPool* DefaultThreadPoolExecutor();
// No event-manager executor exists here: null.
thread::Executor* DefaultEventManager2Executor();
}  // namespace thread_internal

#endif  // THREAD_THREADPOOL_H_
