// Lock-free building blocks of the fiber schedulers: the flat-combining lock
// and the fixed-slot stack of scheduling slots.
#ifndef THREAD_FIBER_SCHEDULER_TYPES_H_
#define THREAD_FIBER_SCHEDULER_TYPES_H_

#include <atomic>
#include <cstdint>
#include <memory>
#include <type_traits>

#include "base/scheduling/schedulable.h"

namespace thread {
namespace internal {

// A lock whose holder runs the critical sections that other threads publish
// while it holds it. Sections must be short, must not depend on running on
// their issuing thread and must not take the same lock. A leaf lock.
class CombinerLock {
 public:
  CombinerLock() = default;
  CombinerLock(const CombinerLock&) = delete;
  CombinerLock& operator=(const CombinerLock&) = delete;
  ~CombinerLock();

  // Runs fn(arg) in mutual exclusion with every other section on this lock,
  // possibly on another thread, and returns its result.
  long ExecuteLocked(long (*fn)(void*), void* arg);

  // Runs f() under the lock, possibly on another thread.
  template <typename F>
  void Run(F&& f) {
    using Fn = typename std::remove_reference<F>::type;
    ExecuteLocked(
        [](void* p) -> long {
          (*static_cast<Fn*>(p))();
          return 0;
        },
        &f);
  }

  template <typename Arg, typename Class>
  long InternalApply(Class* fn, Arg* arg) {
    struct Call {
      Class* fn;
      Arg* arg;
      static long Run(void* self) {
        auto* call = static_cast<Call*>(self);
        return (*call->fn)(call->arg);
      }
    } call{fn, arg};
    return ExecuteLocked(&Call::Run, &call);
  }

  // Flags a possible sleeper, then sleeps briefly unless `done` is 1.
  void Wait(std::atomic<int>* done);
  // Counts a wake-up and wakes the sleepers if any flagged; returns whether
  // one had.
  bool WakeWaiters();

 private:
  struct alignas(8) Request {
    Request* next;
    std::atomic<int> done;
    long (*fn)(void*);
    void* arg;
    long result;
  };

  // Bit 0: locked; the rest: the newest pending request.
  std::atomic<uint64_t> queue_{0};
  // Bit 0: a requester may sleep; the rest count wake-ups (2 each).
  std::atomic<uint32_t> waiters{0};
};

// A bounded lock-free stack of scheduling slots; safe for concurrent pushes
// and pops while it holds at most n values.
class FixedSlotStack {
 public:
  explicit FixedSlotStack(int n);
  FixedSlotStack(const FixedSlotStack&) = delete;
  FixedSlotStack& operator=(const FixedSlotStack&) = delete;
  ~FixedSlotStack();

  void Push(base::scheduling::Slot slot);
  base::scheduling::Slot Pop();

 private:
  static constexpr int kInlineSlots = 32;
  std::atomic<uint64_t>* slots() {
    return heap_slots_ ? heap_slots_.get() : inline_slots_;
  }

  const int n_;
  std::atomic<int32_t> height_{0};
  std::atomic<uint64_t> inline_slots_[kInlineSlots] = {};
  std::unique_ptr<std::atomic<uint64_t>[]> heap_slots_;
};

}  // namespace internal
}  // namespace thread

#endif  // THREAD_FIBER_SCHEDULER_TYPES_H_
