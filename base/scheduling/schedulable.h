// Work items of user-level scheduling. A schedulable is either a slot (an
// inner node through which a child scheduler runs) or an executable item (a
// leaf that runs code); schedulers manage them and domains run them.
#ifndef BASE_SCHEDULING_SCHEDULABLE_H_
#define BASE_SCHEDULING_SCHEDULABLE_H_

#include <atomic>
#include <cstdint>

namespace base {
namespace scheduling {

class Scheduler;

struct alignas(64) Schedulable {
  enum Type : int32_t { kSlot = 1, kExecutable = 2 };

  // A blocked item's runnable_count is pushed below this.
  static constexpr int32_t kSynchronizeBlockMinCount = -1073741824;
  // Flags owned by the domains.
  static constexpr uint32_t kBoundToThreadFlag = 1u << 17;
  static constexpr uint32_t kHostsFiberFlag = 1u << 24;

  explicit Schedulable(Type t) : type(t) {}
  Schedulable(const Schedulable&) = delete;
  Schedulable& operator=(const Schedulable&) = delete;

  Scheduler* managed_scheduler() const { return word.managed_scheduler; }

  const Type type;
  // Negative: not runnable. Each post adds 1; 0 or more is runnable, the
  // surplus counting posts that arrived while it ran.
  std::atomic<int32_t> runnable_count{-1};
  // The managing scheduler; null for a free-standing root slot.
  Scheduler* scheduler = nullptr;
  // The slot it currently runs in; null when not running.
  Schedulable* parent = nullptr;
  // A slot's managed scheduler; for an executable item, domain-owned (its
  // entry function, or what the domain binds it to).
  union {
    Scheduler* managed_scheduler;
    void (*entry)(void*);
    void* bound;
  } word = {nullptr};
  void* arg = nullptr;
  Schedulable* link = nullptr;
  uint64_t ticket = 0;
  std::atomic<uint32_t> flags{0};
};

// A scheduling slot: the slot schedulable through which a scheduler runs.
// One word, never 0 for a valid slot.
class Slot {
 public:
  Slot() = default;
  explicit Slot(Schedulable* slot) : slot_(slot) {}

  Schedulable* schedulable() const { return slot_; }
  Scheduler* managed_scheduler() const { return slot_->managed_scheduler(); }
  explicit operator bool() const { return slot_ != nullptr; }

 private:
  Schedulable* slot_ = nullptr;
};

// Frees `s` through its scheduler, or directly when it has none.
void DeleteSchedulable(Schedulable* s);

}  // namespace scheduling
}  // namespace base

#endif  // BASE_SCHEDULING_SCHEDULABLE_H_
