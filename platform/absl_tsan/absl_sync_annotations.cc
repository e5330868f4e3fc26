// Makes the thread sanitizer see Abseil's synchronisation.
//
// Debian's Abseil is not built with the sanitizer, so the lock and unlock
// inside absl::Mutex (and the waits of CondVar, Notification and
// BlockingCounter, and SpinLock's contended path) are invisible to it, and
// every access guarded by them is reported as a data race. This file, linked
// into test binaries of -DLW_SANITIZE=thread builds only, interposes those
// entry points: each forwards to Abseil's own and tells the sanitizer the
// acquire and release it performs. The low-level allocator (per-thread
// blocks come from it) is interposed the same way, so that a block freed by
// an exiting thread and handed to a new one is not taken for shared memory.
#include <dlfcn.h>
#include <sanitizer/tsan_interface.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "absl/base/dynamic_annotations.h"
#include "absl/base/internal/low_level_alloc.h"
#include "absl/base/internal/spinlock.h"
#include "absl/synchronization/blocking_counter.h"
#include "absl/synchronization/mutex.h"
#include "absl/synchronization/notification.h"

namespace {

#define LW_TSAN_STR2(x) #x
#define LW_TSAN_STR(x) LW_TSAN_STR2(x)

// Abseil's own definition of a member function of absl::<inline ns>::,
// looked up by its mangled name: `qualifier` is "N" or "NK" (const), `rest`
// the mangled class, function and parameters.
template <typename Fn>
Fn Real(const char* qualifier, const char* rest) {
  const char* ns = LW_TSAN_STR(ABSL_OPTION_INLINE_NAMESPACE_NAME);
  const std::string name = std::string("_Z") + qualifier + "4absl" +
                           std::to_string(strlen(ns)) + ns + rest;
  void* fn = dlsym(RTLD_NEXT, name.c_str());
  if (fn == nullptr) {
    const std::string message = "absl_sync_annotations: no " + name + "\n";
    ssize_t ignored = write(STDERR_FILENO, message.data(), message.size());
    (void)ignored;
    abort();
  }
  return reinterpret_cast<Fn>(fn);
}

// A condition evaluated as if after acquiring `mu`: Abseil evaluates
// conditions with the mutex held, having taken it inside its own code. The
// waiter publishes the condition (release) before waiting, because the
// thread that unlocks may evaluate it.
class AcquiringCondition {
 public:
  AcquiringCondition(absl::Mutex* mu, const absl::Condition& cond)
      : mu_(mu), cond_(&cond), condition_(&Eval, this) {}
  const absl::Condition& get() const { return condition_; }

 private:
  // Evaluated with the mutex held, by the waiter or by the thread that
  // unlocks; both may then let go of the mutex inside Abseil.
  static bool Eval(AcquiringCondition* self) {
    absl::Mutex* mu = self->mu_;
    __tsan_acquire(mu);
    const bool met = self->cond_->Eval();
    __tsan_release(mu);
    return met;
  }
  absl::Mutex* const mu_;
  const absl::Condition* const cond_;
  const absl::Condition condition_;
};

// Orders a block's uses by one thread before its reuse by another.
char low_level_alloc_sync;

}  // namespace

namespace absl {
ABSL_NAMESPACE_BEGIN

void Mutex::Lock() {
  static const auto real = Real<void (*)(Mutex*)>("N", "5Mutex4LockEv");
  real(this);
  __tsan_acquire(this);
}

void Mutex::ReaderLock() {
  static const auto real =
      Real<void (*)(Mutex*)>("N", "5Mutex10ReaderLockEv");
  real(this);
  __tsan_acquire(this);
}

bool Mutex::TryLock() {
  static const auto real = Real<bool (*)(Mutex*)>("N", "5Mutex7TryLockEv");
  const bool locked = real(this);
  if (locked) __tsan_acquire(this);
  return locked;
}

bool Mutex::ReaderTryLock() {
  static const auto real =
      Real<bool (*)(Mutex*)>("N", "5Mutex13ReaderTryLockEv");
  const bool locked = real(this);
  if (locked) __tsan_acquire(this);
  return locked;
}

void Mutex::Unlock() {
  static const auto real = Real<void (*)(Mutex*)>("N", "5Mutex6UnlockEv");
  __tsan_release(this);
  real(this);
}

void Mutex::ReaderUnlock() {
  static const auto real =
      Real<void (*)(Mutex*)>("N", "5Mutex12ReaderUnlockEv");
  __tsan_release(this);
  real(this);
}

void Mutex::LockWhen(const Condition& cond) {
  static const auto real = Real<void (*)(Mutex*, const Condition&)>(
      "N", "5Mutex8LockWhenERKNS0_9ConditionE");
  const AcquiringCondition acquiring(this, cond);
  __tsan_release(this);  // the condition is read by other threads
  real(this, acquiring.get());
  __tsan_acquire(this);
}

void Mutex::ReaderLockWhen(const Condition& cond) {
  static const auto real = Real<void (*)(Mutex*, const Condition&)>(
      "N", "5Mutex14ReaderLockWhenERKNS0_9ConditionE");
  const AcquiringCondition acquiring(this, cond);
  __tsan_release(this);  // the condition is read by other threads
  real(this, acquiring.get());
  __tsan_acquire(this);
}

bool Mutex::LockWhenWithTimeout(const Condition& cond,
                                absl::Duration timeout) {
  static const auto real =
      Real<bool (*)(Mutex*, const Condition&, absl::Duration)>(
          "N", "5Mutex19LockWhenWithTimeoutERKNS0_9ConditionENS0_8DurationE");
  const AcquiringCondition acquiring(this, cond);
  __tsan_release(this);  // the condition is read by other threads
  const bool met = real(this, acquiring.get(), timeout);
  __tsan_acquire(this);
  return met;
}

bool Mutex::LockWhenWithDeadline(const Condition& cond, absl::Time deadline) {
  static const auto real =
      Real<bool (*)(Mutex*, const Condition&, absl::Time)>(
          "N", "5Mutex20LockWhenWithDeadlineERKNS0_9ConditionENS0_4TimeE");
  const AcquiringCondition acquiring(this, cond);
  __tsan_release(this);  // the condition is read by other threads
  const bool met = real(this, acquiring.get(), deadline);
  __tsan_acquire(this);
  return met;
}

bool Mutex::ReaderLockWhenWithTimeout(const Condition& cond,
                                      absl::Duration timeout) {
  static const auto real =
      Real<bool (*)(Mutex*, const Condition&, absl::Duration)>(
          "N",
          "5Mutex25ReaderLockWhenWithTimeoutERKNS0_9ConditionENS0_8DurationE");
  const AcquiringCondition acquiring(this, cond);
  __tsan_release(this);  // the condition is read by other threads
  const bool met = real(this, acquiring.get(), timeout);
  __tsan_acquire(this);
  return met;
}

bool Mutex::ReaderLockWhenWithDeadline(const Condition& cond,
                                       absl::Time deadline) {
  static const auto real =
      Real<bool (*)(Mutex*, const Condition&, absl::Time)>(
          "N",
          "5Mutex26ReaderLockWhenWithDeadlineERKNS0_9ConditionENS0_4TimeE");
  const AcquiringCondition acquiring(this, cond);
  __tsan_release(this);  // the condition is read by other threads
  const bool met = real(this, acquiring.get(), deadline);
  __tsan_acquire(this);
  return met;
}

// The waits release the mutex and take it again.
void Mutex::Await(const Condition& cond) {
  static const auto real = Real<void (*)(Mutex*, const Condition&)>(
      "N", "5Mutex5AwaitERKNS0_9ConditionE");
  const AcquiringCondition acquiring(this, cond);
  __tsan_release(this);  // the condition is read by other threads
  real(this, acquiring.get());
  __tsan_acquire(this);
}

bool Mutex::AwaitWithTimeout(const Condition& cond, absl::Duration timeout) {
  static const auto real =
      Real<bool (*)(Mutex*, const Condition&, absl::Duration)>(
          "N", "5Mutex16AwaitWithTimeoutERKNS0_9ConditionENS0_8DurationE");
  const AcquiringCondition acquiring(this, cond);
  __tsan_release(this);  // the condition is read by other threads
  const bool met = real(this, acquiring.get(), timeout);
  __tsan_acquire(this);
  return met;
}

bool Mutex::AwaitWithDeadline(const Condition& cond, absl::Time deadline) {
  static const auto real =
      Real<bool (*)(Mutex*, const Condition&, absl::Time)>(
          "N", "5Mutex17AwaitWithDeadlineERKNS0_9ConditionENS0_4TimeE");
  const AcquiringCondition acquiring(this, cond);
  __tsan_release(this);  // the condition is read by other threads
  const bool met = real(this, acquiring.get(), deadline);
  __tsan_acquire(this);
  return met;
}

void CondVar::Wait(Mutex* mu) {
  static const auto real =
      Real<void (*)(CondVar*, Mutex*)>("N", "7CondVar4WaitEPNS0_5MutexE");
  __tsan_release(mu);
  real(this, mu);
  __tsan_acquire(mu);
}

bool CondVar::WaitWithTimeout(Mutex* mu, absl::Duration timeout) {
  static const auto real = Real<bool (*)(CondVar*, Mutex*, absl::Duration)>(
      "N", "7CondVar15WaitWithTimeoutEPNS0_5MutexENS0_8DurationE");
  __tsan_release(mu);
  const bool timed_out = real(this, mu, timeout);
  __tsan_acquire(mu);
  return timed_out;
}

bool CondVar::WaitWithDeadline(Mutex* mu, absl::Time deadline) {
  static const auto real = Real<bool (*)(CondVar*, Mutex*, absl::Time)>(
      "N", "7CondVar16WaitWithDeadlineEPNS0_5MutexENS0_4TimeE");
  __tsan_release(mu);
  const bool timed_out = real(this, mu, deadline);
  __tsan_acquire(mu);
  return timed_out;
}

void Notification::Notify() {
  static const auto real =
      Real<void (*)(Notification*)>("N", "12Notification6NotifyEv");
  __tsan_release(this);
  real(this);
}

void Notification::WaitForNotification() const {
  static const auto real = Real<void (*)(const Notification*)>(
      "NK", "12Notification19WaitForNotificationEv");
  real(this);
  __tsan_acquire(const_cast<Notification*>(this));
}

bool Notification::WaitForNotificationWithTimeout(
    absl::Duration timeout) const {
  static const auto real =
      Real<bool (*)(const Notification*, absl::Duration)>(
          "NK", "12Notification30WaitForNotificationWithTimeoutENS0_8DurationE");
  const bool notified = real(this, timeout);
  if (notified) __tsan_acquire(const_cast<Notification*>(this));
  return notified;
}

bool Notification::WaitForNotificationWithDeadline(absl::Time deadline) const {
  static const auto real = Real<bool (*)(const Notification*, absl::Time)>(
      "NK", "12Notification31WaitForNotificationWithDeadlineENS0_4TimeE");
  const bool notified = real(this, deadline);
  if (notified) __tsan_acquire(const_cast<Notification*>(this));
  return notified;
}

bool BlockingCounter::DecrementCount() {
  static const auto real =
      Real<bool (*)(BlockingCounter*)>("N", "15BlockingCounter14DecrementCountEv");
  __tsan_release(this);
  const bool zero = real(this);
  if (zero) __tsan_acquire(this);
  return zero;
}

void BlockingCounter::Wait() {
  static const auto real =
      Real<void (*)(BlockingCounter*)>("N", "15BlockingCounter4WaitEv");
  real(this);
  __tsan_acquire(this);
}

namespace base_internal {

void* LowLevelAlloc::Alloc(size_t request) {
  static const auto real =
      Real<void* (*)(size_t)>("N", "13base_internal13LowLevelAlloc5AllocEm");
  // A region the allocator maps is fresh memory, not a write by this thread:
  // other threads get blocks of it through the allocator's own lock, which
  // the sanitizer does not see. Ignored, the mapping clears the region.
  ABSL_ANNOTATE_IGNORE_WRITES_BEGIN();
  void* block = real(request);
  ABSL_ANNOTATE_IGNORE_WRITES_END();
  __tsan_acquire(&low_level_alloc_sync);
  return block;
}

void LowLevelAlloc::Free(void* block) {
  static const auto real =
      Real<void (*)(void*)>("N", "13base_internal13LowLevelAlloc4FreeEPv");
  __tsan_release(&low_level_alloc_sync);
  real(block);
}

// The uncontended lock and the unlock are inline and seen; the contended
// path takes the lock word inside Abseil.
void SpinLock::SlowLock() {
  static const auto real =
      Real<void (*)(SpinLock*)>("N", "13base_internal8SpinLock8SlowLockEv");
  real(this);
  __tsan_acquire(this);
}

}  // namespace base_internal

ABSL_NAMESPACE_END
}  // namespace absl

// Abseil's deadlock graph is guarded by a spin lock taken inside Abseil's own
// code, where the sanitizer cannot see it; its updates are not races.
extern "C" const char* __tsan_default_suppressions() {
  return "race:libabsl_graphcycles_internal\n";
}
