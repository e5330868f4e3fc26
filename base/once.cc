#include "base/once.h"

#include "absl/base/call_once.h"
#include "absl/base/internal/spinlock_wait.h"
#include "absl/base/macros.h"

namespace {

constexpr uint32_t kOnceInit = 0;
constexpr uint32_t kOnceRunning = 0x65C2937B;
constexpr uint32_t kOnceWaiter = 0x05A308D2;
static_assert(kQuillonOnceDone == absl::base_internal::kOnceDone,
              "the once-word values are those of Abseil's call_once");

}  // namespace

void QuillonOnceInternalInit(std::atomic<uint32_t>* once, void (*fn)(),
                             void (*fn_arg)(void*), void* arg,
                             absl::base_internal::SchedulingMode mode) {
  static const absl::base_internal::SpinLockWaitTransition kTransitions[] = {
      {kOnceInit, kOnceRunning, true},
      {kOnceRunning, kOnceWaiter, false},
      {kQuillonOnceDone, kQuillonOnceDone, true}};
  absl::base_internal::SchedulingHelper maybe_disable_scheduling(mode);
  uint32_t old = kOnceInit;
  if (once->compare_exchange_strong(old, kOnceRunning,
                                    std::memory_order_relaxed) ||
      absl::base_internal::SpinLockWait(once, ABSL_ARRAYSIZE(kTransitions),
                                        kTransitions, mode) == kOnceInit) {
    if (fn != nullptr) {
      fn();
    } else {
      fn_arg(arg);
    }
    old = once->exchange(kQuillonOnceDone, std::memory_order_release);
    if (old == kOnceWaiter) absl::base_internal::SpinLockWake(once, true);
  } else {
    // A waiter saw the word done inside Abseil's SpinLockWait, which the
    // thread sanitizer does not see in this uninstrumented Abseil: this load
    // pairs with the release above where it can.
    once->load(std::memory_order_acquire);
  }
}

void QuillonOnceInternalInitSchedCoopAndKernel(std::atomic<uint32_t>* once,
                                               void (*fn)()) {
  QuillonOnceInternalInit(once, fn, nullptr, nullptr,
                          absl::base_internal::SCHEDULE_COOPERATIVE_AND_KERNEL);
}
