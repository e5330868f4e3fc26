#include "base/scheduling/domain.h"

#include <sched.h>

#include <list>
#include <unordered_map>

#include "absl/base/const_init.h"
#include "absl/log/check.h"
#include "absl/log/log.h"
#include "absl/synchronization/internal/create_thread_identity.h"
#include "absl/synchronization/mutex.h"
#include "base/per_thread.h"
#include "base/scheduling/downcalls.h"
#include "base/scheduling/scheduler.h"

namespace base {
namespace scheduling {
namespace {

struct DomainList {
  absl::Mutex mutex;
  std::list<const Domain*> domains ABSL_GUARDED_BY(mutex);
};

DomainList& Domains() {
  static DomainList* const list = new DomainList;
  return *list;
}

PER_THREAD_VARIABLE(ThreadSchedulingState, thread_scheduling_state);

// Identity to state of every thread that was ever bound to a schedulable.
// A spin lock, not a mutex: posts to identities come from inside the mutex.
struct IdentityTable {
  absl::base_internal::SpinLock lock{absl::kConstInit,
                                     absl::base_internal::SCHEDULE_KERNEL_ONLY};
  std::unordered_map<absl::base_internal::ThreadIdentity*,
                     ThreadSchedulingState*>
      states ABSL_GUARDED_BY(lock);
};
// Lets posts skip the table while no thread was ever bound.
std::atomic<int> table_entries{0};

// Posts this thread is running to its own state's schedulable: a change of
// its own binding made from inside one of them cannot wait for it.
thread_local int posts_to_own_state = 0;

// Waits until no other thread's post still runs on what `state` was bound to.
void AwaitOtherPosts(const ThreadSchedulingState* state) {
  while (state->posts_in_flight.load(std::memory_order_acquire) >
         posts_to_own_state) {
    sched_yield();
  }
}

IdentityTable& Identities() {
  static IdentityTable* const table = new IdentityTable;
  return *table;
}

void EnterIdentityTable(ThreadSchedulingState* state) {
  state->identity =
      absl::synchronization_internal::GetOrCreateCurrentThreadIdentity();
  IdentityTable& table = Identities();
  absl::base_internal::SpinLockHolder holder(&table.lock);
  auto inserted = table.states.emplace(state->identity, state);
  if (inserted.second) {
    table_entries.fetch_add(1, std::memory_order_relaxed);
  } else {
    // A reused identity of a thread whose state is not gone yet.
    inserted.first->second = state;
  }
}

}  // namespace

Domain* DomainOf(const Schedulable* s) {
  return s->scheduler != nullptr ? s->scheduler->domain()
                                 : s->managed_scheduler()->domain();
}

bool Domain::TakeScheduleFromRootRequest() {
  int32_t pending = pending_schedule_from_root_.load(std::memory_order_relaxed);
  while (pending > 0) {
    if (pending_schedule_from_root_.compare_exchange_weak(
            pending, pending - 1, std::memory_order_relaxed)) {
      return true;
    }
  }
  return false;
}

void Domain::DomainStartPotentiallyBlockingRegion(Schedulable* s) {
  ThreadSchedulingState* state = ThreadSchedulingState::ForCurrentThreadIfAny();
  if (state == nullptr) {
    LOG(FATAL) << "Unexpected DomainStartPBR call: no thread identity.";
  }
  ++state->rescheduling_disabled_depth;
  Schedulable* next = Downcalls::DomainObservedBlocking(s);
  if (next != nullptr) ResumeAdditionalSchedulable(next);
}

void Domain::DomainFinishPotentiallyBlockingRegion(Schedulable* s) {
  Schedulable* next = Downcalls::DomainObservedWakeup(s);
  if (next == nullptr) {
    BlockCurrent(s, KernelTimeout::Never());
  } else if (next != s) {
    SwapCurrent(s, next, KernelTimeout::Never());
  }
  ThreadSchedulingState* state = ThreadSchedulingState::ForCurrentThreadIfAny();
  if (state != nullptr) --state->rescheduling_disabled_depth;
}

Domain::Domain(absl::string_view name, int num_slots)
    : name_(name), num_slots_(num_slots) {
  Domains();
}

Domain::~Domain() {
  DomainList& list = Domains();
  absl::MutexLock lock(&list.mutex);
  list.domains.remove(this);
}

void Domain::MarkFullyConstructed() {
  DomainList& list = Domains();
  absl::MutexLock lock(&list.mutex);
  list.domains.push_back(this);
}

void Domain::Iterate(const std::function<void(const Domain*)>& fn) {
  DomainList& list = Domains();
  absl::MutexLock lock(&list.mutex);
  for (const Domain* domain : list.domains) fn(domain);
}

void Domain::set_root_scheduler(Scheduler* scheduler) {
  CHECK(!root_scheduler_) << "domain already has a root scheduler";
  root_scheduler_ = scheduler;
}

void Domain::SetCurrentThreadSchedulable(Schedulable* s) {
  ThreadSchedulingState* state = ThreadSchedulingState::ForCurrentThread();
  if (s != nullptr && state->identity == nullptr) EnterIdentityTable(state);
  {
    absl::base_internal::SpinLockHolder lock(&state->lock);
    state->current = s;
  }
  // The caller may free the schedulable it was bound to once this returns.
  AwaitOtherPosts(state);
}

Schedulable* Domain::CurrentThreadSchedulable() {
  ThreadSchedulingState* state = ThreadSchedulingState::ForCurrentThreadIfAny();
  if (state == nullptr) return nullptr;
  absl::base_internal::SpinLockHolder lock(&state->lock);
  return state->current;
}

ThreadSchedulingState::~ThreadSchedulingState() {
  if (identity == nullptr) return;
  IdentityTable& table = Identities();
  {
    absl::base_internal::SpinLockHolder holder(&table.lock);
    auto it = table.states.find(identity);
    if (it != table.states.end() && it->second == this) {
      table.states.erase(it);
      table_entries.fetch_sub(1, std::memory_order_relaxed);
    }
  }
  // A post that found this state before it left the table holds its lock,
  // then runs with its count raised.
  { absl::base_internal::SpinLockHolder holder(&lock); }
  AwaitOtherPosts(this);
}

bool ThreadSchedulingState::WithBoundSchedulable(
    absl::base_internal::ThreadIdentity* identity,
    void (*fn)(Schedulable* current)) {
  if (table_entries.load(std::memory_order_relaxed) == 0) return false;
  IdentityTable& table = Identities();
  table.lock.Lock();
  auto it = table.states.find(identity);
  if (it == table.states.end()) {
    table.lock.Unlock();
    return false;
  }
  ThreadSchedulingState* state = it->second;
  Schedulable* current;
  {
    // Coupled locks: the state cannot go away once its lock is held.
    absl::base_internal::SpinLockHolder holder(&state->lock);
    table.lock.Unlock();
    current = state->current;
    if (current == nullptr) return false;
    state->posts_in_flight.fetch_add(1, std::memory_order_relaxed);
  }
  // Not under the lock: `fn` reaches the domain, which may post to this same
  // thread again or wait for a lock whose holder is posting to it.
  const bool own = state == ForCurrentThreadIfAny();
  if (own) ++posts_to_own_state;
  fn(current);
  if (own) --posts_to_own_state;
  state->posts_in_flight.fetch_sub(1, std::memory_order_release);
  return true;
}

ThreadSchedulingState* ThreadSchedulingState::ForCurrentThread() {
  return ThreadLocal_thread_scheduling_state().pointer();
}

ThreadSchedulingState* ThreadSchedulingState::ForCurrentThreadIfAny() {
  return ThreadLocal_thread_scheduling_state::Query();
}

}  // namespace scheduling
}  // namespace base
