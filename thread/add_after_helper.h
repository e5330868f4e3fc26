// AddAfterHelper: a delayed add that can be shut down. An executor that only
// knows how to run work now (such as a thread pool) builds its AddAfter on
// it: each delayed closure waits on the timer executor, and when due is
// handed to the add callback. Shutting down hands every pending closure
// over at once, so nothing delayed is lost when the owner goes away.
#ifndef THREAD_ADD_AFTER_HELPER_H_
#define THREAD_ADD_AFTER_HELPER_H_

#include <cstdint>
#include <memory>

#include "absl/base/thread_annotations.h"
#include "absl/container/flat_hash_map.h"
#include "absl/functional/any_invocable.h"
#include "absl/synchronization/mutex.h"
#include "absl/time/time.h"
#include "base/callback.h"
#include "thread/executor.h"
#include "util/callback/cancellable_closure.h"

namespace thread {

class AddAfterHelper {
 public:
  // `executor` waits for the delays (null: the process-wide timed-call
  // executor); not owned. `add_callback` receives each closure when due; it
  // is owned and must be repeatable (fatal otherwise).
  AddAfterHelper(Executor* executor, Callback1<Closure*>* add_callback);
  AddAfterHelper(const AddAfterHelper&) = delete;
  AddAfterHelper& operator=(const AddAfterHelper&) = delete;
  // Shuts down first unless already shut down.
  ~AddAfterHelper();

  // Hands `task` to the add callback after `delay`. After shutdown a
  // one-shot task is deleted and nothing is scheduled.
  void ScheduleAddAfter(absl::Duration delay, Closure* task);
  // The same for a callable due at `when`.
  void ScheduleAddAfterAt(absl::Time when, absl::AnyInvocable<void() &&> fn);

  // Refuses new work from now on and hands every pending closure to the add
  // callback on this thread (waiting for one being handed over already).
  void ShutdownAndRunPendingImmediately();
  bool IsShuttingDown() const;

 private:
  // The wrapper to schedule for `task`, or null after shutdown.
  Closure* AddTaskForCompletion(Closure* task);
  void CompleteAndRemoveFromMap(int64_t sequence, Closure* task);

  mutable absl::Mutex mu_;
  Executor* const executor_;
  const std::unique_ptr<Callback1<Closure*>> add_callback_;
  int64_t sequence_ ABSL_GUARDED_BY(mu_) = 0;
  bool shutting_down_ ABSL_GUARDED_BY(mu_) = false;
  // One reference on each wrapper.
  absl::flat_hash_map<int64_t, util::callback::CancellableClosure*> pending_
      ABSL_GUARDED_BY(mu_);
};

}  // namespace thread

#endif  // THREAD_ADD_AFTER_HELPER_H_
