#include "thread/thread.h"

#include <errno.h>
#include <pthread.h>
#include <sched.h>
#include <string.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "absl/base/const_init.h"
#include "absl/base/internal/raw_logging.h"
#include "absl/base/internal/spinlock.h"
#include "absl/base/internal/thread_identity.h"
#include "absl/debugging/leak_check.h"
#include "absl/flags/flag.h"
#include "absl/log/check.h"
#include "absl/log/internal/stack_trace.h"
#include "absl/log/log.h"
#include "absl/strings/escaping.h"
#include "absl/synchronization/mutex.h"
#include "absl/time/clock.h"
#include "base/once.h"
#include "base/scheduling/domain.h"
#include "base/scheduling/downcalls.h"
#include "base/scheduling/scheduler.h"
#include "base/stack_dump.h"
#include "thread/live_thread.h"
#include "thread/thread_stacks.h"
#include "util/functional/with_context.h"

ABSL_FLAG(int32_t, default_thread_stack_size, 0,
          "Default stack size of new threads in bytes; 0 means 1,998,848");
ABSL_FLAG(int32_t, default_thread_stack_guard, 0,
          "Default stack guard size of new threads in bytes; 0 means 1 MiB");
ABSL_FLAG(int32_t, exit_timeout_seconds,
          getenv("DROVEL_TASK_HANDLE") != nullptr ? 180 : 30,
          "Seconds a hanging exit() may take before the exit-timeout watcher "
          "aborts the process");

namespace {

constexpr int64_t kDefaultStackSize = 1998848;
constexpr size_t kMinStackSize = 16384;
constexpr size_t kDefaultGuardSize = 1 << 20;
// Linux names threads with at most 15 characters.
constexpr size_t kMaxOsThreadName = 15;

size_t RoundUpToPage(size_t bytes) {
  const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
  return (bytes + page - 1) / page * page;
}

// Handlers run by threads dying inside Run().
ABSL_CONST_INIT absl::base_internal::SpinLock exit_handler_list_lock(
    absl::kConstInit, absl::base_internal::SCHEDULE_KERNEL_ONLY);
std::vector<std::function<void()>>* g_exit_handlers
    ABSL_GUARDED_BY(exit_handler_list_lock) = nullptr;

// Work of the first Thread::Start() of the process.
ABSL_CONST_INIT std::atomic<uint32_t> stackinit_once{0};
ABSL_CONST_INIT absl::Mutex first_start_hooks_mu(absl::kConstInit);
std::vector<void (*)()>* first_start_hooks
    ABSL_GUARDED_BY(first_start_hooks_mu) = nullptr;
bool first_start_done ABSL_GUARDED_BY(first_start_hooks_mu) = false;

void InitOnFirstStart() {
  Thread_InitStacks();
  std::vector<void (*)()> hooks;
  {
    absl::MutexLock lock(&first_start_hooks_mu);
    first_start_done = true;
    if (first_start_hooks != nullptr) hooks = *first_start_hooks;
  }
  for (void (*hook)() : hooks) hook();
}

// Runs the callable with the context of the thread that started it, then
// frees the thread object.
class DetachedThread : public Thread {
 public:
  DetachedThread(const thread::Options& options, absl::string_view name_prefix,
                 absl::AnyInvocable<void() &&> fn)
      : Thread(options, name_prefix),
        fn_(util::functional::WithCurrentContext(std::move(fn))) {}

 protected:
  void Run() override {
    std::move(fn_)();
    delete this;
  }

 private:
  util::functional::internal::WithContextFunctorImpl<
      absl::AnyInvocable<void() &&>>
      fn_;
};

// Brackets a wait outside the control of the calling thread's scheduling
// domain, and counts it as blocked for the synchronisation library. Nested
// with the sleep hook's regions: only the outermost reaches the domain.
class BlockingRegion {
 public:
  BlockingRegion() {
    absl::base_internal::ThreadIdentity* identity =
        absl::base_internal::CurrentThreadIdentityIfPresent();
    blocked_count_ = identity == nullptr ? nullptr : identity->blocked_count_ptr;
    if (blocked_count_ != nullptr) {
      blocked_count_->fetch_add(1, std::memory_order_relaxed);
    }
  }
  ~BlockingRegion() {
    if (blocked_count_ != nullptr) {
      blocked_count_->fetch_sub(1, std::memory_order_relaxed);
    }
  }

 private:
  std::atomic<int>* blocked_count_;
  // Built before the constructor's body and destroyed after the
  // destructor's: the domain hears of the wait first and of its end last.
  base::scheduling::PotentiallyBlockingRegion region_;
};

}  // namespace

namespace thread {

Options::Options()
    : stack_size_(absl::GetFlag(FLAGS_default_thread_stack_size)),
      guard_size_(absl::GetFlag(FLAGS_default_thread_stack_guard)) {}

bool IsValidThreadNamePrefix(absl::string_view name_prefix) {
  for (size_t i = 0; i < name_prefix.size(); ++i) {
    const char c = name_prefix[i];
    const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    const bool digit = c >= '0' && c <= '9';
    if (!letter && c != '-' && c != '_' && !(digit && i > 0)) return false;
  }
  return true;
}

namespace internal {

size_t StackSizeFor(const Options& options) {
  // The allocator offers no stack-size multiplier here.
  const size_t required = static_cast<size_t>(
      options.stack_size() != 0 ? options.stack_size() : kDefaultStackSize);
  return RoundUpToPage(std::max(required, kMinStackSize));
}

size_t GuardSizeFor(const Options& options) {
  return options.guard_size() != 0
             ? RoundUpToPage(static_cast<size_t>(options.guard_size()))
             : kDefaultGuardSize;
}

void AddFirstThreadStartHook(void (*hook)()) {
  absl::MutexLock lock(&first_start_hooks_mu);
  CHECK(!first_start_done)
      << "First-start hooks must be added before any thread starts";
  if (first_start_hooks == nullptr) {
    first_start_hooks = new std::vector<void (*)()>;
  }
  first_start_hooks->push_back(hook);
}

}  // namespace internal
}  // namespace thread

Thread::Thread() : Thread(thread::Options(), "") {}

Thread::Thread(const thread::Options& options, absl::string_view name_prefix)
    : name_prefix_(name_prefix), options_(options) {
  if (!thread::IsValidThreadNamePrefix(name_prefix)) {
    ABSL_RAW_LOG(ERROR,
                 "Thread name prefix \"%s\" contains a disallowed character: "
                 "names may contain only A-Z, a-z, 0-9, - and _ and may not "
                 "start with a digit.",
                 absl::CEscape(name_prefix).c_str());
  }
  CHECK_EQ(0, thread::internal::OsSemaphoreInit(&tid_set_sem_))
      << strerror(errno);
}

Thread::~Thread() {
  if (needs_join_) {
    ABSL_RAW_LOG(ERROR,
                 "Joinable thread was not joined.  This will likely leak "
                 "resources associated with the thread.");
  }
  thread::internal::OsSemaphoreDestroy(&tid_set_sem_);
}

void Thread::SetJoinable(bool joinable) {
  if (created_) {
    ABSL_RAW_LOG(FATAL, "Check %s failed: %s", "!created_",
                 "Only call SetJoinable() *before* Start!");
  }
  options_.set_joinable(joinable);
}

void Thread::SetNamePrefix(absl::string_view name_prefix) {
  CHECK(!created_) << "Only call SetNamePrefix() *before* Start!";
  CHECK(thread::IsValidThreadNamePrefix(name_prefix))
      << "Thread name prefix \"" << absl::CEscape(name_prefix)
      << "\" contains a disallowed character.";
  name_prefix_ = std::string(name_prefix);
}

void Thread::SetStackSize(size_t bytes) {
  options_.set_stack_size(static_cast<int64_t>(bytes));
}

void Thread::SetFIFOScheduling() {
  options_.set_scheduling_policy(thread::Options::kFifoScheduling);
}

void Thread::set_nice_priority_level(int level) {
  options_.set_nice_level(level);
}

void Thread::SetInitialCpuSubContainer(thread::CpuSubContainer* subcontainer) {
  subcontainer_ = subcontainer;
}

void Thread::Start() {
  CHECK(!created_)
      << "Thread is not restartable! Do not call Start() more than once.";
  created_ = true;
  needs_join_ = options_.joinable();
  if (stackinit_once.load(std::memory_order_acquire) != kQuillonOnceDone) {
    QuillonOnceInternalInitSchedCoopAndKernel(&stackinit_once,
                                              &InitOnFirstStart);
  }

  pthread_attr_t attr;
  CHECK(pthread_attr_init(&attr) == 0);
  pthread_attr_setscope(&attr, PTHREAD_SCOPE_SYSTEM);
  const int detach = options_.joinable() ? PTHREAD_CREATE_JOINABLE
                                         : PTHREAD_CREATE_DETACHED;
  CHECK(pthread_attr_setdetachstate(&attr, detach) == 0);

  const size_t required_stack = static_cast<size_t>(
      options_.stack_size() != 0 ? options_.stack_size() : kDefaultStackSize);
  if (VLOG_IS_ON(2)) {
    LOG(INFO) << "Thread stack size: " << static_cast<long>(required_stack);
  }
  int err =
      pthread_attr_setstacksize(&attr, thread::internal::StackSizeFor(options_));
  if (err != 0) {
    ABSL_RAW_LOG(FATAL,
                 "pthread_attr_setstacksize: (%s) required_stack = %zu, "
                 "PTHREAD_STACK_MIN= %zu",
                 strerror(err), required_stack, kMinStackSize);
  }
  err = pthread_attr_setguardsize(&attr,
                                  thread::internal::GuardSizeFor(options_));
  if (err != 0) {
    ABSL_RAW_LOG(FATAL, "pthread_attr_setguardsize: (%s)", strerror(err));
  }

  if (options_.scheduling_policy() == thread::Options::kFifoScheduling) {
    CHECK(subcontainer_ == nullptr);
    sched_param param;
    pthread_attr_getschedparam(&attr, &param);
    // Linux ignores the attributes' policy unless told not to inherit the
    // creator's.
    pthread_attr_setinheritsched(&attr, PTHREAD_EXPLICIT_SCHED);
    pthread_attr_setschedpolicy(&attr, SCHED_FIFO);
    param.sched_priority = options_.priority() < 0
                               ? sched_get_priority_max(SCHED_FIFO) - 1
                               : options_.priority();
    pthread_attr_setschedparam(&attr, &param);
  }

  creator_stack_depth_ = absl::log_internal::CaptureStackTrace(
      creator_stack_, kMaxCreatorStackDepth, 0);
  // From here on the new thread may free a self-deleting Thread object.
  CreatePthread(&attr);
  if (pthread_attr_destroy(&attr) != 0) {
    ABSL_RAW_LOG(FATAL, "Check %s failed: %s",
                 "pthread_attr_destroy(&attr) == 0",
                 "pthread_attr_destroy failed");
  }
}

void Thread::CreatePthread(pthread_attr_t* attr) {
  int result = pthread_create(&pthread_id_, attr, &Thread::ThreadBody, this);
  if (result == EPERM &&
      options_.scheduling_policy() == thread::Options::kFifoScheduling) {
    if (geteuid() != 0) {
      LOG(INFO) << "###### Warning: not running as root -- can't use "
                   "high-priority threads";
      sched_param param;
      param.sched_priority = 0;
      pthread_attr_setschedpolicy(attr, SCHED_OTHER);
      pthread_attr_setschedparam(attr, &param);
      result = pthread_create(&pthread_id_, attr, &Thread::ThreadBody, this);
    } else {
      ABSL_RAW_LOG(FATAL, "pthread_create: %s", strerror(EPERM));
    }
  }
  if (result == EAGAIN) {
    for (int i = 0; i < 20; ++i) {
      result = pthread_create(&pthread_id_, attr, &Thread::ThreadBody, this);
      if (result != EAGAIN) break;
      LOG(INFO) << "pthread_create returned EAGAIN, trying again.";
      absl::SleepFor(absl::Milliseconds(100) + absl::Seconds(i));
    }
    if (result == EAGAIN) {
      ABSL_RAW_LOG(
          FATAL,
          "pthread_create failed due to being unable to allocate resources "
          "(e.g. memory, tid) to construct the thread. This generally "
          "indicates that you are trying to create too many threads; either "
          "by implementation error (leaking threads, unbounded thread "
          "creation) or specification error (memory or address space "
          "limits).");
    }
  }
  if (result != 0) {
    ABSL_RAW_LOG(FATAL, "pthread_create: %s", strerror(result));
  }
  thread::internal::OsSemaphorePost(&tid_set_sem_);
}

void* Thread::ThreadBody(void* arg) {
  Thread* self = static_cast<Thread*>(arg);
  pthread_cleanup_push(&Thread::ThreadExitHandler, nullptr);
  auto* record = new LiveThread(self->name_prefix_);
  record->SetCreatorStack(self->creator_stack_, self->creator_stack_depth_);
  thread::internal::OsSemaphoreWait(&self->tid_set_sem_);
  const std::string os_name(record->name_,
                            std::min(strlen(record->name_), kMaxOsThreadName));
  pthread_setname_np(pthread_self(), os_name.c_str());
  record->MakeLive();
  const int nice_level = self->options_.nice_level();
  if (nice_level != 0) {
    errno = 0;
    if (nice(nice_level) == -1 && errno != 0) {
      LOG(ERROR) << "Error : " << strerror(errno) << "\n"
                 << "Could not change the nice priority level by "
                 << nice_level;
    } else {
      LOG(INFO) << "Changed the nice priority level by " << nice_level;
    }
  }
  self->Run();  // may delete `self`
  pthread_cleanup_pop(0);
  return nullptr;
}

void Thread::Join() {
  CHECK(options_.joinable());
  CHECK(created_) << "Thread was not started before attempting to join";
  int result;
  {
    BlockingRegion region;
    result = pthread_join(pthread_id_, nullptr);
  }
  CHECK_EQ(0, result) << ": Error code returned was " << result << ". "
                      << (result == EDEADLK
                              ? "(Maybe thread tries to join itself?) "
                              : "")
                      << "See the pthread_join man page for error codes.";
  needs_join_ = false;
}

void Thread::RegisterExitHandler(std::function<void()> handler) {
  absl::base_internal::SpinLockHolder lock(&exit_handler_list_lock);
  if (g_exit_handlers == nullptr) {
    g_exit_handlers = new std::vector<std::function<void()>>;
  }
  g_exit_handlers->push_back(std::move(handler));
}

void Thread::ThreadExitHandler(void* unused) {
  base::DumpStackTrace(1, base::DebugWriteToStderr, nullptr);
  base::DumpAddressMap(base::DebugWriteToStderr, nullptr);
  DumpGilHolder(base::DebugWriteToStderr, nullptr);
  {
    std::ostringstream stack;
    base::DumpStackTrace(1, base::DebugWriteToStream, &stack);
    LOG(ERROR) << stack.str();
  }
  {
    std::ostringstream map;
    base::DumpAddressMap(base::DebugWriteToStream, &map);
    LOG(ERROR) << map.str();
  }
  {
    std::ostringstream holder;
    DumpGilHolder(base::DebugWriteToStream, &holder);
    LOG(ERROR) << holder.str();
  }
  absl::base_internal::SpinLockHolder lock(&exit_handler_list_lock);
  if (g_exit_handlers == nullptr) return;
  for (const std::function<void()>& handler : *g_exit_handlers) handler();
}

ClosureThread::ClosureThread(const thread::Options& options,
                             absl::string_view name_prefix,
                             absl::AnyInvocable<void() &&> fn)
    : Thread(options, name_prefix), fn_(std::move(fn)) {}

void ClosureThread::Run() { std::move(fn_)(); }

void StartDetachedThread(absl::string_view name_prefix,
                         absl::AnyInvocable<void() &&> fn) {
  StartDetachedThread(thread::Options(), name_prefix, std::move(fn));
}

void StartDetachedThread(const thread::Options& options,
                         absl::string_view name_prefix,
                         absl::AnyInvocable<void() &&> fn) {
  // Nobody joins a thread that frees itself.
  thread::Options detached = options;
  detached.set_joinable(false);
  auto* t = absl::IgnoreLeak(
      new DetachedThread(detached, name_prefix, std::move(fn)));
  t->Start();
}
