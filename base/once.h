// One-time initialisation on a 32-bit once-word: the function runs exactly
// once per word, however many threads arrive; the others wait until it has
// finished. Callers test the word for kQuillonOnceDone first and call only
// while it differs:
//
//   static std::atomic<uint32_t> once{0};
//   if (once.load(std::memory_order_acquire) != kQuillonOnceDone) {
//     QuillonOnceInternalInitSchedCoopAndKernel(&once, &BuildTable);
//   }
//
// The function must not use its own once-word.
#ifndef BASE_ONCE_H_
#define BASE_ONCE_H_

#include <atomic>
#include <cstdint>

#include "absl/base/internal/scheduling_mode.h"

// Word values: 0 not started, 0x65C2937B running, 0x05A308D2 running with
// waiters, 221 done.
inline constexpr uint32_t kQuillonOnceDone = 221;

// Runs `fn` when given, else `fn_arg(arg)`, once per once-word. With
// SCHEDULE_KERNEL_ONLY the whole call runs with cooperative rescheduling
// disabled.
void QuillonOnceInternalInit(std::atomic<uint32_t>* once, void (*fn)(),
                             void (*fn_arg)(void*), void* arg,
                             absl::base_internal::SchedulingMode mode);

void QuillonOnceInternalInitSchedCoopAndKernel(std::atomic<uint32_t>* once,
                                               void (*fn)());

namespace base_once_internal {
template <typename T>
struct TypedOnceCall {
  void (*fn)(T*);
  T* arg;
  static void Run(void* self) {
    const auto* call = static_cast<const TypedOnceCall*>(self);
    call->fn(call->arg);
  }
};
}  // namespace base_once_internal

// Runs fn(arg) once per once-word; returns at once when the word is done.
template <typename T>
void QuillonOnceInitArg(std::atomic<uint32_t>* once, void (*fn)(T*), T* arg) {
  if (once->load(std::memory_order_acquire) == kQuillonOnceDone) return;
  base_once_internal::TypedOnceCall<T> call{fn, arg};
  QuillonOnceInternalInit(
      once, nullptr, &base_once_internal::TypedOnceCall<T>::Run, &call,
      absl::base_internal::SCHEDULE_COOPERATIVE_AND_KERNEL);
}

#endif  // BASE_ONCE_H_
