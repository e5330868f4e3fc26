#include "thread/fiber/select.h"

#include "absl/random/random.h"
#include "base/once.h"
#include "util/time/clock.h"

namespace thread {

std::atomic<uint32_t> last_rand32{0};
std::atomic<uint32_t> init_rand32_once{0};

void InitRand32() {
  absl::BitGen gen;
  last_rand32.store(absl::Uniform<uint32_t>(gen), std::memory_order_release);
}

namespace {

uint32_t NextRand32() {
  if (init_rand32_once.load(std::memory_order_acquire) != kQuillonOnceDone) {
    QuillonOnceInternalInitSchedCoopAndKernel(&init_rand32_once, &InitRand32);
  }
  // Concurrent selects may interleave here; that only perturbs the order.
  uint32_t x = last_rand32.load(std::memory_order_relaxed);
  x = (x << 1) ^ ((x & 0x80000000u) != 0 ? 0x400007u : 0u);
  last_rand32.store(x, std::memory_order_relaxed);
  return x;
}

}  // namespace

namespace internal {

void LinkTail(CaseState** head, CaseState* state) {
  if (*head == nullptr) {
    state->prev = state->next = state;
    *head = state;
    return;
  }
  CaseState* tail = (*head)->prev;
  state->prev = tail;
  state->next = *head;
  tail->next = state;
  (*head)->prev = state;
}

void Unlink(CaseState** head, CaseState* state) {
  if (state->next == state) {
    *head = nullptr;
  } else {
    state->prev->next = state->next;
    state->next->prev = state->prev;
    if (*head == state) *head = state->next;
  }
  state->prev = state->next = nullptr;
}

bool ClaimLocked(CaseState* state) ABSL_NO_THREAD_SAFETY_ANALYSIS {
  Selector* sel = state->sel;
  if (sel->picked != -1) return false;
  sel->picked = state->index;
  sel->cv.Signal();
  return true;
}

}  // namespace internal

int SelectUntil(util::Clock* clock, absl::Time deadline,
                const CaseArray& cases) {
  using internal::CaseState;
  const int n = static_cast<int>(cases.size());
  const bool poll = deadline == absl::InfinitePast();
  internal::Selector sel;
  absl::InlinedVector<CaseState, 4> states(n);
  int handled = n;
  bool fired = false;
  if (n == 0 && poll) return -1;
  if (n > 0) {
    states[0].index = 0;
    for (int i = 1; i < n; ++i) {
      uint32_t j = NextRand32() % static_cast<uint32_t>(i + 1);
      states[i].index = states[j].index;
      states[j].index = i;
    }
    for (CaseState& s : states) {
      s.case_ref = &cases[s.index];
      s.sel = &sel;
    }
    for (int k = 0; k < n; ++k) {
      if (states[k].case_ref->selectable->Handle(&states[k], !poll)) {
        fired = true;
        handled = k;
        break;
      }
    }
    if (poll) {
      absl::MutexLock l(&sel.mu);
      return fired ? sel.picked : -1;
    }
  }
  int picked;
  {
    absl::MutexLock l(&sel.mu);
    if (!fired) {
      if (clock == nullptr || clock == util::Clock::RealClock() ||
          deadline == absl::InfiniteFuture()) {
        while (sel.picked == -1) {
          if (sel.cv.WaitWithDeadline(&sel.mu, deadline) &&
              sel.picked == -1) {
            sel.picked = n;
          }
        }
      } else {
        auto ready = [](internal::Selector* s)
                         ABSL_NO_THREAD_SAFETY_ANALYSIS {
                           return s->picked != -1;
                         };
        if (!clock->AwaitWithDeadline(&sel.mu, absl::Condition(+ready, &sel),
                                      deadline)) {
          sel.picked = n;
        }
      }
    }
    picked = sel.picked;
  }
  for (int k = 0; k < handled; ++k) {
    if (states[k].index != picked) {
      states[k].case_ref->selectable->Unregister(&states[k]);
    }
  }
  return picked < n ? picked : -1;
}

PermanentEvent::~PermanentEvent() {
  // Waits for any operation still inside; a spin lock is not destroyed held.
  lock_.Lock();
  lock_.Unlock();
}

bool PermanentEvent::Handle(internal::CaseState* state, bool may_register) {
  absl::base_internal::SpinLockHolder l(&lock_);
  if (notified_.load(std::memory_order_relaxed)) {
    absl::MutexLock ml(&state->sel->mu);
    return internal::ClaimLocked(state);
  }
  if (may_register) internal::LinkTail(&waiters_, state);
  return false;
}

void PermanentEvent::Unregister(internal::CaseState* state) {
  absl::base_internal::SpinLockHolder l(&lock_);
  if (notified_.load(std::memory_order_relaxed)) return;
  if (state->prev != nullptr) internal::Unlink(&waiters_, state);
}

void PermanentEvent::Notify() {
  absl::base_internal::SpinLockHolder l(&lock_);
  notified_.store(true, std::memory_order_release);
  while (waiters_ != nullptr) {
    internal::CaseState* head = waiters_;
    absl::MutexLock ml(&head->sel->mu);
    internal::ClaimLocked(head);
    internal::Unlink(&waiters_, head);
  }
}

bool AlwaysSelectable::Handle(internal::CaseState* state, bool may_register) {
  absl::MutexLock l(&state->sel->mu);
  return internal::ClaimLocked(state);
}

Case NonSelectableCase() {
  static NonSelectable* const instance = new NonSelectable;
  return Case{instance};
}

Case AlwaysSelectableCase() {
  static AlwaysSelectable* const instance = new AlwaysSelectable;
  return Case{instance};
}

}  // namespace thread
