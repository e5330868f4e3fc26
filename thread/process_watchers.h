// Helper threads that the first Thread::Start of the process starts when
// their flags ask for them: an exit-timeout watcher that kills a process
// whose exit() hangs, and a liveness watcher that ticks every live thread's
// synchronisation state once a second and runs the watchdog check every
// third second. Also the switch that forbids background threads and the
// module initializer that could start a memory-release thread.
#ifndef THREAD_PROCESS_WATCHERS_H_
#define THREAD_PROCESS_WATCHERS_H_

#include "absl/flags/declare.h"

ABSL_DECLARE_FLAG(bool, watch_pthread_manager);
ABSL_DECLARE_FLAG(bool, watch_thread_liveness);

namespace util {
class Clock;
}  // namespace util

// Each starts its watcher at most once per process.
void StartExitTimeoutWatcher();
void StartThreadLivenessWatcher();
// Starts a detached POSIX thread running fn(nullptr) on a small stack.
void StartHelperThread(void* (*fn)(void*));

namespace thread {

class DeprecatedThreadControl {
 public:
  // Marks the switch as consulted; false once background threads were
  // forbidden.
  static bool BackgroundThreadsAllowed();
  // Forbids background threads; fatal once the switch was consulted.
  static void AvoidBackgroundThreads();
};

// Sets the flag only while it still has its default value.
void SetFlagIfDefault(const char* name, const char* value);

namespace internal {

struct ExitTimeouts {
  int abort_after_s;  // until SIGABRT
  int exit_after_s;   // from SIGABRT until _exit(2)
};
ExitTimeouts ComputeExitTimeouts(int exit_timeout_seconds, bool coverage);

// Replaces the build stamp's coverage answer for the exit-timeout watcher.
void SetCoverageCheckForTesting(bool (*coverage_enabled)());
// The liveness watcher's clock (the real one by default) and its check
// (WatchDog::CheckAlive by default); set before the watcher starts.
void SetLivenessWatcherClockForTesting(util::Clock* clock);
void SetLivenessCheckForTesting(void (*check)());

// The body of the memory-release module initializer.
void MaybeStartMemoryReleaseThread();

}  // namespace internal
}  // namespace thread

#endif  // THREAD_PROCESS_WATCHERS_H_
