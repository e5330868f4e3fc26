// Thread: the base library's own thread class. A subclass supplies Run();
// Start() creates a POSIX thread that registers itself in the process-wide
// registry of live threads (walked by stack dumps and watchdogs), names its
// operating-system thread after its name prefix and then calls Run().
//
//   class Worker : public Thread {
//    public:
//     Worker() : Thread(JoinableOptions(), "worker") {}
//     void Run() override { ... }
//   };
//   Worker w;
//   w.Start();
//   w.Join();
//
// ClosureThread runs one callable; StartDetachedThread starts a
// fire-and-forget thread that deletes itself.
#ifndef THREAD_THREAD_H_
#define THREAD_THREAD_H_

#include <pthread.h>
#include <semaphore.h>

#include <cstdint>
#include <functional>
#include <string>

#include "absl/flags/declare.h"
#include "absl/functional/any_invocable.h"
#include "absl/strings/string_view.h"
#include "thread/thread_options.h"

// Seconds a hanging exit() may take before the exit-timeout watcher aborts
// the process: 180 when DROVEL_TASK_HANDLE is set at start-up, else 30.
ABSL_DECLARE_FLAG(int32_t, exit_timeout_seconds);

namespace thread {
class CpuSubContainer;
}  // namespace thread

class Thread {
 public:
  static constexpr int kMaxCreatorStackDepth = 32;

  // Default options, empty name prefix.
  Thread();
  // An invalid prefix (see thread::IsValidThreadNamePrefix) is logged and
  // kept.
  Thread(const thread::Options& options, absl::string_view name_prefix);
  Thread(const Thread&) = delete;
  Thread& operator=(const Thread&) = delete;
  // Logs an error for a joinable thread that was started but not joined.
  // Does not touch the POSIX thread.
  virtual ~Thread();

  // Setters, for the creating thread before Start().
  void SetJoinable(bool joinable);  // fatal after Start()
  // Fatal after Start() and for an invalid prefix.
  void SetNamePrefix(absl::string_view name_prefix);
  void SetStackSize(size_t bytes);
  void SetFIFOScheduling();
  void set_nice_priority_level(int level);
  // Not owned; only stored here.
  void SetInitialCpuSubContainer(thread::CpuSubContainer* subcontainer);

  // Starts the thread; fatal when called twice.
  void Start();
  // Waits until Run() has returned; fatal unless joinable and started.
  void Join();

  // Adds a handler run by every thread that dies inside Run() (through
  // pthread_exit or cancellation). Handlers are never removed and must not
  // register handlers.
  static void RegisterExitHandler(std::function<void()> handler);

 protected:
  // The thread body, run on the new thread.
  virtual void Run() = 0;

 private:
  static void* ThreadBody(void* arg);
  static void ThreadExitHandler(void* unused);
  void CreatePthread(pthread_attr_t* attr);

  pthread_t pthread_id_{};
  sem_t tid_set_sem_;
  bool created_ = false;
  bool needs_join_ = false;
  int32_t creator_stack_depth_ = 0;
  std::string name_prefix_;
  thread::Options options_;
  thread::CpuSubContainer* subcontainer_ = nullptr;
  void* creator_stack_[kMaxCreatorStackDepth];
};

// A thread running one callable, once.
class ClosureThread : public Thread {
 public:
  ClosureThread(const thread::Options& options, absl::string_view name_prefix,
                absl::AnyInvocable<void() &&> fn);

 protected:
  void Run() override;

 private:
  absl::AnyInvocable<void() &&> fn_;
};

// Starts a detached thread that runs `fn` in the caller's execution context
// and then frees itself.
void StartDetachedThread(absl::string_view name_prefix,
                         absl::AnyInvocable<void() &&> fn);
void StartDetachedThread(const thread::Options& options,
                         absl::string_view name_prefix,
                         absl::AnyInvocable<void() &&> fn);

// The live-thread registry: one record per thread started through Thread,
// for the thread that loaded the program ("main") and for helper threads
// that register themselves. Records are read through the accessors below.
class LiveThread;

// The calling thread's record, or null. Never allocates nor locks.
const LiveThread* Thread_GetMyLiveThread();
// Registers the calling thread under `name` unless it has a record.
void Thread_RegisterExternalThread(absl::string_view name);

int LiveThread_OS_TID(const LiveThread* thread);
pthread_t LiveThread_Pthread_TID(const LiveThread* thread);
// The prefix, "unnamed" when empty.
const char* LiveThread_NamePrefix(const LiveThread* thread);
// The prefix (or "unnamed"), "/" and the operating-system thread id.
const char* LiveThread_Name(const LiveThread* thread);
// Abseil's per-thread identity of the thread.
void* LiveThread_Identity(const LiveThread* thread);
// Copies up to `max` frames of the stack of the thread that started this
// one to `out`; returns the count.
int LiveThread_CreatorStack(const LiveThread* thread, int max,
                            const void** out);

namespace thread {

// True when every character is an ASCII letter, "-", "_", or a digit that is
// not the first character. The empty prefix is valid.
bool IsValidThreadNamePrefix(absl::string_view name_prefix);

// The fiber name of the calling thread. The caller keeps the text alive
// while it is current; an empty view clears it.
void InternalSetCurrentFiberName(absl::string_view name);
// Empty when none. Never allocates.
absl::string_view InternalGetCurrentFiberName();

// "undefined" for an unregistered thread; else the record's name, or
// "<fiber> (<name>)" while a fiber name is set.
std::string DebugName();

namespace internal {

// The stack and guard sizes a thread started with `options` gets, in bytes.
size_t StackSizeFor(const Options& options);
size_t GuardSizeFor(const Options& options);

// Adds a function that the first Thread::Start() of the process runs, once,
// right after setting up cross-thread stack dumps. The process watchers
// start from here. Registered by static initialisers: adding one after the
// first start is fatal. A hook must not start a Thread nor use TimedCall
// (the first start may come from inside either).
void AddFirstThreadStartHook(void (*hook)());

}  // namespace internal
}  // namespace thread

#endif  // THREAD_THREAD_H_
