#include "thread/process_watchers.h"

#include <pthread.h>
#include <signal.h>
#include <string.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>

#include "absl/base/config.h"
#include "absl/flags/flag.h"
#include "absl/log/check.h"
#include "absl/log/log.h"
#include "absl/synchronization/internal/per_thread_sem.h"
#include "absl/time/clock.h"
#include "base/build_data.h"
#include "base/commandlineflags.h"
#include "base/once.h"
#include "base/process_state.h"
#include "base/quillon_initializer.h"
#include "base/stack_dump.h"
#include "thread/live_thread.h"
#include "thread/thread.h"
#include "thread/watchdog.h"
#include "util/time/clock.h"

ABSL_FLAG(bool, watch_pthread_manager, false,
          "Start a thread that kills the process when exit() hangs");
ABSL_FLAG(bool, watch_thread_liveness, false,
          "Start a thread that ticks live threads and checks watchdogs");

namespace {

#if defined(ABSL_HAVE_ADDRESS_SANITIZER) || \
    defined(ABSL_HAVE_THREAD_SANITIZER) ||  \
    defined(ABSL_HAVE_MEMORY_SANITIZER)
// The sanitizer runtimes need more room than the watchers themselves.
constexpr size_t kHelperStackSize = 256 * 1024;
#else
constexpr size_t kHelperStackSize = 28672;
#endif

std::atomic<uint32_t> start_exit_timeout_watcher{0};
std::atomic<uint32_t> start_thread_liveness_watcher_once{0};
Thread* memory_releaser = nullptr;  // never freed
std::atomic<bool> is_safe{true};
std::atomic<bool> has_been_checked{false};

std::atomic<bool (*)()> coverage_enabled{&VANTRx_BuildData::IsCoverageEnabled};
std::atomic<util::Clock*> liveness_clock{nullptr};
std::atomic<void (*)()> liveness_check{&WatchDog::CheckAlive};

// The allocator extension: the system allocator has none, so every call
// does nothing and answers no.
void MarkThreadIdle() {}
void MarkThreadBusy() {}
bool NeedsProcessBackgroundActions() { return false; }
void ProcessBackgroundActions() {}

void WriteToStderr(const char* text) {
  ssize_t unused = write(STDERR_FILENO, text, strlen(text));
  (void)unused;
}

[[noreturn]] void ShutdownTimedOutExit() { _exit(2); }

void* SleepAndDie(void* seconds) {
  absl::SleepFor(absl::Seconds(reinterpret_cast<intptr_t>(seconds)));
  _exit(2);
}

void KillAllThreadsSoon() { base::SignalThatProcessIsDying(); }

void* ExitTimeoutWatcher(void*) {
  Thread_RegisterExternalThread("ExitTimeoutWatcher");
  MarkThreadIdle();
  while (!base::ProcessIsDying()) absl::SleepFor(absl::Seconds(1));
  MarkThreadBusy();

  const thread::internal::ExitTimeouts timeouts =
      thread::internal::ComputeExitTimeouts(
          absl::GetFlag(FLAGS_exit_timeout_seconds), coverage_enabled.load()());

  // A second thread ends the process should this one get stuck.
  pthread_attr_t attr;
  pthread_t backup;
  const intptr_t backup_seconds =
      timeouts.abort_after_s + timeouts.exit_after_s + 5;
  if (pthread_attr_init(&attr) != 0 ||
      pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED) != 0 ||
      pthread_create(&backup, &attr, SleepAndDie,
                     reinterpret_cast<void*>(backup_seconds)) != 0) {
    ShutdownTimedOutExit();
  }
  pthread_attr_destroy(&attr);

  absl::SleepFor(absl::Seconds(timeouts.abort_after_s));
  WriteToStderr("exit() hanging: killing process with SIGABRT\n");
  kill(GetMainThreadPid(), SIGABRT);
  absl::SleepFor(absl::Seconds(timeouts.exit_after_s));
  WriteToStderr("exit() hanging: exiting process with _exit()\n");
  ShutdownTimedOutExit();
}

void ThreadTick(LiveThread* thread) {
  if (thread->identity != nullptr) {
    absl::synchronization_internal::PerThreadSem::Tick(thread->identity);
  }
}

void* ThreadLivenessWatcher(void*) {
  Thread_RegisterExternalThread("ThreadLivenessWatcher");
  MarkThreadIdle();
  util::Clock* clock = liveness_clock.load();
  if (clock == nullptr) clock = util::Clock::RealClock();
  for (int64_t pass = 1;; ++pass) {
    clock->Sleep(absl::Seconds(1));
    LiveThreadList::Iterate(ThreadTick);
    if (pass % 3 == 1) liveness_check.load()();
  }
  return nullptr;
}

void DoStartExitTimeoutWatcher() {
  StartHelperThread(ExitTimeoutWatcher);
  atexit(KillAllThreadsSoon);
}

void DoStartThreadLivenessWatcher() {
  StartHelperThread(ThreadLivenessWatcher);
}

// The first Thread::Start starts the watchers whose flags are set.
const bool kWatcherHooksAdded = [] {
  thread::internal::AddFirstThreadStartHook([] {
    if (absl::GetFlag(FLAGS_watch_pthread_manager)) StartExitTimeoutWatcher();
  });
  thread::internal::AddFirstThreadStartHook([] {
    if (absl::GetFlag(FLAGS_watch_thread_liveness)) {
      StartThreadLivenessWatcher();
    }
  });
  return true;
}();

}  // namespace

void StartHelperThread(void* (*fn)(void*)) {
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  int err = pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED);
  CHECK(err == 0) << ": pthread_attr_setdetachstate " << strerror(err);
  const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
  err = pthread_attr_setstacksize(
      &attr, (kHelperStackSize + page - 1) / page * page);
  CHECK(err == 0) << ": pthread_attr_setstacksize " << strerror(err);
  pthread_t id;
  err = pthread_create(&id, &attr, fn, nullptr);
  CHECK(err == 0) << ": can't start helper thread: " << strerror(err);
  pthread_attr_destroy(&attr);
}

void StartExitTimeoutWatcher() {
  if (start_exit_timeout_watcher.load(std::memory_order_acquire) !=
      kQuillonOnceDone) {
    QuillonOnceInternalInitSchedCoopAndKernel(&start_exit_timeout_watcher,
                                              DoStartExitTimeoutWatcher);
  }
}

void StartThreadLivenessWatcher() {
  if (start_thread_liveness_watcher_once.load(std::memory_order_acquire) !=
      kQuillonOnceDone) {
    QuillonOnceInternalInitSchedCoopAndKernel(
        &start_thread_liveness_watcher_once, DoStartThreadLivenessWatcher);
  }
}

namespace thread {

bool DeprecatedThreadControl::BackgroundThreadsAllowed() {
  has_been_checked.store(true, std::memory_order_release);
  return is_safe.load(std::memory_order_acquire);
}

void DeprecatedThreadControl::AvoidBackgroundThreads() {
  if (has_been_checked.load(std::memory_order_acquire)) {
    LOG(FATAL) << "Error: Attempt to make single threaded after threads "
                  "started";
  }
  is_safe.store(false, std::memory_order_release);
}

void SetFlagIfDefault(const char* name, const char* value) {
  SetCommandLineOptionWithMode(name, value != nullptr ? value : "",
                               kSetIfDefault);
}

namespace internal {

ExitTimeouts ComputeExitTimeouts(int exit_timeout_seconds, bool coverage) {
  return {coverage ? exit_timeout_seconds * 5 : exit_timeout_seconds,
          coverage ? 75 : 15};
}

void SetCoverageCheckForTesting(bool (*check)()) {
  coverage_enabled.store(check != nullptr ? check
                                          : &VANTRx_BuildData::IsCoverageEnabled);
}

void SetLivenessWatcherClockForTesting(util::Clock* clock) {
  liveness_clock.store(clock);
}

void SetLivenessCheckForTesting(void (*check)()) {
  liveness_check.store(check != nullptr ? check : &WatchDog::CheckAlive);
}

void MaybeStartMemoryReleaseThread() {
  if (DeprecatedThreadControl::BackgroundThreadsAllowed() &&
      NeedsProcessBackgroundActions()) {
    auto* releaser = new ClosureThread(thread::Options(), "MemoryReleaser", [] {
      for (;;) ProcessBackgroundActions();
    });
    memory_releaser = releaser;
    releaser->Start();
  }
}

}  // namespace internal
}  // namespace thread

REGISTER_MODULE_INITIALIZER(malloc_memory_release_thread,
                            { thread::internal::MaybeStartMemoryReleaseThread(); });
