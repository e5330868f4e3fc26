#include <algorithm>
#include <cstdint>

#include "absl/log/log.h"
#include "absl/strings/str_format.h"
#include "thread/thread_manager_policy.h"

namespace thread {

ThreadManagerPolicyDefault::ThreadManagerPolicyDefault(int (*num_cpus)())
    : num_cpus_(num_cpus) {}

ThreadManagerPolicy* DefaultThreadManagerPolicy(int (*num_cpus)()) {
  return new ThreadManagerPolicyDefault(num_cpus);
}

void ThreadManagerPolicyDefault::Eval(const ThreadManagerState& state,
                                      ThreadManagerAction* action) {
  if (history_.size() < static_cast<size_t>(state.num_pools)) {
    history_.resize(state.num_pools);
  }
  PerPoolHistory& h = history_[state.pool];

  const int64_t dt = state.now_ms - h.older.time_ms;
  const int64_t rate =
      dt >= 1 ? (state.work_done - h.older.work_done) * 1000000 / dt : 0;
  const int64_t prev = h.older.rate;

  // The floor only rises.
  if (state.threads > h.max_threads_seen || h.min_threads == 0) {
    h.max_threads_seen = state.threads;
    h.min_threads =
        std::max(state.threads - state.threads / 8,
                 (state.num_pools + 2 * num_cpus_() - 1) / state.num_pools);
  }

  action->create = false;
  action->desired_threads =
      state.threads + state.starting - state.pending_exits;
  action->delay_ms = 200;

  if ((rate == 0 && prev != 0) || h.stall_since_ms == 0) {
    h.stall_since_ms = state.now_ms;
  }

  const char* reason;
  if (state.queue_length == 0) {
    reason = "nothing waiting; no new threads";
  } else if (state.threads < h.min_threads) {
    action->desired_threads++;
    action->delay_ms = 1;
    reason = "fast thread creation";
  } else if (rate > prev + prev / 256 && state.threads > h.older.threads) {
    action->desired_threads++;
    action->delay_ms = state.recent_creations >> 4;
    reason = "adding threads increases rate";
  } else if (rate < prev - prev / 256 && state.threads < h.older.threads) {
    action->desired_threads++;
    action->delay_ms = state.recent_creations << 4;
    reason = "removing threads decreases rate";
  } else if (rate != 0 || state.starting != 0 || state.idle != 0) {
    reason = " no action";
  } else if (state.running == 0) {
    action->desired_threads++;
    action->delay_ms = state.recent_creations >> 4;
    reason = "likely deadlock---create thread";
  } else if (h.stall_since_ms + 2000 < state.now_ms) {
    action->desired_threads++;
    action->delay_ms = state.recent_creations >> 3;
    reason = "potential deadlock---create thread";
  } else {
    reason = "potential deadlock---no action yet";
  }
  VLOG(3) << absl::StrFormat("%d/%d  queue %d  threads %d  rate %d  %s\n",
                             state.pool, state.num_pools, state.queue_length,
                             state.threads, rate, reason);

  if (state.now_ms - h.newest.time_ms > h.sample_interval_ms) {
    h.older = h.newest;
    h.newest = {rate, state.now_ms, state.work_done, state.threads};
    if (h.sample_interval_ms <= 639) h.sample_interval_ms *= 2;
  }
}

}  // namespace thread
