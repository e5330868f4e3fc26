// Schedulers decide which item runs in which slot of a domain. They form a
// tree: a root scheduler per domain, and child schedulers that run through a
// slot of their parent. A scheduler counts the references of its owner, of
// each item it manages and of each child, and is deleted when the count
// reaches zero.
#ifndef BASE_SCHEDULING_SCHEDULER_H_
#define BASE_SCHEDULING_SCHEDULER_H_

#include <atomic>
#include <cstdint>

#include "base/scheduling/schedulable.h"

namespace base {
namespace scheduling {

class Domain;

class Scheduler {
 public:
  // The root scheduler of `domain`, with the domain's slots.
  explicit Scheduler(Domain* domain);
  // A child one level below `parent`, holding a reference on it. Dies when
  // the parent has fewer slots.
  Scheduler(Scheduler* parent, int num_slots);
  Scheduler(const Scheduler&) = delete;
  Scheduler& operator=(const Scheduler&) = delete;

  // A new item of `type` managed by this scheduler; takes a reference.
  virtual Schedulable* NewManagedSchedulable(Schedulable::Type type);
  // Drops the reference on the parent.
  virtual ~Scheduler();
  // `s` became runnable; returns the slot that must become runnable in
  // turn, or null.
  virtual Schedulable* Wake(Schedulable* s) = 0;
  // What runs next in `slot`, given the previous item and whether it is
  // still runnable; null for nothing.
  virtual Schedulable* ScheduleManaged(Slot slot, Schedulable* previous,
                                       bool runnable) = 0;
  // `stopped` left `slot`; returns whether the slot stays runnable.
  virtual bool StopRunning(Slot slot, Schedulable* stopped, bool runnable) = 0;
  // Frees `s` and drops its reference.
  virtual void DeleteManagedSchedulable(Schedulable* s);
  virtual void NotifyOrphaned() {}

  Domain* domain() const { return domain_; }
  Scheduler* parent() const { return parent_; }
  int depth() const { return depth_; }
  int num_slots() const { return num_slots_; }
  bool orphaned() const { return orphaned_; }
  int32_t ref_count() const {
    return ref_count_.load(std::memory_order_relaxed);
  }

  void Ref() { ref_count_.fetch_add(1, std::memory_order_relaxed); }
  // Deletes the scheduler when the last reference goes, after the
  // scheduling decision in progress on this thread if there is one.
  void Unref();
  // The owner gives the scheduler up: marks it orphaned, tells it, and drops
  // the owner's reference.
  void Orphan();
  // The owner gives the scheduler up without telling it: drops the owner's
  // reference, so that the scheduler goes with its last item and child.
  void Release();
  // Posts one more managing slot of this scheduler, once scheduling is
  // allowed. Dies with "slot does not manage *this" for a foreign slot.
  void ScheduleAdditionalSlot(Slot slot);

  // The slot through which this scheduler runs: from the parent, or
  // free-standing for a root.
  Slot NewManagingSlot();
  void DeleteManagingSlot(Slot slot);

 private:
  Domain* const domain_;
  Scheduler* const parent_;
  const int32_t depth_;
  const int32_t num_slots_;
  std::atomic<int32_t> ref_count_{1};  // the owner's
  bool orphaned_ = false;
};

}  // namespace scheduling
}  // namespace base

#endif  // BASE_SCHEDULING_SCHEDULER_H_
