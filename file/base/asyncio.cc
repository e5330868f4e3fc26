#include "file/base/asyncio.h"

#include <cstdint>
#include <limits>

#include "absl/base/internal/cycleclock.h"
#include "base/callback.h"
#include "base/timer.h"

void AsyncIO::SetAbandonCallback(Callback1<bool>* callback) {
  delete callback;
}

AsyncIOWatcher::~AsyncIOWatcher() {
  // Waiters are released before Finish is done with the watcher.
  absl::MutexLock lock(&mutex_);
  while (finished_ && !finish_done_) cond_.Wait(&mutex_);
}

void AsyncIOWatcher::Finish(int error, int64_t bytes) {
  bool abandoned;
  {
    absl::MutexLock lock(&mutex_);
    error_ = error;
    bytes_ = bytes;
    finished_ = true;
    abandoned = abandoned_;
    // Completion cancels the pending abandon notification.
    delete abandon_callback_;
    abandon_callback_ = nullptr;
    cond_.SignalAll();
  }
  if (!abandoned) HandleFinish();
  bool detached;
  {
    absl::MutexLock lock(&mutex_);
    finish_done_ = true;
    detached = detached_;
    cond_.SignalAll();
  }
  if (detached) delete this;
}

void AsyncIOWatcher::Wait() {
  absl::MutexLock lock(&mutex_);
  while (!finish_done_) cond_.Wait(&mutex_);
}

bool AsyncIOWatcher::WaitWithTimeout(int milliseconds) {
  return WaitWithTimeout(absl::Milliseconds(milliseconds));
}

bool AsyncIOWatcher::WaitWithTimeout(absl::Duration timeout) {
  using absl::base_internal::CycleClock;
  CycleTimerRoot::Init();
  const int64_t now = CycleClock::Now();
  const double cycles =
      absl::ToDoubleSeconds(timeout) * CycleTimerRoot::cycles_per_second_;
  if (!(cycles > 0)) return IsFinished();
  // A deadline beyond the counter's range is no deadline at all.
  if (cycles >=
      static_cast<double>(std::numeric_limits<int64_t>::max() - now)) {
    Wait();
    return true;
  }
  const int64_t deadline = now + static_cast<int64_t>(cycles);
  absl::MutexLock lock(&mutex_);
  while (!finish_done_) {
    const int64_t current = CycleClock::Now();
    if (current >= deadline) break;
    const int64_t remaining_usec =
        static_cast<int64_t>(CycleTimerRoot::usec_per_cycle_ *
                             static_cast<double>(deadline - current));
    if (remaining_usec < 1000) break;
    cond_.WaitWithTimeout(&mutex_, absl::Milliseconds(remaining_usec / 1000));
  }
  return finish_done_;
}

bool AsyncIOWatcher::IsFinished() {
  absl::MutexLock lock(&mutex_);
  // Not before HandleFinish has returned: a subclass watcher deleted on
  // this answer would be destroyed under it.
  return finish_done_;
}

int AsyncIOWatcher::Error() {
  absl::MutexLock lock(&mutex_);
  return error_;
}

int64_t AsyncIOWatcher::Bytes() {
  absl::MutexLock lock(&mutex_);
  return bytes_;
}

void AsyncIOWatcher::SetAbandonCallback(Callback1<bool>* callback) {
  absl::MutexLock lock(&mutex_);
  delete abandon_callback_;
  abandon_callback_ = callback;
}

void AsyncIOWatcher::Abandon() { AbandonInternal(); }

void AsyncIOWatcher::AbandonInternal() {
  bool completed;
  {
    absl::MutexLock lock(&mutex_);
    // Wait out a Finish that is between storing its result and its end.
    while (finished_ && !finish_done_) cond_.Wait(&mutex_);
    completed = finished_ || finish_done_;
    abandoned_ = true;
    detached_ = true;
    if (abandon_callback_ != nullptr) {
      abandon_callback_->Run(false);
      abandon_callback_ = nullptr;
    }
  }
  // Otherwise the pending Finish deletes the watcher.
  if (completed) delete this;
}

void AsyncIOWatcher::Detach() {
  bool finish_done;
  {
    absl::MutexLock lock(&mutex_);
    detached_ = true;
    finish_done = finish_done_;
  }
  if (finish_done) delete this;
}
