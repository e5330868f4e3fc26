// Stacks of the live threads (see thread.h), written as text: one entry per
// thread with its handle, name, fiber name, status text, frames and the
// stack of the thread that created it.
//
// Another thread's stack is taken inside that thread: a signal makes it run
// a capture function on its own stack (RunInThread); the caller's own stack
// is taken directly. This program installs no such signal handler, so dumps
// show the caller's stack in full and every other thread as an entry without
// frames ("could not fetch stack trace").
#ifndef THREAD_THREAD_STACKS_H_
#define THREAD_THREAD_STACKS_H_

#include <semaphore.h>
#include <signal.h>
#include <stddef.h>
#include <stdint.h>
#include <ucontext.h>

#include "absl/base/internal/spinlock.h"
#include "absl/strings/string_view.h"
#include "absl/synchronization/mutex.h"
#include "absl/time/time.h"
#include "base/context.h"
#include "thread/thread.h"

// The leading part of a signal context, up to and including the machine
// context.
inline constexpr size_t kStackTraceContextBytes = offsetof(ucontext_t,
                                                           uc_sigmask);

// One captured stack.
struct StackTrace {
  static constexpr int kMaxFrames = 32;

  void* frames[kMaxFrames];
  int32_t depth;
  alignas(ucontext_t) char context[kStackTraceContextBytes];
  char status[1000];
  char fiber_name[64];
  stats_census::weak::RootInfo request_info;
};

// Captures the calling thread's stack as seen from `context` (null for the
// current position), dropping `skip` + 1 frames, with its status and fiber
// name.
void FillStackTrace(StackTrace* trace, const ucontext_t* context, int skip);
// The thread's request-tracing root, zero without a tracing library.
void FillCurrentRequestInfo(StackTrace* trace);
int StackTrace_GetPCs(const StackTrace* trace, int max, const void** out);
// The stored leading part of the context; only its first fields are valid.
const ucontext_t* StackTrace_GetUContext(const StackTrace* trace);
uint64_t StackTrace_GetCensusRootId(const StackTrace* trace);
absl::Time StackTrace_GetRequestStartTime(const StackTrace* trace);

// What a dump hands out per thread besides printing it.
struct ThreadStackInfo {
  const LiveThread* thread;
  const char* fiber_name;       // null when not fetched
  const char* status;           // null when not fetched
  const StackTrace* trace;      // null when not fetched
  const StackTrace* creator;    // null without a creator stack
};

struct Thread_ProcessStackTracesArg {
  // Per selected thread; `trace` is null when fetching it failed.
  void (*print_fn)(void* arg, const LiveThread* thread,
                   const StackTrace* trace) = nullptr;
  void* print_arg = nullptr;
  // Per selected thread, after print_fn.
  void (*info_fn)(void* arg, const ThreadStackInfo* info) = nullptr;
  void* info_arg = nullptr;
  // Selects threads; null selects all.
  bool (*filter_fn)(void* arg, const LiveThread* thread) = nullptr;
  void* filter_arg = nullptr;
  // How long another thread gets to capture its stack.
  int32_t timeout_ms = 10;
  // Never wait for a lock (for signal handlers).
  bool signal_safe = false;
};

// Sink of dump text.
class ThreadStackWriter {
 public:
  virtual ~ThreadStackWriter() = default;
  virtual void Write(const char* text, int length) = 0;
};

class StderrThreadStackWriter : public ThreadStackWriter {
 public:
  void Write(const char* text, int length) override;
};
// One log message per Write.
class LogErrorThreadStackWriter : public ThreadStackWriter {
 public:
  void Write(const char* text, int length) override;
};
class LogWarningThreadStackWriter : public ThreadStackWriter {
 public:
  void Write(const char* text, int length) override;
};

// The writer callback of base/stack_dump.h over a ThreadStackWriter.
void ThreadDebugWriter(const char* text, void* writer);

// Runs functions inside other threads, through a signal.
class RunInThread {
 public:
  using Function = void (*)(void* arg, ucontext_t* context,
                            const LiveThread* self);

  static RunInThread* Instance();

  // Runs fn(arg, context, target) inside `target`, waiting up to
  // `timeout_ms` for it; false when it did not run. Run waits for other
  // requests; TryRun gives up at once when one is in progress.
  bool Run(const LiveThread* target, Function fn, void* arg, int timeout_ms);
  bool TryRun(const LiveThread* target, Function fn, void* arg,
              int timeout_ms);

  // Whether the signal's handler is installed; never in this program.
  bool installed() const { return installed_; }

 private:
  RunInThread();
  static void InitInstance();
  static void SignalHandler(int signal, siginfo_t* info, void* context);
  bool RunLocked(const LiveThread* target, Function fn, void* arg,
                 int timeout_ms) ABSL_EXCLUSIVE_LOCKS_REQUIRED(run_mu_);
  void Notify(const LiveThread* target, int timeout_ms);

  sem_t sem_;
  absl::Mutex run_mu_;
  absl::base_internal::SpinLock lock_;
  Function fn_ ABSL_GUARDED_BY(lock_) = nullptr;
  void* arg_ ABSL_GUARDED_BY(lock_) = nullptr;
  const LiveThread* target_ ABSL_GUARDED_BY(lock_) = nullptr;
  bool done_ ABSL_GUARDED_BY(lock_) = false;
  bool installed_ = false;
};

// Runs `fn` inside every live thread that `filter` selects (null selects
// all); returns the number of selected threads in which it did not run (0
// for a null `fn`).
int Thread_ForEach(bool (*filter)(void* arg, const LiveThread* thread),
                   void* filter_arg, RunInThread::Function fn, void* fn_arg,
                   int timeout_ms);

// Walks the selected threads as `arg` says; returns the number of threads
// whose stack was not fetched, or -1 when a signal-safe walk could not take
// the registry lock.
int Thread_ProcessStackTraces(const Thread_ProcessStackTracesArg* arg);

// Dumps of every live thread: to standard error; to a writer; the same
// without waiting for locks (for signal handlers); and, for a signal
// handler's context, to the log at WARNING.
void Thread_DumpStacks();
void Thread_ExtractStacks(ThreadStackWriter* writer);
void Thread_SignalSafe_DumpStacks();
void Thread_SignalSafe_DumpStacksTo(ThreadStackWriter* writer);
void ThreadStackDumper(void* context);

// Set to ThreadStackDumper once the dump signal's handler is installed.
extern void (*thread_stack_dumper)(void* context);

// Sets up RunInThread; the first Thread::Start() runs it.
void Thread_InitStacks();
void Thread_InitStacksIfNecessary();

// The thread holding an embedded interpreter's global lock, printed by every
// dump. No interpreter is linked into this program.
class PythonGilHolderLookup {
 public:
  // `lookup` answers the holder's thread id, -1 when none.
  static void Register(int64_t (*lookup)());
};
// Writes "--- Python GIL held by thread <id> ---" when a lookup is
// registered and names a holder; otherwise nothing.
void DumpGilHolder(void (*writer)(const char* text, void* arg), void* arg);
bool PythonLauncherLinkage();

namespace thread {
namespace python {
// The stack size for a thread that may call into an embedded interpreter:
// unchanged, as none is linked.
size_t MaybeAdjustStackSize(size_t stack_size, absl::string_view thread_kind);
}  // namespace python
}  // namespace thread

#endif  // THREAD_THREAD_STACKS_H_
