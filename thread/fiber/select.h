// Select: wait for the first ready case of a list, with an optional deadline.
// Every waitable kind (events, channel reads and writes) implements the
// selectable protocol of internal::Selectable.
#ifndef THREAD_FIBER_SELECT_H_
#define THREAD_FIBER_SELECT_H_

#include <atomic>
#include <cstdint>

#include "absl/base/internal/spinlock.h"
#include "absl/base/thread_annotations.h"
#include "absl/container/inlined_vector.h"
#include "absl/log/check.h"
#include "absl/synchronization/mutex.h"
#include "absl/time/time.h"

namespace util {
class Clock;
}  // namespace util

namespace thread {
namespace internal {
class Selectable;
}  // namespace internal

// One alternative of a select; the two argument words belong to the kind.
struct Case {
  internal::Selectable* selectable = nullptr;
  void* arg1 = nullptr;
  void* arg2 = nullptr;
};

using CaseArray = absl::InlinedVector<Case, 4>;

namespace internal {

// Lives on the stack of one SelectUntil call.
struct Selector {
  absl::Mutex mu;
  // -1 undecided; the chosen index; or the case count after a time-out.
  int32_t picked ABSL_GUARDED_BY(mu) = -1;
  absl::CondVar cv;
};

struct CaseState {
  const Case* case_ref = nullptr;
  int32_t index = 0;
  Selector* sel = nullptr;
  // Links of the selectable's circular waiting list; prev is null exactly
  // when the state is on no list.
  CaseState* prev = nullptr;
  CaseState* next = nullptr;
};

// Appends `state` at the tail of the circular list headed by `*head`.
void LinkTail(CaseState** head, CaseState* state);
// Removes `state` from the list; a removed head moves to its successor.
void Unlink(CaseState** head, CaseState* state);
// Claims the select of `state` if undecided (its `mu` held): sets picked and
// signals. Returns whether it did.
bool ClaimLocked(CaseState* state);

class Selectable {
 public:
  virtual ~Selectable() = default;
  // Called without the selector's mu. Returns true when the case fired or
  // the select is already decided; registers `state` when not ready and
  // `may_register`.
  virtual bool Handle(CaseState* state, bool may_register) = 0;
  // Called without the selector's mu for every registered unchosen state.
  virtual void Unregister(CaseState* state) = 0;
};

}  // namespace internal

// The shuffle generator; relaxed accesses, seeded once.
extern std::atomic<uint32_t> last_rand32;
extern std::atomic<uint32_t> init_rand32_once;
void InitRand32();

// Returns the chosen index, or -1 when none was chosen by `deadline`.
// A null clock means real time; absl::InfinitePast() polls.
int SelectUntil(util::Clock* clock, absl::Time deadline,
                const CaseArray& cases);

inline int Select(const CaseArray& cases) {
  CHECK(cases.size() > 0U).AtLocation("thread/fiber/select", 144)
      << "No cases provided";
  return SelectUntil(nullptr, absl::InfiniteFuture(), cases);
}

// An event that, once notified, stays notified.
class PermanentEvent : public internal::Selectable {
 public:
  PermanentEvent() = default;
  PermanentEvent(const PermanentEvent&) = delete;
  PermanentEvent& operator=(const PermanentEvent&) = delete;
  ~PermanentEvent() override;

  void Notify();
  bool HasBeenNotified() const {
    return notified_.load(std::memory_order_acquire);
  }
  bool Handle(internal::CaseState* state, bool may_register) override;
  void Unregister(internal::CaseState* state) override;

 private:
  absl::base_internal::SpinLock lock_;
  std::atomic<bool> notified_{false};
  internal::CaseState* waiters_ = nullptr;
};

inline Case EventCase(PermanentEvent* event) { return Case{event}; }

class NonSelectable : public internal::Selectable {
 public:
  bool Handle(internal::CaseState* state, bool may_register) override {
    return false;
  }
  void Unregister(internal::CaseState* state) override {}
};

class AlwaysSelectable : public internal::Selectable {
 public:
  bool Handle(internal::CaseState* state, bool may_register) override;
  void Unregister(internal::CaseState* state) override {}
};

Case NonSelectableCase();
Case AlwaysSelectableCase();

}  // namespace thread

#endif  // THREAD_FIBER_SELECT_H_
