#include "thread/thread_manager_policy.h"

#include <climits>
#include <cstdint>

namespace thread {

ThreadManagerPolicy::~ThreadManagerPolicy() = default;

bool ThreadManagerPolicy::TestResult() { return true; }

namespace {

class EagerThreadManagerPolicyClass : public ThreadManagerPolicy {
 public:
  explicit EagerThreadManagerPolicyClass(int num_threads)
      : num_threads_(num_threads) {}

  void Eval(const ThreadManagerState& state,
            ThreadManagerAction* action) override {
    const int64_t sum =
        static_cast<int64_t>(num_threads_) + state.num_pools - 1;
    const int per_pool = sum > INT_MAX
                             ? num_threads_ / state.num_pools
                             : static_cast<int>(sum / state.num_pools);
    action->create = state.threads < per_pool;
    action->delay_ms = 0;
  }

 private:
  int num_threads_;
};

}  // namespace

ThreadManagerPolicy* EagerThreadManagerPolicy(int num_threads) {
  return new EagerThreadManagerPolicyClass(num_threads);
}

}  // namespace thread
