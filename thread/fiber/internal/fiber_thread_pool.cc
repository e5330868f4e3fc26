#include "thread/fiber/internal/fiber_thread_pool.h"

#include <algorithm>
#include <utility>

#include "absl/base/const_init.h"
#include "absl/base/internal/raw_logging.h"
#include "absl/flags/flag.h"
#include "absl/log/check.h"
#include "absl/log/log.h"
#include "absl/time/clock.h"
#include "thread/fiber/fiber_domain_support.h"
#include "thread/fiber/select.h"

ABSL_FLAG(int32_t, switchto_domain_min_idle_threads, 5, "");
ABSL_FLAG(int64_t, switchto_domain_idle_thread_timeout_ms, 60000, "");
ABSL_FLAG(int64_t, switchto_domain_idle_thread_death_interval_ms, 5000, "");
ABSL_FLAG(int64_t, fiber_thread_reaper_cooldown_ms, 30000, "");

namespace thread {
namespace {

// Never destroyed: detached pool threads and reapers may take it while the
// process exits.
ABSL_CONST_INIT absl::Mutex thread_pool_list_mu_(absl::kConstInit);

std::vector<CommonFiberThreadPool*>* GetThreadPoolList() {
  static auto* const list = new std::vector<CommonFiberThreadPool*>;
  return list;
}

void RawCheck(bool condition, const char* text, const char* reason) {
  if (!condition) ABSL_RAW_LOG(FATAL, "Check %s failed: %s", text, reason);
}

}  // namespace

CommonFiberThread::CommonFiberThread(const thread::Options& options,
                                     absl::string_view name)
    : Thread(options, name),
      // Clamped, so that every thread falls into one of the pool's classes.
      stack_size_class_(internal::InternalRequestedStackSizeToStackSizeClass(
          static_cast<uint64_t>(std::max<int64_t>(options.stack_size(), 0)),
          0)) {}

CommonFiberThread::~CommonFiberThread() = default;

// Circular lists threaded through CommonFiberThread::link_.
struct CommonFiberThreadPool::ThreadList {
  int num_active = 0;
  int num_idle = 0;
  CommonFiberThread* idle = nullptr;    // front: idled last
  CommonFiberThread* active = nullptr;  // front: oldest

  static void InsertBefore(CommonFiberThread** head, CommonFiberThread* t,
                           bool becomes_front) {
    if (*head == nullptr) {
      t->link_.prev = t->link_.next = t;
      *head = t;
      return;
    }
    CommonFiberThread* next = *head;
    CommonFiberThread* prev = next->link_.prev;
    t->link_.next = next;
    t->link_.prev = prev;
    prev->link_.next = t;
    next->link_.prev = t;
    if (becomes_front) *head = t;
  }
  static void Unlink(CommonFiberThread** head, CommonFiberThread* t) {
    if (t->link_.next == t) {
      *head = nullptr;
    } else {
      t->link_.prev->link_.next = t->link_.next;
      t->link_.next->link_.prev = t->link_.prev;
      if (*head == t) *head = t->link_.next;
    }
    t->link_.prev = t->link_.next = nullptr;
  }
};

CommonFiberThreadPool::CommonFiberThreadPool(absl::string_view name)
    : thread_list_(new ThreadList[kNumStackSizeClasses]), name_(name) {
  absl::MutexLock lock(&thread_pool_list_mu_);
  GetThreadPoolList()->push_back(this);
}

CommonFiberThreadPool::~CommonFiberThreadPool() {
  {
    absl::MutexLock lock(&thread_pool_list_mu_);
    auto* list = GetThreadPoolList();
    list->erase(std::remove(list->begin(), list->end(), this), list->end());
  }
  WaitForThreads();
  {
    absl::MutexLock lock(&reaper_mu_);
    if (periodic_release_thread_running_.load(std::memory_order_acquire)) {
      stop_reaper_.store(true, std::memory_order_release);
      reaper_cv_.SignalAll();
      while (periodic_release_thread_running_.load(std::memory_order_acquire)) {
        reaper_cv_.Wait(&reaper_mu_);
      }
    }
  }
  // Active threads still use the lists and the lock: they leave when they
  // next try to become idle.
  while (num_active_.load() != 0 || removals_in_flight_.load() != 0) {
    absl::SleepFor(absl::Microseconds(100));
  }
}

CommonFiberThreadPool::ThreadList* CommonFiberThreadPool::ListFor(
    const CommonFiberThread* thread) const {
  return &thread_list_[thread->stack_size_class()];
}

void CommonFiberThreadPool::UpdateThreadActiveLocked(CommonFiberThread* thread,
                                                     bool active) {
  ThreadList* list = ListFor(thread);
  if (active) {
    --list->num_idle;
    num_idle_.fetch_sub(1, std::memory_order_acq_rel);
    RawCheck(list->num_idle >= 0, "thread_list->num_idle >= 0",
             "corrupt thread_list");
    ThreadList::Unlink(&list->idle, thread);
    ++list->num_active;
    num_active_.fetch_add(1, std::memory_order_acq_rel);
    ThreadList::InsertBefore(&list->active, thread, /*becomes_front=*/false);
  } else {
    --list->num_active;
    num_active_.fetch_sub(1, std::memory_order_acq_rel);
    RawCheck(list->num_active >= 0, "thread_list->num_active >= 0",
             "corrupt thread_list");
    ThreadList::Unlink(&list->active, thread);
    ++list->num_idle;
    num_idle_.fetch_add(1, std::memory_order_acq_rel);
    ThreadList::InsertBefore(&list->idle, thread, /*becomes_front=*/true);
  }
}

CommonFiberThread* CommonFiberThreadPool::TryGetIdleThreadLocked(
    int32_t stack_size_class) {
  if (stack_size_class < 0 || stack_size_class >= kNumStackSizeClasses) {
    return nullptr;
  }
  ThreadList* list = &thread_list_[stack_size_class];
  if (list->num_idle == 0) return nullptr;
  CommonFiberThread* thread = list->idle;
  UpdateThreadActiveLocked(thread, true);
  return thread;
}

CommonFiberThread* CommonFiberThreadPool::TryGetIdleThread(
    int32_t stack_size_class) {
  CommonFiberThread* thread;
  lock_.Run([&] { thread = TryGetIdleThreadLocked(stack_size_class); });
  return thread;
}

bool CommonFiberThreadPool::TryAddIdleThreadLocked(CommonFiberThread* thread) {
  if (stopping_) return false;
  thread->idle_deadline_ =
      absl::Now() + absl::Milliseconds(absl::GetFlag(
                        FLAGS_switchto_domain_idle_thread_timeout_ms));
  UpdateThreadActiveLocked(thread, false);
  return true;
}

bool CommonFiberThreadPool::TryAddIdleThread(CommonFiberThread* thread) {
  bool added;
  lock_.Run([&] { added = TryAddIdleThreadLocked(thread); });
  MaybeSpawnPeriodicReleaseThread();
  return added;
}

void CommonFiberThreadPool::AddNewActiveThread(CommonFiberThread* thread) {
  lock_.Run([&] {
    ThreadList* list = ListFor(thread);
    ++list->num_active;
    num_active_.fetch_add(1, std::memory_order_acq_rel);
    ThreadList::InsertBefore(&list->active, thread, /*becomes_front=*/false);
  });
}

void CommonFiberThreadPool::RemoveActiveThread(CommonFiberThread* thread) {
  // Counted until the lock is no longer touched, for the destructor.
  removals_in_flight_.fetch_add(1);
  lock_.Run([&] {
    ThreadList* list = ListFor(thread);
    --list->num_active;
    num_active_.fetch_sub(1, std::memory_order_acq_rel);
    RawCheck(list->num_active >= 0, "thread_list_->num_active >= 0",
             "corrupt thread_list_");
    ThreadList::Unlink(&list->active, thread);
  });
  removals_in_flight_.fetch_sub(1);
}

void CommonFiberThreadPool::WaitForThreads() {
  lock_.Run([&] { stopping_ = true; });
  for (int c = 0; c < kNumStackSizeClasses; ++c) {
    while (CommonFiberThread* thread = TryGetIdleThread(c)) thread->Exit();
  }
}

int CommonFiberThreadPool::num_idle(int32_t stack_size_class) const {
  int n = 0;
  lock_.Run([&] { n = thread_list_[stack_size_class].num_idle; });
  return n;
}

struct CommonFiberThreadPool::Stats CommonFiberThreadPool::Stats() const {
  return {this, name_, num_active_.load(std::memory_order_acquire),
          num_idle_.load(std::memory_order_acquire),
          release_passes_.load(std::memory_order_acquire)};
}

std::vector<struct CommonFiberThreadPool::Stats>
CommonFiberThreadPool::GetStats() {
  std::vector<struct Stats> stats;
  absl::MutexLock lock(&thread_pool_list_mu_);
  for (const CommonFiberThreadPool* pool : *GetThreadPoolList()) {
    stats.push_back(pool->Stats());
  }
  return stats;
}

void CommonFiberThreadPool::MaybeSpawnPeriodicReleaseThread() {
  if (num_idle_.load(std::memory_order_acquire) <
      absl::GetFlag(FLAGS_switchto_domain_min_idle_threads)) {
    return;
  }
  if (periodic_release_thread_running_.exchange(true,
                                                std::memory_order_acq_rel)) {
    return;
  }
  StartDetachedThread(name_ + "-fiber_thread_reaper", [this] { ReaperLoop(); });
}

void CommonFiberThreadPool::ReaperLoop() {
  RawCheck(periodic_release_thread_running_.load(std::memory_order_acquire),
           "periodic_release_thread_running_.load(std::memory_order_acquire)",
           "wrong running_ flag value on start");
  const absl::Duration cooldown =
      absl::Milliseconds(absl::GetFlag(FLAGS_fiber_thread_reaper_cooldown_ms));
  bool found_nothing_before = false;
  while (!stop_reaper_.load(std::memory_order_acquire)) {
    const absl::Duration wait = PeriodicReleaseIdleThreads();
    const bool nothing = wait == absl::InfiniteDuration();
    if ((nothing && found_nothing_before) ||
        stop_reaper_.load(std::memory_order_acquire)) {
      break;
    }
    bool stop;
    {
      absl::MutexLock lock(&reaper_mu_);
      if (!stop_reaper_.load(std::memory_order_acquire)) {
        reaper_cv_.WaitWithTimeout(&reaper_mu_, nothing ? cooldown : wait);
      }
      stop = stop_reaper_.load(std::memory_order_acquire);
    }
    if (nothing) found_nothing_before = true;
    if (stop) break;
  }
  absl::MutexLock lock(&reaper_mu_);
  RawCheck(periodic_release_thread_running_.exchange(
               false, std::memory_order_acq_rel),
           "periodic_release_thread_running_.exchange( false, "
           "std::memory_order_acq_rel)",
           "wrong running_ flag value on stop");
  if (stop_reaper_.load(std::memory_order_acquire)) reaper_cv_.SignalAll();
}

absl::Duration CommonFiberThreadPool::PeriodicReleaseIdleThreads() {
  release_passes_.fetch_add(1, std::memory_order_acq_rel);
  std::vector<CommonFiberThread*> retired;
  bool above_floor = false;
  lock_.Run([&] {
    const int min_idle = absl::GetFlag(FLAGS_switchto_domain_min_idle_threads);
    const absl::Time now = absl::Now();
    for (int c = 0; c < kNumStackSizeClasses; ++c) {
      ThreadList* list = &thread_list_[c];
      const int floor = std::max(
          min_idle, static_cast<int>(static_cast<float>(list->num_idle) *
                                     0.999f));
      while (list->num_idle > floor) {
        above_floor = true;
        CommonFiberThread* oldest = list->idle->link_.prev;
        if (now < oldest->idle_deadline_) break;
        UpdateThreadActiveLocked(oldest, true);
        retired.push_back(oldest);
      }
    }
  });
  // Told outside the lock: a retired thread may itself be running the
  // pending requests, and its exit needs it to reach its select.
  for (CommonFiberThread* thread : retired) thread->Exit();
  if (!above_floor) return absl::InfiniteDuration();
  if (!retired.empty()) {
    return absl::Milliseconds(
        absl::GetFlag(FLAGS_switchto_domain_idle_thread_death_interval_ms));
  }
  return absl::Seconds(1);
}

CommonFiberNoncooperativeThread::CommonFiberNoncooperativeThread(
    const thread::Options& options, absl::string_view name,
    CommonFiberThreadPool* pool)
    : CommonFiberThread(options, name), pool_(pool) {}

CommonFiberNoncooperativeThread::~CommonFiberNoncooperativeThread() {
  exit_writer_.Close();
  work_writer_.Close();
  pool_->RemoveActiveThread(this);
}

void CommonFiberNoncooperativeThread::PostWork(std::function<void()> work) {
  work_writer_.Write(std::move(work));
}

void CommonFiberNoncooperativeThread::Exit() { exit_writer_.Write(true); }

void CommonFiberNoncooperativeThread::Run() {
  for (;;) {
    std::function<void()> work;
    bool work_ok = false;
    bool exit_value = false;
    bool exit_ok = false;
    const int chosen = Select(CaseArray{work_reader_.OnRead(&work, &work_ok),
                                        exit_reader_.OnRead(&exit_value,
                                                            &exit_ok)});
    if (chosen != 0) {
      CHECK(exit_ok) << "thread::Select() failed to read message.";
      break;
    }
    CHECK(work_ok) << "thread::Select() failed to read message.";
    CHECK(work != nullptr) << "an empty function was posted";
    work();
    bool accepted;
    pool_->lock_.Run([&] { accepted = pool_->TryAddIdleThreadLocked(this); });
    pool_->MaybeSpawnPeriodicReleaseThread();
    if (!accepted) break;
  }
  delete this;
}

}  // namespace thread
