// thread::Executor: the interface through which work is handed to whatever
// runs it (a thread pool, the inline executor, the timed-call executor).
// Work is a Closure or a callable; a one-shot closure given to an executor
// is owned by it (deleted if dropped unrun), a repeatable one never is.
//
// Also here: the current executor of a thread (the one whose work it is
// running) and the inline executor, which runs work at once on the calling
// thread.
#ifndef THREAD_EXECUTOR_H_
#define THREAD_EXECUTOR_H_

#include "absl/functional/any_invocable.h"
#include "absl/synchronization/mutex.h"
#include "absl/time/time.h"
#include "absl/types/span.h"
#include "base/callback.h"

namespace thread {

class Executor {
 public:
  Executor() = default;
  Executor(const Executor&) = delete;
  Executor& operator=(const Executor&) = delete;
  virtual ~Executor();

  // Runs `closure`; by default through Schedule().
  virtual void Add(Closure* closure);
  virtual void Schedule(absl::AnyInvocable<void() &&> fn) = 0;
  // Add() or Schedule() for each element, in order; callables are moved
  // out of the span.
  virtual void AddMany(absl::Span<Closure*> closures);
  virtual void ScheduleMany(absl::Span<absl::AnyInvocable<void() &&>> fns);
  // Takes `fn` only if that is possible without waiting; true when taken.
  virtual bool TrySchedule(absl::AnyInvocable<void() &&> fn) = 0;
  // Takes `fn` only if it can start at once; true when taken.
  virtual bool ScheduleIfReadyToRun(absl::AnyInvocable<void() &&> fn) = 0;
  // Runs `closure` after `delay`; by default through ScheduleAt().
  virtual void AddAfter(absl::Duration delay, Closure* closure);
  virtual void ScheduleAt(absl::Time when,
                          absl::AnyInvocable<void() &&> fn) = 0;
  virtual int num_pending_closures() const = 0;

  // The calling thread's current-executor slot.
  static Executor** CurrentExecutorPointerInternal();
  // The executor whose work the calling thread is running: the pool on a
  // pool worker, the inline executor inside its Add/Schedule, else null.
  static Executor* CurrentExecutor();

  // The process default executor: unless one was set first, a thread pool
  // named "DefaultExecutor" (see threadpool.h), made on first use.
  static Executor* DefaultExecutor();
  // Replaces the default executor; the previous one is not deleted. Set
  // before the first DefaultExecutor(), no pool is ever made.
  static void SetDefaultExecutor(Executor* executor);

 protected:
  // Runs `closure` (not owned) on the timed-call thread once `delay` (a
  // non-positive one counts as zero) has passed.
  static void Delay(absl::Duration delay, Closure* closure);
  // Runs `fn` on the timed-call thread at `when`, in the caller's context.
  // A time in the past runs it at once.
  static void DelayUntil(absl::Time when, absl::AnyInvocable<void() &&> fn);
};

// Runs work at once on the calling thread, as its current executor.
class InlineExecutor : public Executor {
 public:
  ~InlineExecutor() override;

  void Add(Closure* closure) override;
  void Schedule(absl::AnyInvocable<void() &&> fn) override;
  bool TrySchedule(absl::AnyInvocable<void() &&> fn) override;
  bool ScheduleIfReadyToRun(absl::AnyInvocable<void() &&> fn) override;
  // Adds `closure` to this executor from the timed-call thread once `delay`
  // has passed.
  void AddAfter(absl::Duration delay, Closure* closure) override;
  void ScheduleAt(absl::Time when, absl::AnyInvocable<void() &&> fn) override;
  int num_pending_closures() const override { return 0; }

 private:
  friend Executor* NewInlineExecutor();
  friend Executor* NewSynchronizedInlineExecutor();
  friend Executor* SingletonInlineExecutor();

  explicit InlineExecutor(bool synchronized) : synchronized_(synchronized) {}
  template <typename Work>
  void RunInline(Work&& work);

  absl::Mutex mu_;
  const bool synchronized_;
};

// A new inline executor owned by the caller.
Executor* NewInlineExecutor();
// A new inline executor whose runs, from all threads, are serialised. Work
// it runs must not add work to it.
Executor* NewSynchronizedInlineExecutor();
// One process-wide unsynchronised inline executor.
Executor* SingletonInlineExecutor();

struct InlineExecutorInternal {
  // True for an InlineExecutor (or a class derived from it).
  static bool IsInlineExecutor(const Executor* executor);
};

}  // namespace thread

#endif  // THREAD_EXECUTOR_H_
