#include "base/scheduling/domain.h"

#include <list>

#include "absl/base/const_init.h"
#include "absl/log/check.h"
#include "absl/synchronization/mutex.h"
#include "base/per_thread.h"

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

}  // namespace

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
  absl::base_internal::SpinLockHolder lock(&state->lock);
  state->current = s;
}

Schedulable* Domain::CurrentThreadSchedulable() {
  ThreadSchedulingState* state = ThreadSchedulingState::ForCurrentThreadIfAny();
  if (state == nullptr) return nullptr;
  absl::base_internal::SpinLockHolder lock(&state->lock);
  return state->current;
}

ThreadSchedulingState* ThreadSchedulingState::ForCurrentThread() {
  return ThreadLocal_thread_scheduling_state().pointer();
}

ThreadSchedulingState* ThreadSchedulingState::ForCurrentThreadIfAny() {
  return ThreadLocal_thread_scheduling_state::Query();
}

}  // namespace scheduling
}  // namespace base
