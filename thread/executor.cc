#include "thread/executor.h"

#include <atomic>
#include <utility>

#include "absl/base/const_init.h"
#include "base/per_thread.h"
#include "base/walltime.h"
#include "thread/timedcall.h"
#include "util/functional/from_callback.h"
#include "util/functional/with_context.h"

namespace thread {

// The per-thread current-executor slot; the slot holds an Executor*.
ABSL_CONST_INIT std::atomic<int> current_executor_key{0};
void noop(void*) {}

Executor::~Executor() = default;

void Executor::Add(Closure* closure) {
  Schedule(util::functional::FromCallback(closure));
}

void Executor::AddMany(absl::Span<Closure*> closures) {
  for (Closure* closure : closures) Add(closure);
}

void Executor::ScheduleMany(absl::Span<absl::AnyInvocable<void() &&>> fns) {
  for (absl::AnyInvocable<void() &&>& fn : fns) Schedule(std::move(fn));
}

void Executor::AddAfter(absl::Duration delay, Closure* closure) {
  ScheduleAt(absl::Now() + delay, util::functional::FromCallback(closure));
}

void Executor::Delay(absl::Duration delay, Closure* closure) {
  if (delay < absl::ZeroDuration()) delay = absl::ZeroDuration();
  TimedCall::RunAt(
      base::ToWallTime(absl::Now() + delay),
      util::functional::internal::CallbackFunctorImpl<Closure, void()>(
          closure));
}

void Executor::DelayUntil(absl::Time when, absl::AnyInvocable<void() &&> fn) {
  TimedCall::RunAt(internal::DueWallTime(when),
                   util::functional::WithCurrentContext(std::move(fn)));
}

Executor** Executor::CurrentExecutorPointerInternal() {
  if (current_executor_key.load(std::memory_order_acquire) == 0) {
    PerThread::AllocateInternal(&current_executor_key, &noop);
  }
  return reinterpret_cast<Executor**>(PerThread::Slot(
      PerThread::Data(true),
      current_executor_key.load(std::memory_order_relaxed)));
}

Executor* Executor::CurrentExecutor() {
  return *CurrentExecutorPointerInternal();
}

InlineExecutor::~InlineExecutor() = default;

template <typename Work>
void InlineExecutor::RunInline(Work&& work) {
  Executor** slot = CurrentExecutorPointerInternal();
  Executor* const saved = *slot;
  *slot = this;
  if (synchronized_) {
    absl::MutexLock lock(&mu_);
    std::forward<Work>(work)();
  } else {
    std::forward<Work>(work)();
  }
  *slot = saved;
}

void InlineExecutor::Add(Closure* closure) {
  RunInline([closure] { closure->Run(); });
}

void InlineExecutor::Schedule(absl::AnyInvocable<void() &&> fn) {
  RunInline(std::move(fn));
}

bool InlineExecutor::TrySchedule(absl::AnyInvocable<void() &&> fn) {
  Schedule(std::move(fn));
  return true;
}

bool InlineExecutor::ScheduleIfReadyToRun(absl::AnyInvocable<void() &&> fn) {
  Schedule(std::move(fn));
  return true;
}

void InlineExecutor::AddAfter(absl::Duration delay, Closure* closure) {
  Delay(delay, NewCallback(this, &InlineExecutor::Add, closure));
}

void InlineExecutor::ScheduleAt(absl::Time when,
                                absl::AnyInvocable<void() &&> fn) {
  DelayUntil(when, [this, fn = std::move(fn)]() mutable {
    Schedule(std::move(fn));
  });
}

Executor* NewInlineExecutor() { return new InlineExecutor(false); }

Executor* NewSynchronizedInlineExecutor() { return new InlineExecutor(true); }

Executor* SingletonInlineExecutor() {
  static Executor* const executor = new InlineExecutor(false);
  return executor;
}

bool InlineExecutorInternal::IsInlineExecutor(const Executor* executor) {
  return dynamic_cast<const InlineExecutor*>(executor) != nullptr;
}

}  // namespace thread
