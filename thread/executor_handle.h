// Cancellable delayed work on any executor, through 64-bit handles.
//
//   thread::ExecutorHandle handle;
//   thread::AddCancellable(executor, absl::Seconds(5), closure, &handle);
//   ...
//   Closure* taken;
//   if (thread::Cancel(handle, absl::Seconds(1), &taken)) {
//     delete taken;  // null when the work already ran
//   }
//
// Work is wrapped in a closure registered in one of 256 process-wide shards;
// the handle names the shard (bits 0-7) and the key within it (bits 8-63).
// Keys start at 1, so a handle below 256 is the empty handle.
#ifndef THREAD_EXECUTOR_HANDLE_H_
#define THREAD_EXECUTOR_HANDLE_H_

#include <cstdint>

#include "absl/time/time.h"
#include "base/callback.h"
#include "thread/executor.h"

namespace thread {

using ExecutorHandle = uint64_t;

// Hands `closure` to `executor`'s AddAfter, registered under `*handle`.
void AddCancellable(Executor* executor, absl::Duration delay, Closure* closure,
                    ExecutorHandle* handle);
// Hands `closure` to `executor`'s ScheduleAt, registered under `*handle`.
void AddCancellableAt(Executor* executor, absl::Time when, Closure* closure,
                      ExecutorHandle* handle);

// True when the work will not run after the call: it has finished, or it
// had not started and was taken back into `*out` (the caller owns it; null
// when it was taken back before). False when it is running and did not
// finish within `timeout`. A handle this process never issued is fatal.
bool Cancel(ExecutorHandle handle, absl::Duration timeout, Closure** out);

namespace internal {
// Whether the handle's wrapper still exists: not yet run, or taken back but
// not yet dropped by its executor.
bool IsActiveExecutorHandle(ExecutorHandle handle);
}  // namespace internal

}  // namespace thread

#endif  // THREAD_EXECUTOR_HANDLE_H_
