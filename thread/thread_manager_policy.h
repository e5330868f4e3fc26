// The creation policy of a thread manager: its overseer describes one pool
// in a ThreadManagerState, asks the policy, and applies the
// ThreadManagerAction it gets back. The default policy adds threads while
// they raise the completion rate and when work seems stuck; the eager policy
// creates threads up to a fixed count. A policy runs only on the overseer
// thread, under the lock of the pool it evaluates.
#ifndef THREAD_THREAD_MANAGER_POLICY_H_
#define THREAD_THREAD_MANAGER_POLICY_H_

#include <cstdint>
#include <vector>

namespace thread {

struct ThreadManagerState {
  int num_pools;
  int pool;
  int64_t now_ms;          // Unix milliseconds
  int64_t work_done;       // closures the pool completed so far
  int queue_length;        // work items waiting in the pool
  int threads;             // created and not yet exited
  int running;             // started, not exited, not blocked
  int pending_exits;       // exit markers queued and not yet taken
  int starting;            // created, loop not begun
  int idle;
  int blocked;             // blocked in a mutex or condition wait
  int recent_creations;    // created since an idle thread was last retired
};

struct ThreadManagerAction {
  bool create;          // create one thread now
  int desired_threads;  // thread target; negative means none
  int delay_ms;         // until the pool is evaluated again
};

class ThreadManagerPolicy {
 public:
  ThreadManagerPolicy() = default;
  ThreadManagerPolicy(const ThreadManagerPolicy&) = delete;
  ThreadManagerPolicy& operator=(const ThreadManagerPolicy&) = delete;
  virtual ~ThreadManagerPolicy();

  // Sets either a target or `create`, never both.
  virtual void Eval(const ThreadManagerState& state,
                    ThreadManagerAction* action) = 0;
  // A hook for tests.
  virtual bool TestResult();

  // When true the overseer consults the policy only for a pool with queued
  // work and no idle thread; when false at every evaluation.
  void set_invoke_policy_when_no_idle_thread(bool value) {
    invoke_policy_when_no_idle_thread_ = value;
  }
  bool invoke_policy_when_no_idle_thread() const {
    return invoke_policy_when_no_idle_thread_;
  }

 private:
  bool invoke_policy_when_no_idle_thread_ = true;
};

// Throughput feedback: keeps a floor of threads per pool, adds threads while
// adding them raised the completion rate, and adds one when queued work
// makes no progress.
class ThreadManagerPolicyDefault : public ThreadManagerPolicy {
 public:
  struct Sample {
    int64_t rate;  // completions per 1,000 seconds
    int64_t time_ms;
    int64_t work_done;
    int threads;
  };
  struct PerPoolHistory {
    int sample_interval_ms = 10;
    int max_threads_seen = 0;
    int min_threads = 0;
    int64_t stall_since_ms = 0;
    Sample newest{0, 0, 0, 0};
    Sample older{0, 0, 0, 0};
  };

  explicit ThreadManagerPolicyDefault(int (*num_cpus)());

  void Eval(const ThreadManagerState& state,
            ThreadManagerAction* action) override;

  const std::vector<PerPoolHistory>& history() const { return history_; }

 private:
  int (*num_cpus_)();
  std::vector<PerPoolHistory> history_;
};

// New policies; the caller owns them.
ThreadManagerPolicy* DefaultThreadManagerPolicy(int (*num_cpus)());
// Creates threads up to `num_threads` in total, spread over the pools.
ThreadManagerPolicy* EagerThreadManagerPolicy(int num_threads);

}  // namespace thread

#endif  // THREAD_THREAD_MANAGER_POLICY_H_
