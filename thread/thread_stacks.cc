#include "thread/thread_stacks.h"

#include <errno.h>
#include <pthread.h>
#include <signal.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <memory>

#include "absl/base/call_once.h"
#include "absl/base/const_init.h"
#include "absl/debugging/internal/examine_stack.h"
#include "absl/base/attributes.h"
#include "absl/base/optimization.h"
#include "absl/log/internal/stack_trace.h"
#include "absl/flags/flag.h"
#include "absl/log/check.h"
#include "absl/log/log.h"
#include "base/once.h"
#include "base/raw_printer.h"
#include "base/stack_dump.h"
#include "thread/live_thread.h"

namespace {

constexpr int kPrintBufferSize = 2048;
constexpr int kDumpTimeoutMs = 10;
constexpr int kMaxFrameLine = 79;

// The signal that makes a thread run a RunInThread request.
int StackDumpSignal() { return SIGRTMIN + 3; }

// Shared by the signal-safe dumps, which must not allocate.
char shared_print_buf[kPrintBufferSize];
ABSL_CONST_INIT absl::Mutex shared_print_mu(absl::kConstInit);

ABSL_CONST_INIT absl::Mutex python_gil_holder_thread_id_lock(
    absl::kConstInit);
int64_t (*python_gil_holder_thread_id)()
    ABSL_GUARDED_BY(python_gil_holder_thread_id_lock) = nullptr;

RunInThread* instance_ = nullptr;
absl::once_flag instance_init_once_;

// Capture run inside the target thread.
void GatherStackTrace(void* arg, ucontext_t* context, const LiveThread*) {
  auto* trace = static_cast<StackTrace*>(arg);
  FillStackTrace(trace, context, 3);
  FillCurrentRequestInfo(trace);
}

void CopyText(char* out, size_t size, const char* text, size_t length) {
  const size_t n = std::min(length, size - 1);
  if (n > 0) memcpy(out, text, n);
  out[n] = '\0';
}

// What PrintStackTrace writes with.
struct PrintContext {
  ThreadStackWriter* writer;
  bool raw;
  char* buffer;
};

void PrintStackTrace(void* arg, const LiveThread* thread,
                     const StackTrace* trace) {
  const auto* context = static_cast<const PrintContext*>(arg);
  ThreadStackWriter* writer = context->writer;
  base::RawPrinter printer(context->buffer, kPrintBufferSize);
  printer.Printf("--- Thread %lx (name: %s) stack: ---\n",
                 static_cast<unsigned long>(LiveThread_Pthread_TID(thread)),
                 LiveThread_Name(thread));
  if (trace != nullptr && trace->fiber_name[0] != '\0') {
    printer.Printf("fiber_name: %s\n", trace->fiber_name);
  }
  const char* status =
      trace != nullptr ? trace->status : "could not fetch stack trace";
  if (status[0] != '\0') printer.Printf("status: %s\n", status);

  const void* creator[Thread::kMaxCreatorStackDepth];
  const int creator_depth =
      LiveThread_CreatorStack(thread, Thread::kMaxCreatorStackDepth, creator);
  if (context->raw) {
    if (trace != nullptr && trace->depth >= 1) {
      printer.Printf("     ");
      int line = 5;
      for (int i = 0; i < trace->depth; ++i) {
        char frame[50];
        const int n = snprintf(frame, sizeof(frame), " %p", trace->frames[i]);
        if (line + n > kMaxFrameLine) {
          printer.Printf("\n     ");
          line = 5;
        }
        printer.Printf("%s", frame);
        line += n;
      }
      printer.Printf("\n");
    }
    if (creator_depth > 0) {
      printer.Printf("      creator:");
      for (int i = 0; i < creator_depth; ++i) printer.Printf(" %p", creator[i]);
      printer.Printf("\n");
    }
    writer->Write(printer.text(), printer.length());
    return;
  }
  writer->Write(printer.text(), printer.length());
  if (trace != nullptr) {
    base::DumpPCAndStackTrace(nullptr, trace->frames, trace->depth,
                              &ThreadDebugWriter, writer);
  }
  if (creator_depth > 0) {
    base::RawPrinter creator_printer(context->buffer, kPrintBufferSize);
    creator_printer.Printf("creator:");
    for (int i = 0; i < creator_depth; ++i) {
      creator_printer.Printf(" %p", creator[i]);
    }
    creator_printer.Printf("\n");
    writer->Write(creator_printer.text(), creator_printer.length());
  }
}

int ProcessStackTraces(const Thread_ProcessStackTracesArg* arg,
                       const ucontext_t* context);

// Runs a dump; `buffer` is the 2048-byte print buffer, `shared` whether it
// is the shared one (released right after the walk).
void DumpStacks(ThreadStackWriter* writer, char* buffer, bool raw,
                bool signal_safe, void* signal_context, bool shared,
                base::DebugWriter* trailer_writer, void* trailer_arg,
                bool address_map) {
  PrintContext print{writer, raw, buffer};
  Thread_ProcessStackTracesArg arg;
  arg.print_fn = &PrintStackTrace;
  arg.print_arg = &print;
  arg.timeout_ms = kDumpTimeoutMs;
  arg.signal_safe = signal_safe;
  const int failures = ProcessStackTraces(
      &arg, static_cast<const ucontext_t*>(signal_context));
  if (shared) shared_print_mu.Unlock();
  if (failures < 0) return;  // the registry lock was busy
  if (failures > 0) {
    char line[100];
    base::RawPrinter printer(line, sizeof(line));
    printer.Printf("---- no stack trace for %d threads ----\n", failures);
    writer->Write(line, printer.length());
  }
  if (address_map) base::DumpAddressMap(trailer_writer, trailer_arg);
  DumpGilHolder(trailer_writer, trailer_arg);
}

}  // namespace

void (*thread_stack_dumper)(void* context) = nullptr;

ABSL_ATTRIBUTE_NOINLINE void FillStackTrace(StackTrace* trace,
                                            const ucontext_t* context,
                                            int skip) {
  static const ucontext_t kZeroContext = {};
  const ucontext_t* uc = context != nullptr ? context : &kZeroContext;
  memcpy(trace->context, uc, kStackTraceContextBytes);
  void* pc = context != nullptr ? absl::debugging_internal::GetProgramCounter(
                                      const_cast<ucontext_t*>(context))
                                : nullptr;
  // The unwind tables are walked (through a signal frame too): Abseil's
  // frame-pointer walk finds no frames in code built without them.
  if (pc != nullptr) {
    trace->frames[0] = pc;
    trace->depth = 1 + absl::log_internal::CaptureStackTrace(
                           trace->frames + 1, StackTrace::kMaxFrames - 1,
                           skip + 1);
  } else {
    trace->depth = absl::log_internal::CaptureStackTrace(
        trace->frames, StackTrace::kMaxFrames, skip + 1);
  }
  ABSL_BLOCK_TAIL_CALL_OPTIMIZATION();
  trace->status[0] = '\0';
  if (const char* status = base::CurrentThreadStatus()) {
    CopyText(trace->status, sizeof(trace->status), status, strlen(status));
  }
  const absl::string_view fiber = thread::InternalGetCurrentFiberName();
  CopyText(trace->fiber_name, sizeof(trace->fiber_name), fiber.data(),
           fiber.size());
}

void FillCurrentRequestInfo(StackTrace* trace) {
  if (!stats_census::weak::GetRootInfoSignalSafe(&trace->request_info)) {
    trace->request_info = {};
  }
}

int StackTrace_GetPCs(const StackTrace* trace, int max, const void** out) {
  const int n = std::min(trace->depth, max);
  for (int i = 0; i < n; ++i) out[i] = trace->frames[i];
  return std::max(n, 0);
}

const ucontext_t* StackTrace_GetUContext(const StackTrace* trace) {
  return reinterpret_cast<const ucontext_t*>(trace->context);
}

uint64_t StackTrace_GetCensusRootId(const StackTrace* trace) {
  return trace->request_info.root_id;
}

absl::Time StackTrace_GetRequestStartTime(const StackTrace* trace) {
  return absl::FromUnixNanos(trace->request_info.start_time_unix_nanos);
}

void StderrThreadStackWriter::Write(const char* text, int length) {
  ssize_t ignored = write(STDERR_FILENO, text, length);
  (void)ignored;
}

void LogErrorThreadStackWriter::Write(const char* text, int length) {
  LOG(ERROR) << absl::string_view(text, length);
}

void LogWarningThreadStackWriter::Write(const char* text, int length) {
  LOG(WARNING) << absl::string_view(text, length);
}

void ThreadDebugWriter(const char* text, void* writer) {
  static_cast<ThreadStackWriter*>(writer)->Write(
      text, static_cast<int>(strlen(text)));
}

RunInThread::RunInThread() {
  CHECK(0 == thread::internal::OsSemaphoreInit(&sem_));
  if (!ShouldInstallDefaultSignalHandler("stackdump", StackDumpSignal())) {
    return;
  }
  struct sigaction action = {};
  action.sa_sigaction = &RunInThread::SignalHandler;
  action.sa_flags = SA_SIGINFO | SA_RESTART;
  if (UseAlternateStackForSignal(StackDumpSignal())) {
    action.sa_flags |= SA_ONSTACK;
  }
  sigfillset(&action.sa_mask);
  for (int s : {SIGILL, SIGTRAP, SIGABRT, SIGFPE, SIGBUS, SIGSEGV, SIGTERM,
                SIGPROF}) {
    sigdelset(&action.sa_mask, s);
  }
  installed_ = sigaction(StackDumpSignal(), &action, nullptr) == 0;
}

void RunInThread::InitInstance() { instance_ = new RunInThread; }

RunInThread* RunInThread::Instance() {
  absl::call_once(instance_init_once_, &RunInThread::InitInstance);
  return instance_;
}

bool RunInThread::Run(const LiveThread* target, Function fn, void* arg,
                      int timeout_ms) {
  absl::MutexLock lock(&run_mu_);
  return RunLocked(target, fn, arg, timeout_ms);
}

bool RunInThread::TryRun(const LiveThread* target, Function fn, void* arg,
                         int timeout_ms) {
  if (!run_mu_.TryLock()) return false;
  const bool done = RunLocked(target, fn, arg, timeout_ms);
  run_mu_.Unlock();
  return done;
}

bool RunInThread::RunLocked(const LiveThread* target, Function fn, void* arg,
                            int timeout_ms) {
  if (!installed_) return false;
  {
    absl::base_internal::SpinLockHolder hold(&lock_);
    fn_ = fn;
    arg_ = arg;
    target_ = target;
    done_ = false;
  }
  Notify(target, timeout_ms);
  absl::base_internal::SpinLockHolder hold(&lock_);
  const bool done = done_;
  fn_ = nullptr;  // a late signal runs nothing
  return done;
}

void RunInThread::Notify(const LiveThread* target, int timeout_ms) {
  const pthread_t pthread = LiveThread_Pthread_TID(target);
  if (pthread_kill(pthread, StackDumpSignal()) != 0) return;
  while (pthread_kill(pthread, 0) == 0) {
    {
      absl::base_internal::SpinLockHolder hold(&lock_);
      if (done_) return;
    }
    if (thread::internal::OsSemaphoreTimedWait(&sem_, timeout_ms) != 0 &&
        errno == ETIMEDOUT) {
      return;
    }
  }
}

void RunInThread::SignalHandler(int signal, siginfo_t* info, void* context) {
  const int saved_errno = errno;
  const LiveThread* self = Thread_GetMyLiveThread();
  if (self != nullptr) {
    RunInThread* run = instance_;
    {
      absl::base_internal::SpinLockHolder hold(&run->lock_);
      if (run->fn_ != nullptr && run->target_ == self) {
        run->fn_(run->arg_, static_cast<ucontext_t*>(context), self);
        run->done_ = true;
      }
    }
    thread::internal::OsSemaphorePost(&run->sem_);
  }
  errno = saved_errno;
}

int Thread_ForEach(bool (*filter)(void* arg, const LiveThread* thread),
                   void* filter_arg, RunInThread::Function fn, void* fn_arg,
                   int timeout_ms) {
  int failures = 0;
  RunInThread* run = RunInThread::Instance();
  LiveThreadList::Iterate([&](LiveThread* thread) {
    if (filter != nullptr && !filter(filter_arg, thread)) return;
    if (fn != nullptr && !run->Run(thread, fn, fn_arg, timeout_ms)) {
      ++failures;
    }
  });
  return failures;
}

namespace {

// Thread_ProcessStackTraces, taking the caller's own stack from `context`
// when given.
int ProcessStackTraces(const Thread_ProcessStackTracesArg* arg,
                       const ucontext_t* context) {
  int failures = 0;
  RunInThread* run = RunInThread::Instance();
  const LiveThread* self = Thread_GetMyLiveThread();
  auto process = [&](LiveThread* thread) {
    if (arg->filter_fn != nullptr && !arg->filter_fn(arg->filter_arg, thread)) {
      return;
    }
    if (arg->print_fn == nullptr && arg->info_fn == nullptr) return;
    StackTrace trace;
    bool fetched = true;
    if (thread == self) {
      FillStackTrace(&trace, context, 4);
      FillCurrentRequestInfo(&trace);
    } else {
      fetched = arg->signal_safe
                    ? run->TryRun(thread, &GatherStackTrace, &trace,
                                  arg->timeout_ms)
                    : run->Run(thread, &GatherStackTrace, &trace,
                               arg->timeout_ms);
      if (!fetched) ++failures;
    }
    if (arg->print_fn != nullptr) {
      arg->print_fn(arg->print_arg, thread, fetched ? &trace : nullptr);
    }
    if (arg->info_fn != nullptr) {
      StackTrace creator;
      creator.depth = LiveThread_CreatorStack(
          thread, StackTrace::kMaxFrames,
          const_cast<const void**>(creator.frames));
      ThreadStackInfo info = {thread, fetched ? trace.fiber_name : nullptr,
                              fetched ? trace.status : nullptr,
                              fetched ? &trace : nullptr,
                              creator.depth > 0 ? &creator : nullptr};
      arg->info_fn(arg->info_arg, &info);
    }
  };
  if (arg->signal_safe) {
    if (!LiveThreadList::IterateSignalSafe(process)) return -1;
  } else {
    LiveThreadList::Iterate(process);
  }
  return failures;
}

}  // namespace

int Thread_ProcessStackTraces(const Thread_ProcessStackTracesArg* arg) {
  return ProcessStackTraces(arg, nullptr);
}

void Thread_DumpStacks() {
  StderrThreadStackWriter writer;
  std::unique_ptr<char[]> buffer(new char[kPrintBufferSize]());
  DumpStacks(&writer, buffer.get(), /*raw=*/true, /*signal_safe=*/false,
             nullptr, /*shared=*/false, &base::DebugWriteToStderr, nullptr,
             true);
}

void Thread_ExtractStacks(ThreadStackWriter* writer) {
  std::unique_ptr<char[]> buffer(new char[kPrintBufferSize]());
  DumpStacks(writer, buffer.get(), /*raw=*/true, /*signal_safe=*/false,
             nullptr, /*shared=*/false, &ThreadDebugWriter, writer, true);
}

void Thread_SignalSafe_DumpStacksTo(ThreadStackWriter* writer) {
  if (!shared_print_mu.TryLock()) return;
  DumpStacks(writer, shared_print_buf, /*raw=*/true, /*signal_safe=*/true,
             nullptr, /*shared=*/true, &ThreadDebugWriter, writer, true);
}

void Thread_SignalSafe_DumpStacks() {
  StderrThreadStackWriter writer;
  Thread_SignalSafe_DumpStacksTo(&writer);
}

void ThreadStackDumper(void* context) {
  LogWarningThreadStackWriter writer;
  if (!shared_print_mu.TryLock()) return;
  DumpStacks(&writer, shared_print_buf,
             /*raw=*/!absl::GetFlag(FLAGS_symbolize_stacktrace),
             /*signal_safe=*/true, context, /*shared=*/true,
             &ThreadDebugWriter, &writer,
             !absl::GetFlag(FLAGS_skip_address_map));
}

void Thread_InitStacks() {
  if (RunInThread::Instance()->installed()) {
    thread_stack_dumper = &ThreadStackDumper;
  }
}

void Thread_InitStacksIfNecessary() {
  static std::atomic<uint32_t> once{0};
  if (once.load(std::memory_order_acquire) != kQuillonOnceDone) {
    QuillonOnceInternalInitSchedCoopAndKernel(&once, &Thread_InitStacks);
  }
}

void PythonGilHolderLookup::Register(int64_t (*lookup)()) {
  absl::MutexLock lock(&python_gil_holder_thread_id_lock);
  python_gil_holder_thread_id = lookup;
}

void DumpGilHolder(void (*writer)(const char* text, void* arg), void* arg) {
  absl::MutexLock lock(&python_gil_holder_thread_id_lock);
  if (python_gil_holder_thread_id == nullptr) return;
  const int64_t holder = python_gil_holder_thread_id();
  if (holder == -1) return;
  char line[64];
  base::RawPrinter printer(line, sizeof(line));
  printer.Printf("--- Python GIL held by thread %llx ---\n",
                 static_cast<unsigned long long>(holder));
  writer(line, arg);
}

bool PythonLauncherLinkage() { return false; }

namespace thread {
namespace python {

size_t MaybeAdjustStackSize(size_t stack_size, absl::string_view) {
  return stack_size;
}

}  // namespace python
}  // namespace thread
