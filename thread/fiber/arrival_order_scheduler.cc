#include "thread/fiber/arrival_order_scheduler.h"

#include <algorithm>

#include "absl/base/internal/raw_logging.h"

namespace thread {
namespace internal {

using base::scheduling::Schedulable;
using base::scheduling::Slot;

ArrivalOrderScheduler::ArrivalOrderScheduler(
    base::scheduling::Domain* domain,
    const ArrivalOrderSchedulerOptions& options)
    : Scheduler(domain),
      admission_enabled_(options.admission_limit() != -1),
      admission_budget_(options.admission_limit()) {
  CreateSlots();
}

ArrivalOrderScheduler::ArrivalOrderScheduler(
    base::scheduling::Scheduler* parent, int num_slots,
    const ArrivalOrderSchedulerOptions& options)
    : Scheduler(parent, num_slots),
      admission_enabled_(options.admission_limit() != -1),
      admission_budget_(options.admission_limit()) {
  CreateSlots();
}

ArrivalOrderScheduler::~ArrivalOrderScheduler() {
  if (active_slots_ != 0) {
    ABSL_RAW_LOG(FATAL, "Check %s failed: %s", "active_slots_ == 0",
                 "scheduler not idle");
  }
  if (!held_.empty()) {
    ABSL_RAW_LOG(FATAL, "Check %s failed: %s", "held_.empty()",
                 "remaining held elements");
  }
  for (Slot slot : free_slots_) DeleteManagingSlot(slot);
}

void ArrivalOrderScheduler::CreateSlots() {
  for (int i = 0; i < num_slots(); ++i) free_slots_.push_back(NewManagingSlot());
}

Schedulable* ArrivalOrderScheduler::NewManagedSchedulable(
    Schedulable::Type type) {
  Schedulable* s = Scheduler::NewManagedSchedulable(type);
  s->link = nullptr;
  s->ticket = 0;
  return s;
}

void ArrivalOrderScheduler::PushRunQueue(Schedulable* s) {
  run_queue_.push_back(s);
  std::push_heap(run_queue_.begin(), run_queue_.end(), TicketGreater());
}

Schedulable* ArrivalOrderScheduler::PopRunQueue() {
  if (run_queue_.empty()) return nullptr;
  std::pop_heap(run_queue_.begin(), run_queue_.end(), TicketGreater());
  Schedulable* s = run_queue_.back();
  run_queue_.pop_back();
  return s;
}

Schedulable* ArrivalOrderScheduler::TakeSlot() {
  ++active_slots_;
  Slot slot = free_slots_.back();
  free_slots_.pop_back();
  return slot.schedulable();
}

Schedulable* ArrivalOrderScheduler::WakeLocked(Schedulable* s) {
  if (s->ticket == 0) {
    bool needs_admission = true;
    if (s->type == Schedulable::kSlot) {
      Schedulable*& waiting = waiting_slots_[s->managed_scheduler()];
      Schedulable* previous = waiting;
      s->link = previous;
      waiting = s;
      if (previous != nullptr) {
        // The child is admitted (or held) once for all its slots.
        s->ticket = previous->ticket;
        if (s->ticket == 0) return nullptr;
        needs_admission = false;
      }
    }
    if (needs_admission) {
      if (admission_budget_ == 0) {
        held_.push_back(s);
        return nullptr;
      }
      if (admission_budget_ > 0) --admission_budget_;
      s->ticket = next_ticket_++;
    }
  }
  PushRunQueue(s);
  ++runnable_;
  if (active_slots_ >= num_slots()) return nullptr;
  return TakeSlot();
}

Schedulable* ArrivalOrderScheduler::ScheduleManagedLocked(Slot slot,
                                                          Schedulable* s,
                                                          bool requeue) {
  if (s != nullptr && requeue) {
    PushRunQueue(s);
    return PopRunQueue();
  }
  if (s != nullptr) {
    const int32_t old_runnable = runnable_--;
    if (active_slots_ >= old_runnable) {
      --active_slots_;
      free_slots_.push_back(slot);
      return nullptr;
    }
  }
  return PopRunQueue();
}

bool ArrivalOrderScheduler::StopRunningLocked(Slot slot, Schedulable* s,
                                              bool requeue) {
  if (requeue) {
    PushRunQueue(s);
    return true;
  }
  const int32_t old_runnable = runnable_--;
  if (active_slots_ < old_runnable) return true;
  free_slots_.push_back(slot);
  --active_slots_;
  return false;
}

void ArrivalOrderScheduler::TryAdmitSchedulable(Schedulable* s,
                                                std::vector<Slot>* to_start) {
  if (s->type == Schedulable::kSlot) {
    auto it = waiting_slots_.find(s->managed_scheduler());
    if (it != waiting_slots_.end()) {
      Schedulable** link = &it->second;
      while (*link != nullptr && *link != s) link = &(*link)->link;
      if (*link == s) *link = s->link;
      s->link = nullptr;
      // Other slots of the child keep its admission.
      if (it->second != nullptr) return;
      waiting_slots_.erase(it);
    }
  }
  if (s->ticket == 0 || !admission_enabled_) return;
  if (held_.empty()) {
    ++admission_budget_;
    return;
  }
  Schedulable* admitted = held_.front();
  held_.pop_front();
  const int64_t ticket = next_ticket_++;
  auto admit = [&](Schedulable* item) {
    item->ticket = ticket;
    PushRunQueue(item);
    const int32_t old_runnable = runnable_++;
    if (old_runnable >= active_slots_ && active_slots_ < num_slots()) {
      to_start->push_back(Slot(TakeSlot()));
    }
  };
  if (admitted->type == Schedulable::kSlot) {
    for (Schedulable* item = waiting_slots_[admitted->managed_scheduler()];
         item != nullptr; item = item->link) {
      admit(item);
    }
  } else {
    admit(admitted);
  }
}

Schedulable* ArrivalOrderScheduler::Wake(Schedulable* s) {
  Schedulable* result;
  lock_.Run([&] { result = WakeLocked(s); });
  return result;
}

Schedulable* ArrivalOrderScheduler::ScheduleManaged(Slot slot, Schedulable* s,
                                                    bool requeue) {
  Schedulable* result;
  lock_.Run([&] { result = ScheduleManagedLocked(slot, s, requeue); });
  return result;
}

bool ArrivalOrderScheduler::StopRunning(Slot slot, Schedulable* s,
                                        bool requeue) {
  bool result;
  lock_.Run([&] { result = StopRunningLocked(slot, s, requeue); });
  return result;
}

void ArrivalOrderScheduler::DeleteManagedSchedulable(Schedulable* s) {
  std::vector<Slot> to_start;
  lock_.Run([&] {
    if (s->ticket == 0) {
      // A held element that goes away must not be admitted later.
      auto it = std::find(held_.begin(), held_.end(), s);
      if (it != held_.end()) held_.erase(it);
    }
    TryAdmitSchedulable(s, &to_start);
  });
  for (Slot slot : to_start) ScheduleAdditionalSlot(slot);
  Scheduler::DeleteManagedSchedulable(s);
}

}  // namespace internal

base::scheduling::Scheduler* NewRootArrivalOrderScheduler(
    base::scheduling::Domain* domain,
    const ArrivalOrderSchedulerOptions& options) {
  return new internal::ArrivalOrderScheduler(domain, options);
}

base::scheduling::Scheduler* NewChildArrivalOrderScheduler(
    base::scheduling::Scheduler* parent, int num_slots,
    const ArrivalOrderSchedulerOptions& options) {
  return new internal::ArrivalOrderScheduler(parent, num_slots, options);
}

}  // namespace thread
