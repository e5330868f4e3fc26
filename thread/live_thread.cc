#include "thread/live_thread.h"

#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "absl/base/internal/sysinfo.h"
#include "absl/base/thread_annotations.h"
#include "absl/log/check.h"
#include "absl/strings/str_cat.h"
#include "absl/synchronization/internal/create_thread_identity.h"
#include "absl/synchronization/mutex.h"
#include "base/per_thread.h"

namespace {

struct Registry {
  absl::Mutex list_mu;
  LiveThreadLinks head ABSL_GUARDED_BY(list_mu);
  int64_t generation_count ABSL_GUARDED_BY(list_mu) = 0;

  Registry() {
    absl::MutexLock lock(&list_mu);
    head.next = head.prev = &head;
  }
};

// Created on first use (normally by this file's static initialiser), never
// freed: exiting threads still unregister during process teardown.
Registry& Live() {
  static Registry* const registry = new Registry;
  return *registry;
}

// Records registered since the last list operation, the newest first.
ABSL_CONST_INIT std::atomic<LiveThread*> new_live_threads{nullptr};

PER_THREAD_VARIABLE(std::unique_ptr<LiveThread>, my_live_thread_holder);
PER_THREAD_VARIABLE(absl::string_view, tls_fiber_name);

// Moves the newly registered records to the tail of the list, oldest first,
// stamped with a new generation.
void Drain(Registry& r) ABSL_EXCLUSIVE_LOCKS_REQUIRED(r.list_mu) {
  LiveThread* pending = new_live_threads.exchange(nullptr);
  if (pending == nullptr) return;
  ++r.generation_count;
  LiveThread* oldest_first = nullptr;
  while (pending != nullptr) {
    LiveThread* next = pending->next_new;
    pending->next_new = oldest_first;
    oldest_first = pending;
    pending = next;
  }
  for (LiveThread* t = oldest_first; t != nullptr; t = t->next_new) {
    t->generation_ = r.generation_count;
    t->prev = r.head.prev;
    t->next = &r.head;
    r.head.prev->next = t;
    r.head.prev = t;
  }
}

bool Unpinned(LiveThread* t) { return t->pin_count_ == 0; }

// The record of the thread that loaded the program.
LiveThread* main_thread = [] {
  Live();
  auto* record = new LiveThread("main");
  record->MakeLive();
  return record;
}();

}  // namespace

LiveThread::LiveThread(absl::string_view name_prefix)
    : pthread(pthread_self()),
      identity(absl::synchronization_internal::GetOrCreateCurrentThreadIdentity()),
      thread_id_(absl::base_internal::GetTID()) {
  const std::string prefix_to_use =
      name_prefix.empty() ? "unnamed" : std::string(name_prefix);
  name_prefix_ = strdup(prefix_to_use.c_str());
  CHECK(static_cast<char*>(nullptr) != name_prefix_);
  CHECK_NE(-1, asprintf(&name_, "%s/%lld", prefix_to_use.c_str(),
                        static_cast<long long>(thread_id_)));
}

LiveThread::~LiveThread() {
  Registry& r = Live();
  {
    absl::MutexLock lock(&r.list_mu);
    Drain(r);
    if (next != nullptr) {
      generation_ = INT64_MAX;  // walks starting now skip it
      r.list_mu.Await(absl::Condition(&Unpinned, this));
      prev->next = next;
      next->prev = prev;
    }
  }
  free(name_prefix_);
  free(name_);
}

void LiveThread::MakeLive() {
  LiveThread* head = new_live_threads.load(std::memory_order_relaxed);
  do {
    next_new = head;
  } while (!new_live_threads.compare_exchange_weak(
      head, this, std::memory_order_release, std::memory_order_relaxed));
  std::unique_ptr<LiveThread>* live_thread_holder =
      ThreadLocal_my_live_thread_holder().pointer();
  CHECK(static_cast<LiveThread*>(nullptr) == live_thread_holder->get());
  live_thread_holder->reset(this);
}

void LiveThread::SetCreatorStack(void* const* frames, int depth) {
  if (depth > Thread::kMaxCreatorStackDepth) {
    depth = Thread::kMaxCreatorStackDepth;
  }
  for (int i = 0; i < depth; ++i) creator_stack_[i] = frames[i];
  creator_stack_depth_ = depth;
}

void LiveThreadList::Iterate(absl::FunctionRef<void(LiveThread*)> fn) {
  Registry& r = Live();
  absl::MutexLock lock(&r.list_mu);
  Drain(r);
  const int64_t generation = r.generation_count;
  for (LiveThreadLinks* link = r.head.next; link != &r.head;
       link = link->next) {
    auto* t = static_cast<LiveThread*>(link);
    if (t->generation_ > generation) continue;
    ++t->pin_count_;
    r.list_mu.Unlock();
    fn(t);
    r.list_mu.Lock();
    --t->pin_count_;
  }
}

bool LiveThreadList::IterateSignalSafe(
    absl::FunctionRef<void(LiveThread*)> fn) {
  Registry& r = Live();
  if (!r.list_mu.TryLock()) return false;
  Drain(r);
  for (LiveThreadLinks* link = r.head.next; link != &r.head;
       link = link->next) {
    fn(static_cast<LiveThread*>(link));
  }
  r.list_mu.Unlock();
  return true;
}

const LiveThread* Thread_GetMyLiveThread() {
  std::unique_ptr<LiveThread>* holder =
      ThreadLocal_my_live_thread_holder::Query();
  return holder == nullptr ? nullptr : holder->get();
}

void Thread_RegisterExternalThread(absl::string_view name) {
  if (Thread_GetMyLiveThread() != nullptr) return;
  (new LiveThread(name))->MakeLive();
}

int LiveThread_OS_TID(const LiveThread* thread) { return thread->thread_id_; }
pthread_t LiveThread_Pthread_TID(const LiveThread* thread) {
  return thread->pthread;
}
const char* LiveThread_NamePrefix(const LiveThread* thread) {
  return thread->name_prefix_;
}
const char* LiveThread_Name(const LiveThread* thread) { return thread->name_; }
void* LiveThread_Identity(const LiveThread* thread) {
  return thread->identity;
}
int LiveThread_CreatorStack(const LiveThread* thread, int max,
                            const void** out) {
  const int n = std::min(thread->creator_stack_depth_, max);
  for (int i = 0; i < n; ++i) out[i] = thread->creator_stack_[i];
  return n < 0 ? 0 : n;
}

namespace thread {

void InternalSetCurrentFiberName(absl::string_view name) {
  *ThreadLocal_tls_fiber_name().pointer() = name;
}

absl::string_view InternalGetCurrentFiberName() {
  const absl::string_view* name = ThreadLocal_tls_fiber_name::Query();
  return name == nullptr ? absl::string_view() : *name;
}

std::string DebugName() {
  const LiveThread* self = Thread_GetMyLiveThread();
  if (self == nullptr) return "undefined";
  const absl::string_view fiber = InternalGetCurrentFiberName();
  if (fiber.empty()) return self->name_;
  return absl::StrCat(fiber, " (", self->name_, ")");
}

namespace internal {

int OsSemaphoreInit(sem_t* sem) {
  if (sem_init(sem, 0, 0) == 0) return 0;
  errno = EINVAL;
  return -1;
}

int OsSemaphorePost(sem_t* sem) {
  if (sem_post(sem) == 0) return 0;
  errno = EINVAL;
  return -1;
}

int OsSemaphoreWait(sem_t* sem) {
  int result;
  while ((result = sem_wait(sem)) != 0 && errno == EINTR) {
  }
  if (result == 0) return 0;
  errno = EINVAL;
  return -1;
}

int OsSemaphoreTimedWait(sem_t* sem, int timeout_ms) {
  timespec deadline;
  clock_gettime(CLOCK_REALTIME, &deadline);
  deadline.tv_sec += timeout_ms / 1000;
  deadline.tv_nsec += (timeout_ms % 1000) * 1000000L;
  if (deadline.tv_nsec >= 1000000000L) {
    deadline.tv_sec += 1;
    deadline.tv_nsec -= 1000000000L;
  }
  int result;
  while ((result = sem_timedwait(sem, &deadline)) != 0 && errno == EINTR) {
  }
  if (result == 0) return 0;
  if (errno != ETIMEDOUT) errno = EINVAL;
  return -1;
}

int OsSemaphoreDestroy(sem_t* sem) {
  if (sem_destroy(sem) == 0) return 0;
  errno = EINVAL;
  return -1;
}

}  // namespace internal
}  // namespace thread
