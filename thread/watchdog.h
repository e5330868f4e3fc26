// WatchDog: a named timer that the watched thread keeps quiet by calling
// Alive() more often than its time-out. A process-wide check
// (WatchDog::CheckAlive) finds dogs whose thread has not called Alive() for
// longer than the time-out plus 4 seconds: a late dog with a callback gets
// it run on the checking thread; a late dog without one stops the process
// after logging an expiration message and the stack of the late thread.
//
//   WatchDog dog("decoder", absl::Seconds(30));
//   while (Work* w = queue.Get()) {
//     dog.Alive();
//     w->Run();
//     dog.Rest();  // idle: never reported
//   }
//
// Alive() reads no clock: it stamps an approximate clock that each check
// refreshes, which the 4-second slack covers. Nothing checks unless the
// liveness watcher is on or someone calls CheckAlive().
#ifndef THREAD_WATCHDOG_H_
#define THREAD_WATCHDOG_H_

#include <pthread.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "absl/base/thread_annotations.h"
#include "absl/strings/string_view.h"
#include "absl/synchronization/mutex.h"
#include "absl/time/time.h"
#include "base/callback.h"

class WatchDog {
 public:
  struct WatchDogState {
    absl::Time last_alive;
    absl::Duration timeout;
  };

  // The time-out must be at least one second (fatal otherwise). The dog is
  // watched from now on, with the constructing thread as its thread until
  // the first Alive().
  WatchDog(std::string name, absl::Duration timeout);
  WatchDog(const char* name, absl::Duration timeout);
  WatchDog(absl::string_view name, absl::Duration timeout);
  WatchDog(std::string name, int timeout_seconds);
  // "?", 300 seconds.
  WatchDog();
  WatchDog(const WatchDog&) = delete;
  WatchDog& operator=(const WatchDog&) = delete;
  // Waits for a callback of this dog running on another thread.
  virtual ~WatchDog();

  // The watched thread is alive; the first call makes the caller the
  // watched thread.
  void Alive();
  // The watched thread is idle; it is not reported until the next Alive().
  void Rest() { resting_.store(true, std::memory_order_release); }

  // Null or repeatable (fatal otherwise); owned. Replaces the previous
  // callback, which is deleted once no pending run holds it.
  void SetCallback(Callback1<WatchDog*>* callback);
  // Positive (fatal otherwise); restarts the wait. Returns the previous
  // time-out.
  absl::Duration SetTimeoutDuration(absl::Duration timeout);
  int SetTimeout(int seconds);
  absl::Duration timeout_duration() const;
  int timeout() const;  // whole seconds

  WatchDogState ReadCurrentState() const;
  // The status line (see PrintStatusInternal) into `buffer`; returns what
  // snprintf returns.
  int PrintStatus(char* buffer, int size) const;
  int PrintStatusInternal(char* buffer, int size,
                          const WatchDogState& state) const;
  int PrintExpirationMessage(char* buffer, int size,
                             const WatchDogState& state) const;
  // Writes the watched thread's stack through `writer`.
  void PrintStackTraceTo(void (*writer)(const char*, void*), void* arg) const;
  // Kernel stacks are not available: false.
  static bool GetKernelStack(int tid, std::string* out);
  void SetCrashReasonFromStuckThread() {}
  // Reports this dog as expired and stops the process.
  [[noreturn]] void TimedOut();

  const std::string& name() const { return name_; }
  // The expiration message, set just before a fatal time-out.
  const std::string& crash_reason() const { return crash_reason_; }

  // One check of all dogs, running the callbacks of late ones.
  static void CheckAlive();
  // Suspend and resume checking; pauses nest. The last resume restarts
  // every dog's wait.
  static void PauseChecks();
  static void ResumeChecks();

 private:
  struct DogCall {
    WatchDog* dog;
    int32_t dogs_index;
    int32_t generation;
    std::shared_ptr<Callback1<WatchDog*>> callback;
  };

  static void CheckTimeout(std::vector<DogCall>* calls)
      ABSL_EXCLUSIVE_LOCKS_REQUIRED(dogs_lock_);
  static void RunCallbacks(const std::vector<DogCall>& calls);
  // True when `call`'s dog still exists.
  static WatchDog* FindDog(const DogCall& call)
      ABSL_EXCLUSIVE_LOCKS_REQUIRED(dogs_lock_);
  [[noreturn]] void TimedOutInternal(const WatchDogState& state);

  // Written without locks by the watched thread, read by the checker.
  std::atomic<int64_t> last_alive_ns_;
  bool thread_known_ = false;
  std::atomic<bool> resting_{false};
  std::atomic<int32_t> tid_;
  std::atomic<pthread_t> pthread_;
  std::shared_ptr<Callback1<WatchDog*>> callback_ ABSL_GUARDED_BY(dogs_lock_);
  int32_t callback_tid_ ABSL_GUARDED_BY(dogs_lock_) = 0;
  int32_t generation_ = 0;
  int64_t dogs_index_ ABSL_GUARDED_BY(dogs_lock_) = 0;
  std::string name_;
  std::atomic<int64_t> timeout_ns_;
  std::string crash_reason_;

  static absl::Mutex dogs_lock_;
  static std::vector<WatchDog*>* dogs_ ABSL_GUARDED_BY(dogs_lock_);
  static int32_t generation_count_ ABSL_GUARDED_BY(dogs_lock_);
  static int32_t active_pauses_ ABSL_GUARDED_BY(dogs_lock_);
};

// The approximate clock of the watchdogs, read on first use.
absl::Time ReadApproximateClock();

// Every watchdog construction calls it. This platform has no live migration
// whose pause would need the timeouts adjusted, so it does nothing.
void InitMigrationWatchdogAdjust();

namespace watchdog_internal {
// Replaces absl::Now() as the watchdogs' clock; null restores it. For tests.
void SetClockForTesting(absl::Time (*now)());
}  // namespace watchdog_internal

#endif  // THREAD_WATCHDOG_H_
