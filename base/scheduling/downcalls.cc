#include "base/scheduling/downcalls.h"

#include <errno.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "absl/base/attributes.h"
#include "absl/log/check.h"
#include "absl/strings/string_view.h"
#include "base/per_thread.h"
#include "base/scheduling/scheduler.h"

// The thread library sits above this one and keeps the fiber names; without
// it linked there are none to keep.
namespace thread {
ABSL_ATTRIBUTE_WEAK absl::string_view InternalGetCurrentFiberName();
ABSL_ATTRIBUTE_WEAK void InternalSetCurrentFiberName(absl::string_view name);
}  // namespace thread

namespace base {
namespace scheduling {
namespace {

constexpr int32_t kSynchronizeBlockMinCount =
    Schedulable::kSynchronizeBlockMinCount;
// A blocked item's count is pushed down by this and brought back by one more.
constexpr int32_t kBlockAdjustment = 2147483646;
constexpr int32_t kWakeupAdjustment = 2147483647;

using State = ThreadSchedulingState;

struct DeferredFunctions {
  std::vector<std::pair<void (*)(void*), void*>> calls;
};
PER_THREAD_VARIABLE(DeferredFunctions, deferred_functions);

// 0 outside a donation region, 1 inside one without a candidate, else the
// candidate.
struct DonationCandidate {
  uintptr_t word = 0;
  void* get() const { return reinterpret_cast<void*>(word); }
};
PER_THREAD_VARIABLE(DonationCandidate, donation_candidate);
constexpr uintptr_t kRegionWithoutCandidate = 1;

void RunDeferredFunctions() {
  DeferredFunctions* deferred = ThreadLocal_deferred_functions::Query();
  if (deferred == nullptr) return;
  // Functions may append more; each is removed before it runs.
  while (!deferred->calls.empty()) {
    const std::pair<void (*)(void*), void*> call = deferred->calls.back();
    deferred->calls.pop_back();
    call.first(call.second);
  }
}

// The last step of every decision: runs what was deferred during it.
Schedulable* LeaveScheduler(State* state, Schedulable* answer) {
  uint32_t& word = state->scheduler_state;
  if (word == State::kInScheduler) {
    word = 0;
    return answer;
  }
  if (word & State::kRunningDeferred) {
    // A decision made by a deferred function: the thread's own item is
    // handed back by the outer decision.
    if (answer != nullptr && answer == state->Current()) {
      word |= State::kCurrentChosenWhileDeferred;
      return nullptr;
    }
    return answer;
  }
  if (word & State::kDeferredPending) {
    word |= State::kRunningDeferred;
    RunDeferredFunctions();
    if (word & State::kCurrentChosenWhileDeferred) {
      if (answer != nullptr) DomainOf(answer)->ResumeAdditionalSchedulable(answer);
      answer = state->Current();
    }
    word &= ~(State::kRunningDeferred | State::kDeferredPending |
              State::kCurrentChosenWhileDeferred);
  }
  word &= ~State::kInScheduler;
  return answer;
}

State* EnterScheduler() {
  State* state = State::ForCurrentThread();
  state->scheduler_state |= State::kInScheduler;
  return state;
}

// Lowers the count of `s` for a decision; true when it stays runnable.
bool ConsumeRunnable(Schedulable* s) {
  return s->runnable_count.fetch_sub(1, std::memory_order_acq_rel) > 0;
}

void StartElsewhere(Schedulable* s) {
  if (s != nullptr) DomainOf(s)->ResumeAdditionalSchedulable(s);
}

// Shared by the blocking regions of sleeps, joins and static guards.
void EnterRegion(State* state, Schedulable* s) {
  if (state->rescheduling_disabled_depth < 1) {
    DomainOf(s)->DomainStartPotentiallyBlockingRegion(s);
  } else {
    ++state->rescheduling_disabled_depth;
  }
}

void LeaveRegion(State* state, Schedulable* s) {
  if (state->rescheduling_disabled_depth < 2) {
    const int saved_errno = errno;
    DomainOf(s)->DomainFinishPotentiallyBlockingRegion(s);
    errno = saved_errno;
  } else {
    --state->rescheduling_disabled_depth;
  }
}

}  // namespace

bool SchedulingGuard::ReschedulingIsAllowed() {
  State* state = State::ForCurrentThreadIfAny();
  return state == nullptr || state->rescheduling_disabled_depth < 1;
}

SchedulingGuard::ScopedDisable::ScopedDisable()
    : state_(State::ForCurrentThreadIfAny()) {
  if (state_ != nullptr) ++state_->rescheduling_disabled_depth;
}

SchedulingGuard::ScopedDisable::~ScopedDisable() {
  if (state_ != nullptr) --state_->rescheduling_disabled_depth;
}

SchedulingGuard::ScopedEnable::ScopedEnable()
    : state_(State::ForCurrentThreadIfAny()) {
  if (state_ != nullptr) --state_->rescheduling_disabled_depth;
}

SchedulingGuard::ScopedEnable::~ScopedEnable() {
  if (state_ != nullptr) ++state_->rescheduling_disabled_depth;
}

void Downcalls::Post(Schedulable* s) {
  SchedulingGuard::ScopedDisable disable;
  StartElsewhere(HierarchicalPostAndSchedule(s, 1));
}

Schedulable* Downcalls::HierarchicalPostAndSchedule(Schedulable* s, int n) {
  State* state = EnterScheduler();
  while (s != nullptr) {
    const int32_t old = s->runnable_count.fetch_add(n, std::memory_order_acq_rel);
    if (old >= 0 || old + n < 0) break;  // nothing new became runnable
    if (s->scheduler == nullptr) return ScheduleNext(s, false);
    s = s->scheduler->Wake(s);
    n = 1;
  }
  return LeaveScheduler(state, nullptr);
}

Schedulable* Downcalls::DomainObservedBlocking(Schedulable* s) {
  s->runnable_count.fetch_sub(kBlockAdjustment, std::memory_order_acq_rel);
  return ScheduleNext(s, false);
}

Schedulable* Downcalls::DomainObservedWakeup(Schedulable* woken) {
  CHECK(woken->runnable_count.load(std::memory_order_relaxed) <
        kSynchronizeBlockMinCount)
      << "unmatched DomainObservedWakeup()";
  return HierarchicalPostAndSchedule(woken, kWakeupAdjustment);
}

Schedulable* Downcalls::DomainObservedTimeout(Schedulable* s) {
  return HierarchicalPostAndSchedule(s, 1);
}

Schedulable* Downcalls::HierarchicalStopRunning(Schedulable* s, bool known,
                                                int depth) {
  Schedulable* slot = s->parent;
  s->parent = nullptr;
  bool child_runnable = known ? true : ConsumeRunnable(s);
  Schedulable* child = s;
  while (slot != nullptr) {
    Schedulable* up = slot->parent;
    slot->parent = nullptr;
    slot->runnable_count.fetch_sub(1, std::memory_order_acq_rel);
    const bool stays = slot->managed_scheduler()->StopRunning(
        Slot(slot), child, child_runnable);
    if (stays) {
      slot->runnable_count.fetch_add(1, std::memory_order_acq_rel);
      if (up == nullptr || slot->managed_scheduler()->depth() <= depth) {
        slot->parent = up;
        return slot;
      }
    }
    child = slot;
    child_runnable = stays;
    slot = up;
  }
  return nullptr;
}

Schedulable* Downcalls::ScheduleNext(Schedulable* s, bool runnable) {
  State* state = EnterScheduler();
  Schedulable* previous = nullptr;
  Schedulable* slot = s;
  if (s != nullptr && s->type != Schedulable::kSlot) {
    previous = s;
    slot = s->parent;
  }
  // Whether the previous item's runnability is settled, and its value.
  bool known = runnable;
  bool previous_runnable = runnable;
  Schedulable* answer = nullptr;
  if (slot != nullptr) {
    Domain* domain = DomainOf(slot);
    while (domain->TakeScheduleFromRootRequest()) {
      if (slot->managed_scheduler()->depth() < 1) continue;
      slot = HierarchicalStopRunning(previous != nullptr ? previous : slot,
                                     previous_runnable && known, 0);
      previous = nullptr;
      known = true;
      previous_runnable = false;
      if (slot == nullptr) break;
    }
  }
  while (slot != nullptr) {
    if (previous != nullptr && !known) {
      previous_runnable = ConsumeRunnable(previous);
      known = true;
    }
    Schedulable* got = slot->managed_scheduler()->ScheduleManaged(
        Slot(slot), previous, previous_runnable);
    if (got != nullptr) {
      got->parent = slot;
      if (got->type == Schedulable::kSlot) {
        slot = got;
        previous = nullptr;
        continue;
      }
      answer = got;
      break;
    }
    if (slot->scheduler != nullptr) {
      // Nothing to run in this slot: it becomes the previous item one level
      // up.
      previous = slot;
      known = false;
      slot = slot->parent;
      continue;
    }
    // The root slot: ask again while it still counts posts.
    if (!ConsumeRunnable(slot)) break;
    previous = nullptr;
  }
  return LeaveScheduler(state, answer);
}

void Downcalls::RunWhenSchedulingAllowed(void (*fn)(void*), void* arg) {
  State* state = State::ForCurrentThreadIfAny();
  if (state != nullptr && (state->scheduler_state & State::kInScheduler)) {
    state->scheduler_state |= State::kDeferredPending;
    auto& calls = ThreadLocal_deferred_functions().pointer()->calls;
    if (calls.size() == calls.capacity()) {
      calls.reserve(std::max(2 * calls.capacity(), calls.size() + 1));
    }
    calls.emplace_back(fn, arg);
    return;
  }
  SchedulingGuard::ScopedDisable disable;
  fn(arg);
}

bool Downcalls::UserSchedule(bool runnable, KernelTimeout timeout) {
  DomainThreadDonator::AbortPendingDonations();
  State* state = State::ForCurrentThread();
  Schedulable* current = state->Current();
  CHECK(current != nullptr) << "UserSchedule() on a thread without schedulable";
  Domain* domain = DomainOf(current);
  Schedulable* next;
  {
    SchedulingGuard::ScopedDisable disable;
    domain->EnteringScheduler(current);
    next = ScheduleNext(current, runnable);
  }
  if (next == nullptr) return domain->BlockCurrent(current, timeout);
  if (next == current) return true;
  return domain->SwapCurrent(current, next, timeout);
}

void DomainThreadDonator::StartRegion() {
  DonationCandidate& donation_candidate =
      *ThreadLocal_donation_candidate().pointer();
  CHECK(donation_candidate.get() == nullptr);
  donation_candidate.word = kRegionWithoutCandidate;
}

void DomainThreadDonator::FinishRegion() {
  DonationCandidate* candidate = ThreadLocal_donation_candidate::Query();
  if (candidate == nullptr) return;
  const uintptr_t word = candidate->word;
  candidate->word = 0;
  if (word > kRegionWithoutCandidate) {
    AttemptDonation(reinterpret_cast<Schedulable*>(word));
  }
}

bool DomainThreadDonator::ConsiderDonatingTo(Schedulable* t) {
  DonationCandidate* candidate = ThreadLocal_donation_candidate::Query();
  if (candidate == nullptr || candidate->word != kRegionWithoutCandidate) {
    return false;
  }
  State* state = State::ForCurrentThreadIfAny();
  Schedulable* current = state == nullptr ? nullptr : state->Current();
  if (current == nullptr || DomainOf(t) != DomainOf(current)) return false;
  candidate->word = reinterpret_cast<uintptr_t>(t);
  return true;
}

bool DomainThreadDonator::HaveCandidate() {
  DonationCandidate* candidate = ThreadLocal_donation_candidate::Query();
  return candidate != nullptr && candidate->word > kRegionWithoutCandidate;
}

void DomainThreadDonator::AbortPendingDonations() {
  DonationCandidate* candidate = ThreadLocal_donation_candidate::Query();
  if (candidate == nullptr || candidate->word <= kRegionWithoutCandidate) {
    return;
  }
  Schedulable* t = reinterpret_cast<Schedulable*>(candidate->word);
  candidate->word = kRegionWithoutCandidate;
  Downcalls::Post(t);
}

bool DomainThreadDonator::AttemptDonation(Schedulable* t) {
  State* state = State::ForCurrentThread();
  Schedulable* const c = state->Current();
  Domain* const domain = DomainOf(c);
  bool donated = false;
  std::vector<Schedulable*> chosen;
  {
    SchedulingGuard::ScopedDisable disable;
    if (Schedulable* s = Downcalls::HierarchicalPostAndSchedule(t, 1)) {
      chosen.push_back(s);
    }
    Schedulable* next = Downcalls::DomainObservedBlocking(c);
    DomainFunctor functor;
    if (next == t && domain->DonateHostingThread(c, t, &functor)) {
      donated = true;
      for (Schedulable* s : chosen) StartElsewhere(s);
      chosen.clear();
      Domain::SetCurrentThreadSchedulable(t);
      const bool keep_fiber_name =
          &thread::InternalGetCurrentFiberName != nullptr &&
          &thread::InternalSetCurrentFiberName != nullptr;
      // The name's text belongs to the fiber; only the view is kept.
      absl::string_view fiber_name;
      if (keep_fiber_name) fiber_name = thread::InternalGetCurrentFiberName();
      {
        SchedulingGuard::ScopedEnable enable;
        functor.Run();
      }
      if (keep_fiber_name) thread::InternalSetCurrentFiberName(fiber_name);
      Domain::SetCurrentThreadSchedulable(c);
      if (Schedulable* s = Downcalls::DomainObservedBlocking(t)) {
        chosen.push_back(s);
      }
      DeleteSchedulable(t);
    } else if (next != nullptr) {
      chosen.push_back(next);
    }
    if (Schedulable* s = Downcalls::DomainObservedWakeup(c)) {
      chosen.push_back(s);
    }
    for (size_t i = 0; i + 1 < chosen.size(); ++i) StartElsewhere(chosen[i]);
  }
  if (chosen.empty()) {
    domain->BlockCurrent(c, KernelTimeout::Never());
  } else if (chosen.back() != c) {
    domain->SwapCurrent(c, chosen.back(), KernelTimeout::Never());
  }
  return donated;
}

PotentiallyBlockingRegion::PotentiallyBlockingRegion() {
  State* state = State::ForCurrentThreadIfAny();
  if (state == nullptr) return;
  Schedulable* s = state->Current();
  if (s == nullptr) return;
  state_ = state;
  schedulable_ = s;
  if (state->blocking_region_depth++ == 0) EnterRegion(state, s);
}

PotentiallyBlockingRegion::~PotentiallyBlockingRegion() {
  if (state_ == nullptr) return;
  if (--state_->blocking_region_depth == 0) LeaveRegion(state_, schedulable_);
}

}  // namespace scheduling
}  // namespace base

using base::scheduling::Schedulable;
using base::scheduling::ThreadSchedulingState;

extern "C" void __quillon_cxa_guard_acquire_begin() {
  ThreadSchedulingState* state = ThreadSchedulingState::ForCurrentThread();
  if (state->static_guard_depth++ != 0) return;
  Schedulable* s = state->Current();
  if (s != nullptr) base::scheduling::EnterRegion(state, s);
}

extern "C" void __quillon_cxa_guard_acquire_end() {
  ThreadSchedulingState* state = ThreadSchedulingState::ForCurrentThread();
  if (state->static_guard_depth != 1) return;
  Schedulable* s = state->Current();
  if (s != nullptr) base::scheduling::LeaveRegion(state, s);
}

extern "C" void __quillon_cxa_guard_release_end() {
  ThreadSchedulingState* state = ThreadSchedulingState::ForCurrentThread();
  if (state->static_guard_depth > 0) --state->static_guard_depth;
}

extern "C" bool __quillon_disable_rescheduling() {
  ThreadSchedulingState* state = ThreadSchedulingState::ForCurrentThreadIfAny();
  if (state == nullptr) return false;
  ++state->rescheduling_disabled_depth;
  ++state->guard_nesting;
  return true;
}

extern "C" void __quillon_enable_rescheduling(bool disabled) {
  if (!disabled) return;
  ThreadSchedulingState* state = ThreadSchedulingState::ForCurrentThreadIfAny();
  if (state == nullptr) return;
  --state->rescheduling_disabled_depth;
  --state->guard_nesting;
}
