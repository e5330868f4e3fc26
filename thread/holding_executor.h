// An executor for tests that keeps what it is given, so that the test
// decides when (and whether) it runs.
#ifndef THREAD_HOLDING_EXECUTOR_H_
#define THREAD_HOLDING_EXECUTOR_H_

#include <utility>
#include <vector>

#include "absl/functional/any_invocable.h"
#include "absl/time/time.h"
#include "thread/executor.h"

namespace thread {
namespace testing {

class HoldingExecutor : public Executor {
 public:
  void Schedule(absl::AnyInvocable<void() &&> fn) override {
    held.push_back(std::move(fn));
  }
  bool TrySchedule(absl::AnyInvocable<void() &&> fn) override { return false; }
  bool ScheduleIfReadyToRun(absl::AnyInvocable<void() &&> fn) override {
    return false;
  }
  void ScheduleAt(absl::Time when, absl::AnyInvocable<void() &&> fn) override {
    times.push_back(when);
    held.push_back(std::move(fn));
  }
  int num_pending_closures() const override { return held.size(); }

  // Runs everything held, in order, and forgets it.
  void RunAll() {
    for (auto& fn : held) std::move(fn)();
    held.clear();
  }

  std::vector<absl::AnyInvocable<void() &&>> held;
  // The times given to ScheduleAt(), in order.
  std::vector<absl::Time> times;
};

}  // namespace testing
}  // namespace thread

#endif  // THREAD_HOLDING_EXECUTOR_H_
