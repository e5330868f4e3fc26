#include "thread/threadpool.h"

#include <algorithm>
#include <atomic>
#include <utility>

#include "absl/base/const_init.h"
#include "absl/base/internal/sysinfo.h"
#include "absl/flags/flag.h"
#include "absl/log/check.h"
#include "absl/log/log.h"
#include "absl/synchronization/mutex.h"
#include "base/once.h"
#include "thread/add_after_helper.h"
#include "thread/cpu_subcontainer.h"
#include "thread/thread_stacks.h"
#include "thread/timedcall.h"
#include "thread/watchdog.h"
#include "util/functional/to_callback.h"

ABSL_FLAG(std::string, default_executor, "threadpool", "");
ABSL_FLAG(int32_t, default_executor_threads, 0, "");

namespace {

constexpr int64_t kDefaultPoolStackSize = 1998848;

void LogNotImplemented(const char* what) {
  LOG(ERROR) << "this implementation of AbstractThreadPool does not " << what;
}

// Runs the pool's watchdog callback (owned by the pool).
void RunCallback(Callback1<WatchDog*>* callback, WatchDog* dog) {
  callback->Run(dog);
}

// Runs a closure given as a pool's watchdog callback; the watchdog is not
// used.
void CallbackAdapter(std::shared_ptr<Closure> closure, WatchDog* dog) {
  closure->Run();
}

}  // namespace

void AbstractThreadPool::SetWatchdogTimeout(int64_t seconds) {
  LogNotImplemented("implement SetWatchdogTimeout.");
}

void AbstractThreadPool::SetWatchdogCallback(Callback1<WatchDog*>* callback) {
  LogNotImplemented("implement SetWatchdogCallback.");
}

int64_t AbstractThreadPool::watchdog_timeout() const {
  LogNotImplemented("implement the watchdog_timeout method.");
  return 0;
}

const thread::Options& AbstractThreadPool::thread_options() const {
  LOG(FATAL) << "this implementation of AbstractThreadPool does not "
             << "implement the thread_options method.";
  abort();  // LOG(FATAL) does not return
}

void AbstractThreadPool::SetStackSize(size_t bytes) {
  LogNotImplemented("implement SetStackSize.");
}

void AbstractThreadPool::SetFIFOScheduling() {
  LogNotImplemented("implement SetFIFOScheduling.");
}

void AbstractThreadPool::SetNiceLevel(int level) {
  LogNotImplemented("implement SetNiceLevel.");
}

void AbstractThreadPool::SetThreadNamePrefix(const std::string& prefix) {
  LogNotImplemented("implement SetThreadNamePrefix.");
}

void AbstractThreadPool::SetWatchdogCallback(Closure* callback) {
  LogNotImplemented("implement SetWatchdogCallback.");
}

ThreadPoolWorker::ThreadPoolWorker(
    const thread::Options& options, const std::string& name_prefix,
    AbstractThreadPool* pool, thread::CpuSubContainer* subcontainer,
    const int64_t* watchdog_timeout,
    Callback1<WatchDog*>* const* watchdog_callback)
    : Thread(options, name_prefix),
      pool_(pool),
      watchdog_timeout_(watchdog_timeout),
      watchdog_callback_(watchdog_callback) {
  SetInitialCpuSubContainer(subcontainer);
}

void ThreadPoolWorker::Run() {
  *thread::Executor::CurrentExecutorPointerInternal() = pool_;
  std::unique_ptr<WatchDog> dog;
  if (*watchdog_timeout_ >= 1) {
    dog = std::make_unique<WatchDog>(
        std::string("ThreadPool worker ") +
            LiveThread_Name(Thread_GetMyLiveThread()),
        absl::Seconds(*watchdog_timeout_));
    if (*watchdog_callback_ != nullptr) {
      dog->SetCallback(NewPermanentCallback(&RunCallback, *watchdog_callback_));
    }
  }
  while (true) {
    if (dog != nullptr) dog->Rest();
    Closure* closure = queue_->Get();
    if (closure == nullptr) break;
    if (dog != nullptr) dog->Alive();
    closure->Run();
  }
}

ThreadPool::ThreadPool(const thread::Options& options,
                       const std::string& name_prefix, int num_threads)
    : options_(options), name_prefix_(name_prefix) {
  SharedConstructorCode(num_threads, thread::ProducerConsumerQueue<
                                         Closure*>::kUnbounded);
}

ThreadPool::ThreadPool(int num_threads) : ThreadPool("", num_threads) {}

ThreadPool::ThreadPool(const std::string& name_prefix, int num_threads)
    : name_prefix_(name_prefix) {
  options_.set_stack_size(kDefaultPoolStackSize);
  SharedConstructorCode(num_threads, thread::ProducerConsumerQueue<
                                         Closure*>::kUnbounded);
}

ThreadPool::ThreadPool(int queue_capacity, int num_threads, int normal_threads,
                       int normal_delay_msec) {
  if (normal_threads != 0 && normal_threads != num_threads) {
    LOG(WARNING) << "Obsolete ThreadPool constructor usage: "
                 << "num_threads=" << num_threads
                 << " and normal_threads=" << normal_threads
                 << " do not match";
  }
  if (normal_delay_msec != 0) {
    LOG(WARNING) << "Obsolete ThreadPool constructor usage: "
                 << "normal_delay_msec=" << normal_delay_msec
                 << " must be zero";
  }
  SharedConstructorCode(num_threads, queue_capacity);
}

void ThreadPool::SharedConstructorCode(int num_threads, int queue_capacity) {
  if (num_threads == 0) {
    LOG(WARNING) << "Attempted to create ThreadPool (name: " << name_prefix_
                 << ") with num_threads=0, "
                 << "falling back to num_threads=1.";
    num_threads = 1;
  }
  CHECK(num_threads > 0);
  CHECK(queue_capacity > 0);
  queue_ = std::make_unique<thread::ProducerConsumerQueue<Closure*>>(
      queue_capacity);
  num_threads_ = num_threads;
  subcontainer_ = thread::CpuSubContainer::Create(options_, name_prefix_);
  add_after_helper_ = std::make_unique<thread::AddAfterHelper>(
      thread::SingletonTimedCallExecutor(),
      NewPermanentCallback(this, &ThreadPool::ForcePut));
  options_.set_joinable(true);
  options_.set_stack_size(thread::python::MaybeAdjustStackSize(
      options_.stack_size(), "ThreadPool"));
  workers_.reserve(num_threads);
  for (int i = 0; i < num_threads; ++i) {
    workers_.push_back(std::make_unique<ThreadPoolWorker>(
        options_, name_prefix_, this, subcontainer_, &watchdog_timeout_,
        &watchdog_callback_));
  }
}

ThreadPool::~ThreadPool() {
  shutdown_notification_.Notify();
  if (started_) {
    add_after_helper_->ShutdownAndRunPendingImmediately();
    for (int i = 0; i < num_threads_; ++i) ForcePut(nullptr);
    for (auto& worker : workers_) worker->Join();
  }
  workers_.clear();
  // A pool never started hands its delayed work to the queue, which drops
  // it.
  add_after_helper_.reset();
  queue_.reset();
  delete watchdog_callback_;
  delete subcontainer_;
}

void ThreadPool::CheckNotStarted() const { CHECK(!started_); }

void ThreadPool::SetQueueCapacity(int queue_capacity) {
  CheckNotStarted();
  CHECK_GT(queue_capacity, 0);
  queue_ = std::make_unique<thread::ProducerConsumerQueue<Closure*>>(
      queue_capacity);
}

void ThreadPool::SetStackSize(size_t bytes) {
  CheckNotStarted();
  options_.set_stack_size(bytes);
  for (auto& worker : workers_) worker->SetStackSize(bytes);
}

void ThreadPool::SetFIFOScheduling() {
  CheckNotStarted();
  options_.set_scheduling_policy(thread::Options::kFifoScheduling);
  for (auto& worker : workers_) worker->SetFIFOScheduling();
}

void ThreadPool::SetNiceLevel(int level) {
  CheckNotStarted();
  options_.set_nice_level(level);
  for (auto& worker : workers_) worker->set_nice_priority_level(level);
}

void ThreadPool::SetThreadNamePrefix(const std::string& prefix) {
  CheckNotStarted();
  name_prefix_ = prefix;
  for (auto& worker : workers_) worker->SetNamePrefix(prefix);
}

void ThreadPool::SetWatchdogTimeout(int64_t seconds) {
  CheckNotStarted();
  watchdog_timeout_ = seconds;
}

void ThreadPool::SetWatchdogCallback(Callback1<WatchDog*>* callback) {
  CheckNotStarted();
  CHECK(callback == nullptr || callback->IsRepeatable());
  delete watchdog_callback_;
  watchdog_callback_ = callback;
}

void ThreadPool::SetWatchdogCallback(Closure* callback) {
  CheckNotStarted();
  CHECK(callback == nullptr || callback->IsRepeatable());
  SetWatchdogCallback(
      callback == nullptr
          ? nullptr
          : NewPermanentCallback(&CallbackAdapter,
                                 std::shared_ptr<Closure>(callback)));
}

void ThreadPool::StartWorkers() {
  CHECK(!started_);
  started_ = true;
  for (auto& worker : workers_) {
    worker->set_queue(queue_.get());
    worker->Start();
  }
}

void ThreadPool::Add(Closure* closure) {
  CHECK(closure != nullptr) << "ThreadPool::Add given a null closure";
  queue_->Put(closure);
}

void ThreadPool::Schedule(absl::AnyInvocable<void() &&> fn) {
  CHECK(fn != nullptr) << "ThreadPool::Schedule given an empty callable";
  queue_->Put(util::functional::ToCallback(std::move(fn)));
}

bool ThreadPool::TrySchedule(absl::AnyInvocable<void() &&> fn) {
  CHECK(fn != nullptr) << "ThreadPool::TrySchedule given an empty callable";
  Closure* closure = util::functional::ToCallback(std::move(fn));
  if (queue_->TryPut(closure)) return true;
  delete closure;
  return false;
}

bool ThreadPool::ScheduleIfReadyToRun(absl::AnyInvocable<void() &&> fn) {
  CHECK(fn != nullptr)
      << "ThreadPool::ScheduleIfReadyToRun given an empty callable";
  Closure* closure = util::functional::ToCallback(std::move(fn));
  if (queue_->PutIfReadyToRun(closure)) return true;
  delete closure;
  return false;
}

void ThreadPool::AddAfter(absl::Duration delay, Closure* closure) {
  CHECK(closure != nullptr) << "ThreadPool::AddAfter given a null closure";
  add_after_helper_->ScheduleAddAfter(delay, closure);
}

void ThreadPool::ScheduleAt(absl::Time when,
                            absl::AnyInvocable<void() &&> fn) {
  CHECK(fn != nullptr) << "ThreadPool::ScheduleAt given an empty callable";
  const absl::Time earliest = absl::UnixEpoch() + absl::Seconds(1);
  add_after_helper_->ScheduleAddAfterAt(std::max(when, earliest),
                                        std::move(fn));
}

void ThreadPool::ForcePut(Closure* closure) { queue_->ForcePut(closure); }

Thread* ThreadPool::thread(int i) const {
  CHECK_GE(i, 0);
  CHECK_LT(i, num_threads_);
  return workers_[i].get();
}

// The process default executor.
namespace thread {
namespace {

ABSL_CONST_INIT absl::Mutex set_lock(absl::kConstInit);
std::atomic<Executor*> default_executor{nullptr};
Executor* original_executor = nullptr;
ABSL_CONST_INIT std::atomic<uint32_t> module_init{0};

void InitModule() {
  absl::MutexLock lock(&set_lock);
  if (default_executor.load(std::memory_order_relaxed) != nullptr) return;
  const std::string flag = absl::GetFlag(FLAGS_default_executor);
  if (flag == "threadpool") {
    original_executor = thread_internal::DefaultThreadPoolExecutor();
    default_executor.store(original_executor, std::memory_order_release);
    return;
  }
  if (flag == "eventmanager2") {
    original_executor = thread_internal::DefaultEventManager2Executor();
    CHECK(original_executor != nullptr)
        << "default executor of \"eventmanager2\" was requested but was not "
           "linked into the binary, perhaps you forgot to add a dependency on "
           "\"//net/eventmanager/em2\"?";
    default_executor.store(original_executor, std::memory_order_release);
    return;
  }
  LOG(FATAL) << '"' << flag << '"'
             << " is not a valid value for --default_executor";
}

}  // namespace

Executor* Executor::DefaultExecutor() {
  if (module_init.load(std::memory_order_acquire) != kQuillonOnceDone) {
    QuillonOnceInternalInitSchedCoopAndKernel(&module_init, &InitModule);
  }
  return default_executor.load(std::memory_order_acquire);
}

void Executor::SetDefaultExecutor(Executor* executor) {
  absl::MutexLock lock(&set_lock);
  default_executor.store(executor, std::memory_order_release);
}

}  // namespace thread

namespace thread_internal {

ThreadPool* DefaultThreadPoolExecutor() {
  static ThreadPool* const pool = [] {
    int n = absl::GetFlag(FLAGS_default_executor_threads);
    if (n < 1) n = std::min(absl::base_internal::NumCPUs(), 32);
    auto* pool = new ThreadPool("DefaultExecutor", std::max(n, 1));
    pool->StartWorkers();
    return pool;
  }();
  return pool;
}

thread::Executor* DefaultEventManager2Executor() { return nullptr; }

}  // namespace thread_internal
