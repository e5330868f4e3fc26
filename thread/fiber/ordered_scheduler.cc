#include "thread/fiber/ordered_scheduler.h"

#include "base/scheduling/domain.h"

namespace thread {

using base::scheduling::Schedulable;
using base::scheduling::Slot;

OrderedScheduler::OrderedScheduler(Ordering ordering,
                                   base::scheduling::Domain* domain)
    : Scheduler(domain), ordering_(ordering) {
  CreateSlots();
}

OrderedScheduler::OrderedScheduler(Ordering ordering,
                                   base::scheduling::Scheduler* parent,
                                   int num_slots)
    : Scheduler(parent, num_slots), ordering_(ordering) {
  CreateSlots();
}

OrderedScheduler::~OrderedScheduler() {
  for (Slot slot : free_slots_) DeleteManagingSlot(slot);
}

void OrderedScheduler::CreateSlots() {
  for (int i = 0; i < num_slots(); ++i) free_slots_.push_back(NewManagingSlot());
}

void OrderedScheduler::AppendTail(Schedulable* s) {
  s->link = nullptr;
  if (tail_ == nullptr) {
    head_ = tail_ = s;
  } else {
    tail_->link = s;
    tail_ = s;
  }
}

void OrderedScheduler::Enqueue(Schedulable* s) {
  if (ordering_ == LIFO && head_ != nullptr) {
    s->link = head_;
    head_ = s;
  } else {
    AppendTail(s);
  }
}

Schedulable* OrderedScheduler::PopHead() {
  Schedulable* s = head_;
  if (s == nullptr) return nullptr;
  head_ = s->link;
  if (head_ == nullptr) tail_ = nullptr;
  s->link = nullptr;
  return s;
}

Schedulable* OrderedScheduler::WakeLocked(Schedulable* s) {
  Enqueue(s);
  ++runnable_;
  if (active_slots_ >= num_slots()) return nullptr;
  ++active_slots_;
  Slot slot = free_slots_.back();
  free_slots_.pop_back();
  return slot.schedulable();
}

Schedulable* OrderedScheduler::ScheduleManagedLocked(Slot slot, Schedulable* s,
                                                     bool requeue) {
  if (s != nullptr && requeue) {
    if (head_ == nullptr) return s;
    Schedulable* next = PopHead();
    AppendTail(s);
    return next;
  }
  if (s != nullptr) {
    const int32_t old_runnable = runnable_--;
    if (active_slots_ >= old_runnable) {
      free_slots_.push_back(slot);
      --active_slots_;
      return nullptr;
    }
  }
  return PopHead();
}

bool OrderedScheduler::StopRunningLocked(Slot slot, Schedulable* s,
                                         bool requeue) {
  if (requeue) {
    AppendTail(s);
    return true;
  }
  const int32_t old_runnable = runnable_--;
  if (active_slots_ < old_runnable) return true;
  free_slots_.push_back(slot);
  --active_slots_;
  return false;
}

Schedulable* OrderedScheduler::Wake(Schedulable* s) {
  Schedulable* result;
  lock_.Run([&] { result = WakeLocked(s); });
  return result;
}

Schedulable* OrderedScheduler::ScheduleManaged(Slot slot, Schedulable* s,
                                               bool requeue) {
  Schedulable* result;
  lock_.Run([&] { result = ScheduleManagedLocked(slot, s, requeue); });
  return result;
}

bool OrderedScheduler::StopRunning(Slot slot, Schedulable* s, bool requeue) {
  bool result;
  lock_.Run([&] { result = StopRunningLocked(slot, s, requeue); });
  return result;
}

OrderedScheduler* NewRootFIFOScheduler(base::scheduling::Domain* domain) {
  return new OrderedScheduler(FIFO, domain);
}

OrderedScheduler* NewChildFIFOScheduler(base::scheduling::Scheduler* parent,
                                        int num_slots) {
  return new OrderedScheduler(FIFO, parent, num_slots);
}

OrderedScheduler* NewChildLIFOScheduler(base::scheduling::Scheduler* parent,
                                        int num_slots) {
  return new OrderedScheduler(LIFO, parent, num_slots);
}

}  // namespace thread
