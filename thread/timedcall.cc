#include "thread/timedcall.h"

#include <pthread.h>

#include <utility>
#include <vector>

#include "absl/base/const_init.h"
#include "absl/base/thread_annotations.h"
#include "absl/log/check.h"
#include "absl/synchronization/mutex.h"
#include "absl/time/clock.h"
#include "base/walltime.h"
#include "thread/thread.h"
#include "util/functional/from_callback.h"

// A binary min-heap of scheduled calls on their deadlines; each call knows
// its position.
class TimedCallHeap {
 public:
  bool empty() const { return calls_.empty(); }
  TimedCall* top() const { return calls_[0]; }

  void Add(TimedCall* call) {
    call->heap_index_ = static_cast<int32_t>(calls_.size());
    calls_.push_back(call);
    MoveUp(call->heap_index_, call);
  }

  void Remove(TimedCall* call) {
    const int i = call->heap_index_;
    call->heap_index_ = -1;
    TimedCall* last = calls_.back();
    calls_.pop_back();
    if (last == call) return;
    const int parent = (i - 1) / 2;
    if (i > 0 && last->deadline_ < calls_[parent]->deadline_) {
      MoveUp(i, last);
    } else {
      BubbleDown(i, last);
    }
  }

  // Puts `call` at position `i` or below it.
  void BubbleDown(int i, TimedCall* call) {
    const int size = static_cast<int>(calls_.size());
    for (;;) {
      const int left = 2 * i + 1;
      if (left >= size) break;
      const int right = left + 1;
      const int child =
          right < size && calls_[right]->deadline_ < calls_[left]->deadline_
              ? right
              : left;
      if (!(calls_[child]->deadline_ < call->deadline_)) break;
      Place(i, calls_[child]);
      i = child;
    }
    Place(i, call);
  }

 private:
  void MoveUp(int i, TimedCall* call) {
    while (i > 0) {
      const int parent = (i - 1) / 2;
      if (!(call->deadline_ < calls_[parent]->deadline_)) break;
      Place(i, calls_[parent]);
      i = parent;
    }
    Place(i, call);
  }

  void Place(int i, TimedCall* call) {
    calls_[i] = call;
    call->heap_index_ = i;
  }

  std::vector<TimedCall*> calls_;
};

namespace {

// One lock for every timed call.
ABSL_CONST_INIT absl::Mutex mu(absl::kConstInit);
TimedCallHeap* q ABSL_GUARDED_BY(mu) = nullptr;
// Signalled when the timer thread has started and when a run has finished.
absl::CondVar* client ABSL_GUARDED_BY(mu) = nullptr;
// Signalled when a newly set call became the earliest.
absl::CondVar* inserted ABSL_GUARDED_BY(mu) = nullptr;
ClosureThread* timer_thread ABSL_GUARDED_BY(mu) = nullptr;
pthread_t timer_thread_id ABSL_GUARDED_BY(mu);
bool got_thread_id ABSL_GUARDED_BY(mu) = false;
// The call whose callable runs at this moment.
TimedCall* deadline_ptr ABSL_GUARDED_BY(mu) = nullptr;

constexpr size_t kTimerThreadStackSize = 65536;

// Runs everything on the timer thread.
class TimedCallExecutor : public thread::Executor {
 public:
  void Add(Closure* closure) override {
    AddAfter(absl::ZeroDuration(), closure);
  }
  void Schedule(absl::AnyInvocable<void() &&> fn) override {
    ScheduleAt(absl::Now(), std::move(fn));
  }
  bool TrySchedule(absl::AnyInvocable<void() &&> fn) override {
    ScheduleAt(absl::Now(), std::move(fn));
    return true;
  }
  bool ScheduleIfReadyToRun(absl::AnyInvocable<void() &&> fn) override {
    return false;
  }
  void AddAfter(absl::Duration delay, Closure* closure) override {
    TimedCall::RunAt(
        thread::internal::DueWallTime(absl::Now() + delay),
        util::functional::internal::CallbackFunctorImpl<Closure, void()>(
            closure));
  }
  void ScheduleAt(absl::Time when, absl::AnyInvocable<void() &&> fn) override {
    TimedCall::RunAt(thread::internal::DueWallTime(when), std::move(fn));
  }
  int num_pending_closures() const override { return 0; }
};

}  // namespace

TimedCall::TimedCall(double deadline, absl::AnyInvocable<void() &&> fn) {
  Set(deadline, std::move(fn));
}

TimedCall::~TimedCall() {
  if (active_.load(std::memory_order_acquire)) {
    absl::MutexLock lock(&mu);
    Remove(0);
    if (deadline_ptr == this) deadline_ptr = nullptr;  // inside its own run
  }
}

void TimedCall::Initialize() {
  deadline_ = kIdle;
  fn_ = nullptr;
  heap_index_ = -1;
  active_.store(false, std::memory_order_relaxed);
}

void TimedCall::Set(double deadline, absl::AnyInvocable<void() &&> fn) {
  Set(deadline, std::move(fn), 0);
}

void TimedCall::Set(double deadline, absl::AnyInvocable<void() &&> fn,
                    int no_wait) {
  absl::AnyInvocable<void() &&> old;
  {
    absl::MutexLock lock(&mu);
    InitTimedCall();
    Remove(no_wait);
    if (deadline > 0) deadline_ = deadline;
    old = std::move(fn_);
    fn_ = std::move(fn);
    if (deadline_ > 0) {
      active_.store(true, std::memory_order_release);
      q->Add(this);
      if (heap_index_ == 0) inserted->Signal();
    }
  }
  // Destroyed without the lock: its destructor may use timed calls.
}

double TimedCall::deadline() const {
  absl::MutexLock lock(&mu);
  return deadline_;
}

absl::AnyInvocable<void() &&> TimedCall::f() {
  absl::MutexLock lock(&mu);
  return std::move(fn_);
}

void TimedCall::RunAt(double deadline, absl::AnyInvocable<void() &&> fn) {
  CHECK(deadline > 0).AtLocation("thread/timedcall", 304);
  struct Holder {
    TimedCall call;
    absl::AnyInvocable<void() &&> fn;
  };
  auto* holder = new Holder{{}, std::move(fn)};
  holder->call.Set(deadline, [holder] {
    std::move(holder->fn)();
    delete holder;  // frees its own call, which is running
  });
}

void TimedCall::Remove(int no_wait) ABSL_EXCLUSIVE_LOCKS_REQUIRED(mu) {
  if (deadline_ < 0) return;  // idle or finished
  while (!got_thread_id) client->Wait(&mu);
  if (!pthread_equal(pthread_self(), timer_thread_id) && no_wait == 0) {
    while (deadline_ptr == this) client->Wait(&mu);
  }
  if (deadline_ > 0) {
    q->Remove(this);
    deadline_ = kIdle;
    active_.store(false, std::memory_order_release);
  }
}

void TimedCall::InitTimedCall() ABSL_EXCLUSIVE_LOCKS_REQUIRED(mu) {
  if (q != nullptr) return;
  q = new TimedCallHeap;
  client = new absl::CondVar;
  inserted = new absl::CondVar;
  timer_thread = new ClosureThread(thread::Options(), "", &TimedCall::Thread);
  timer_thread->SetStackSize(kTimerThreadStackSize);
  timer_thread->SetNamePrefix("timedcall");
  timer_thread->Start();
}

void TimedCall::Thread() {
  absl::MutexLock lock(&mu);
  timer_thread_id = pthread_self();
  got_thread_id = true;
  client->SignalAll();
  for (;;) {
    absl::Time now = absl::Now();
    while (!q->empty() && base::FromWallTime(q->top()->deadline_) <= now) {
      TimedCall* call = q->top();
      deadline_ptr = call;
      call->deadline_ = kRunning;
      absl::AnyInvocable<void() &&> fn = std::move(call->fn_);
      q->Remove(call);
      mu.Unlock();
      if (fn) std::move(fn)();
      fn = nullptr;
      mu.Lock();
      // Unless the call was destroyed or set again during its run.
      if (deadline_ptr != nullptr && deadline_ptr->deadline_ == kRunning) {
        deadline_ptr->deadline_ = kFinished;
        deadline_ptr->active_.store(false, std::memory_order_release);
      }
      deadline_ptr = nullptr;
      client->SignalAll();
      now = absl::Now();
    }
    const absl::Time wake = q->empty()
                                ? now + absl::Seconds(10)
                                : base::FromWallTime(q->top()->deadline_);
    inserted->WaitWithDeadline(&mu, wake);
  }
}

namespace thread {

Executor* SingletonTimedCallExecutor() {
  static Executor* const executor = new TimedCallExecutor;
  return executor;
}

namespace internal {

double DueWallTime(absl::Time when) {
  const double deadline = base::ToWallTime(when);
  return deadline >= 1.0 ? deadline : 1.0;
}

}  // namespace internal
}  // namespace thread
