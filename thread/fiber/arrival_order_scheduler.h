// A fiber scheduler that runs schedulables in the order in which they (or
// their child scheduler) were first admitted, optionally admitting only a
// limited number at once.
#ifndef THREAD_FIBER_ARRIVAL_ORDER_SCHEDULER_H_
#define THREAD_FIBER_ARRIVAL_ORDER_SCHEDULER_H_

#include <cstdint>
#include <deque>
#include <vector>

#include "absl/container/flat_hash_map.h"
#include "base/scheduling/schedulable.h"
#include "base/scheduling/scheduler.h"
#include "thread/fiber/scheduler_types.h"

namespace base {
namespace scheduling {
class Domain;
}  // namespace scheduling
}  // namespace base

namespace thread {

class ArrivalOrderSchedulerOptions {
 public:
  // -1: no limit.
  int32_t admission_limit() const { return admission_limit_; }
  void set_admission_limit(int32_t limit) { admission_limit_ = limit; }

 private:
  int32_t admission_limit_ = -1;
};

namespace internal {

class ArrivalOrderScheduler : public base::scheduling::Scheduler {
 public:
  using Schedulable = base::scheduling::Schedulable;
  using Slot = base::scheduling::Slot;

  ArrivalOrderScheduler(base::scheduling::Domain* domain,
                        const ArrivalOrderSchedulerOptions& options);
  ArrivalOrderScheduler(base::scheduling::Scheduler* parent, int num_slots,
                        const ArrivalOrderSchedulerOptions& options);
  // Dies when a slot is still handed out or an element is still held.
  ~ArrivalOrderScheduler() override;

  Schedulable* NewManagedSchedulable(Schedulable::Type type) override;
  Schedulable* Wake(Schedulable* s) override;
  Schedulable* ScheduleManaged(Slot slot, Schedulable* s,
                               bool requeue) override;
  bool StopRunning(Slot slot, Schedulable* s, bool requeue) override;
  void DeleteManagedSchedulable(Schedulable* s) override;

  // Reads for tests and statistics; racy while the scheduler is in use.
  int32_t admission_budget() const { return admission_budget_; }
  int64_t next_ticket() const { return next_ticket_; }
  size_t num_held() const { return held_.size(); }

 private:
  struct TicketGreater {
    bool operator()(const Schedulable* a, const Schedulable* b) const {
      return a->ticket > b->ticket;
    }
  };
  void CreateSlots();
  // Under lock_.
  void PushRunQueue(Schedulable* s);
  Schedulable* PopRunQueue();
  Schedulable* TakeSlot();
  Schedulable* WakeLocked(Schedulable* s);
  Schedulable* ScheduleManagedLocked(Slot slot, Schedulable* s, bool requeue);
  bool StopRunningLocked(Slot slot, Schedulable* s, bool requeue);
  void TryAdmitSchedulable(Schedulable* s, std::vector<Slot>* to_start);

  internal::CombinerLock lock_;
  int32_t active_slots_ = 0;
  int32_t runnable_ = 0;
  const bool admission_enabled_;
  int32_t admission_budget_;
  int64_t next_ticket_ = 1;
  // A min-heap on ticket.
  std::vector<Schedulable*> run_queue_;
  std::deque<Schedulable*> held_;
  std::vector<Slot> free_slots_;
  // Per child scheduler, its managing slots waiting here (linked through
  // `link`, newest first); they share one ticket.
  absl::flat_hash_map<const base::scheduling::Scheduler*, Schedulable*>
      waiting_slots_;
};

}  // namespace internal

base::scheduling::Scheduler* NewRootArrivalOrderScheduler(
    base::scheduling::Domain* domain,
    const ArrivalOrderSchedulerOptions& options);
base::scheduling::Scheduler* NewChildArrivalOrderScheduler(
    base::scheduling::Scheduler* parent, int num_slots,
    const ArrivalOrderSchedulerOptions& options);

}  // namespace thread

#endif  // THREAD_FIBER_ARRIVAL_ORDER_SCHEDULER_H_
