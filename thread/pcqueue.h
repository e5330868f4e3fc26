// ThreadWorkerQueue: the queue a pool's workers take their work from, and
// thread::ProducerConsumerQueue, its implementation: a first-in, first-out
// queue, optionally bounded, whose idle consumers are woken newest first
// (one condition variable per blocked consumer), so that a producer wakes
// exactly one worker and the others stay asleep.
#ifndef THREAD_PCQUEUE_H_
#define THREAD_PCQUEUE_H_

#include <climits>
#include <deque>
#include <type_traits>

#include "absl/base/thread_annotations.h"
#include "absl/log/check.h"
#include "absl/synchronization/mutex.h"
#include "base/callback.h"

template <typename T>
class ThreadWorkerQueue {
 public:
  virtual ~ThreadWorkerQueue() = default;
  // Appends, waiting while a bounded queue is full.
  virtual void Put(T item) = 0;
  // Appends regardless of the capacity.
  virtual void ForcePut(T item) = 0;
  // Appends only when the queue is not full.
  virtual bool TryPut(T item) = 0;
  // Appends only when an idle consumer will take the item at once.
  virtual bool PutIfReadyToRun(T item) = 0;
  // Removes the front item, waiting for one.
  virtual T Get() = 0;
  virtual int count() const = 0;
  virtual int capacity() const = 0;
};

namespace thread {

template <typename T>
class ProducerConsumerQueue : public ThreadWorkerQueue<T> {
 public:
  static constexpr int kUnbounded = INT_MAX;

  explicit ProducerConsumerQueue(int n) : capacity_(n) {
    CHECK_GT(n, 0).AtLocation("./thread/pcqueue.h", __LINE__);
    waiters_.next = waiters_.prev = &waiters_;
  }
  ProducerConsumerQueue(const ProducerConsumerQueue&) = delete;
  ProducerConsumerQueue& operator=(const ProducerConsumerQueue&) = delete;
  // Items left are dropped unrun; one-shot closures among them are deleted.
  ~ProducerConsumerQueue() override {
    if constexpr (std::is_same_v<T, Closure*>) {
      for (Closure* closure : items_) {
        if (closure != nullptr && !closure->IsRepeatable()) delete closure;
      }
    }
  }

  void Put(T item) override {
    absl::MutexLock lock(&mu_);
    if (capacity_ != kUnbounded) {
      while (count_ >= capacity_) not_full_.Wait(&mu_);
    }
    AppendLocked(item);
  }

  void ForcePut(T item) override {
    absl::MutexLock lock(&mu_);
    AppendLocked(item);
  }

  bool TryPut(T item) override {
    absl::MutexLock lock(&mu_);
    if (count_ >= capacity_) return false;
    AppendLocked(item);
    return true;
  }

  bool PutIfReadyToRun(T item) override {
    absl::MutexLock lock(&mu_);
    if (waiting_ <= count_ || count_ >= capacity_) return false;
    AppendLocked(item);
    return true;
  }

  T Get() override {
    absl::MutexLock lock(&mu_);
    if (count_ == 0) {
      // Newest waiter first: right after the head.
      Waiter self;
      self.prev = &waiters_;
      self.next = waiters_.next;
      self.next->prev = &self;
      waiters_.next = &self;
      ++waiting_;
      while (count_ == 0) self.cv.Wait(&mu_);
      self.prev->next = self.next;
      self.next->prev = self.prev;
      --waiting_;
    }
    T item = items_.front();
    items_.pop_front();
    --count_;
    if (capacity_ != kUnbounded) not_full_.Signal();
    if (count_ > 0) SignalNewestWaiterLocked();
    return item;
  }

  int count() const override {
    absl::MutexLock lock(&mu_);
    return count_;
  }
  int capacity() const override { return capacity_; }

 private:
  struct Waiter {
    absl::CondVar cv;
    Waiter* next;
    Waiter* prev;
  };

  void AppendLocked(T item) ABSL_EXCLUSIVE_LOCKS_REQUIRED(mu_) {
    items_.push_back(item);
    ++count_;
    SignalNewestWaiterLocked();
  }

  void SignalNewestWaiterLocked() ABSL_EXCLUSIVE_LOCKS_REQUIRED(mu_) {
    if (waiters_.next != &waiters_) waiters_.next->cv.Signal();
  }

  mutable absl::Mutex mu_;
  const int capacity_;
  int waiting_ ABSL_GUARDED_BY(mu_) = 0;
  // A list linked to itself when empty; its own condition variable is never
  // waited on.
  Waiter waiters_ ABSL_GUARDED_BY(mu_);
  absl::CondVar not_full_;
  std::deque<T> items_ ABSL_GUARDED_BY(mu_);
  int count_ ABSL_GUARDED_BY(mu_) = 0;
};

}  // namespace thread

#endif  // THREAD_PCQUEUE_H_
