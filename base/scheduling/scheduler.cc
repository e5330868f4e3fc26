#include "base/scheduling/scheduler.h"

#include "absl/log/check.h"
#include "base/scheduling/domain.h"
#include "base/scheduling/downcalls.h"

namespace base {
namespace scheduling {
namespace {

// A decision in progress may still walk through the scheduler.
void DeleteScheduler(Scheduler* scheduler) {
  Downcalls::RunWhenSchedulingAllowed(
      [](void* p) { delete static_cast<Scheduler*>(p); }, scheduler);
}

}  // namespace

Scheduler::Scheduler(Domain* domain)
    : domain_(domain),
      parent_(nullptr),
      depth_(0),
      num_slots_(domain->num_slots()) {
  domain->set_root_scheduler(this);
}

Scheduler::Scheduler(Scheduler* parent, int num_slots)
    : domain_(parent->domain()),
      parent_(parent),
      depth_(parent->depth() + 1),
      num_slots_(num_slots) {
  CHECK_GE(parent->num_slots(), num_slots_);
  parent->Ref();
}

Scheduler::~Scheduler() {
  if (parent_ != nullptr) parent_->Unref();
}

Schedulable* Scheduler::NewManagedSchedulable(Schedulable::Type type) {
  Ref();
  Schedulable* s = new Schedulable(type);
  s->scheduler = this;
  return s;
}

void Scheduler::DeleteManagedSchedulable(Schedulable* s) {
  delete s;
  Unref();
}

void Scheduler::Unref() {
  if (ref_count_.fetch_sub(1, std::memory_order_acq_rel) == 1) {
    DeleteScheduler(this);
  }
}

void Scheduler::Orphan() {
  orphaned_ = true;
  NotifyOrphaned();
  Unref();
}

// Deleting whatever the count would leave the scheduler's items and children
// pointing at freed memory.
void Scheduler::Release() { Unref(); }

void Scheduler::ScheduleAdditionalSlot(Slot slot) {
  CHECK(slot.managed_scheduler() == this) << "slot does not manage *this";
  Downcalls::RunWhenSchedulingAllowed(
      [](void* p) { Downcalls::Post(static_cast<Schedulable*>(p)); },
      slot.schedulable());
}

Slot Scheduler::NewManagingSlot() {
  Schedulable* slot = parent_ != nullptr
                          ? parent_->NewManagedSchedulable(Schedulable::kSlot)
                          : new Schedulable(Schedulable::kSlot);
  slot->word.managed_scheduler = this;
  return Slot(slot);
}

void Scheduler::DeleteManagingSlot(Slot slot) {
  DeleteSchedulable(slot.schedulable());
}

void DeleteSchedulable(Schedulable* s) {
  if (s->scheduler != nullptr) {
    s->scheduler->DeleteManagedSchedulable(s);
  } else {
    delete s;
  }
}

}  // namespace scheduling
}  // namespace base
