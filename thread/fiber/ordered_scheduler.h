// Fiber schedulers with a FIFO or LIFO run queue. Every queue operation runs
// under a combining lock.
#ifndef THREAD_FIBER_ORDERED_SCHEDULER_H_
#define THREAD_FIBER_ORDERED_SCHEDULER_H_

#include <cstdint>

#include "absl/container/inlined_vector.h"
#include "base/scheduling/schedulable.h"
#include "base/scheduling/scheduler.h"
#include "thread/fiber/scheduler_types.h"

namespace base {
namespace scheduling {
class Domain;
}  // namespace scheduling
}  // namespace base

namespace thread {

enum Ordering : int32_t { FIFO = 0, LIFO = 1 };

class OrderedScheduler : public base::scheduling::Scheduler {
 public:
  using Schedulable = base::scheduling::Schedulable;
  using Slot = base::scheduling::Slot;

  // The root scheduler of `domain`, with the domain's slots.
  OrderedScheduler(Ordering ordering, base::scheduling::Domain* domain);
  OrderedScheduler(Ordering ordering, base::scheduling::Scheduler* parent,
                   int num_slots);
  ~OrderedScheduler() override;

  Schedulable* Wake(Schedulable* s) override;
  Schedulable* ScheduleManaged(Slot slot, Schedulable* s,
                               bool requeue) override;
  bool StopRunning(Slot slot, Schedulable* s, bool requeue) override;

  Ordering ordering() const { return ordering_; }

 private:
  void CreateSlots();
  // Under lock_.
  void Enqueue(Schedulable* s);
  void AppendTail(Schedulable* s);
  Schedulable* PopHead();
  Schedulable* WakeLocked(Schedulable* s);
  Schedulable* ScheduleManagedLocked(Slot slot, Schedulable* s, bool requeue);
  bool StopRunningLocked(Slot slot, Schedulable* s, bool requeue);

  internal::CombinerLock lock_;
  const Ordering ordering_;
  int32_t active_slots_ = 0;
  int32_t runnable_ = 0;
  Schedulable* head_ = nullptr;
  Schedulable* tail_ = nullptr;
  absl::InlinedVector<Slot, 1> free_slots_;
};

OrderedScheduler* NewRootFIFOScheduler(base::scheduling::Domain* domain);
OrderedScheduler* NewChildFIFOScheduler(base::scheduling::Scheduler* parent,
                                        int num_slots);
OrderedScheduler* NewChildLIFOScheduler(base::scheduling::Scheduler* parent,
                                        int num_slots);

}  // namespace thread

#endif  // THREAD_FIBER_ORDERED_SCHEDULER_H_
