#include "thread/fiber/scheduler_types.h"

#include <cerrno>
#include <ctime>

#include "absl/base/internal/raw_logging.h"
#include "absl/base/internal/spinlock_wait.h"

namespace thread {
namespace internal {
namespace {

constexpr int kSpinsBeforeSleeping = 10001;
constexpr int kMaxCombined = 16;

}  // namespace

CombinerLock::~CombinerLock() {
  if (queue_.load(std::memory_order_relaxed) != 0) {
    ABSL_RAW_LOG(FATAL, "Check %s failed: %s",
                 "queue_.load(std::memory_order_relaxed) == 0",
                 "queue not empty");
  }
}

long CombinerLock::ExecuteLocked(long (*fn)(void*), void* arg) {
  Request request;
  bool published = false;
  int spins = 0;
  uint64_t pending;
  for (;;) {
    uint64_t observed = queue_.load(std::memory_order_relaxed);
    if ((observed & 1) == 0) {
      if (queue_.compare_exchange_weak(observed, 1,
                                       std::memory_order_acquire,
                                       std::memory_order_relaxed)) {
        pending = observed;
        break;
      }
      continue;
    }
    if (!published) {
      request.next = reinterpret_cast<Request*>(observed & ~uint64_t{1});
      request.done.store(0, std::memory_order_relaxed);
      request.fn = fn;
      request.arg = arg;
      if (!queue_.compare_exchange_weak(
              observed, reinterpret_cast<uint64_t>(&request) | 1,
              std::memory_order_release, std::memory_order_relaxed)) {
        continue;
      }
      published = true;
    }
    if (spins++ >= kSpinsBeforeSleeping) Wait(&request.done);
    if (request.done.load(std::memory_order_acquire) == 1) {
      return request.result;
    }
  }

  // Holding the lock: run what was pending, newest first.
  int executed = 0;
  int refills = 1;
  Request* list = reinterpret_cast<Request*>(pending);
  for (;;) {
    while (list != nullptr) {
      Request* r = list;
      list = r->next;
      r->result = r->fn(r->arg);
      r->done.store(1, std::memory_order_release);
      ++executed;
    }
    if (executed >= kMaxCombined || refills == 0 ||
        queue_.load(std::memory_order_relaxed) == 1) {
      break;
    }
    list = reinterpret_cast<Request*>(
        queue_.exchange(1, std::memory_order_acquire) & ~uint64_t{1});
    --refills;
  }
  long result;
  if (!published) {
    result = fn(arg);
    ++executed;
  } else {
    result = request.result;
  }
  uint64_t observed = queue_.load(std::memory_order_relaxed);
  while (!queue_.compare_exchange_weak(observed, observed & ~uint64_t{1},
                                       std::memory_order_release,
                                       std::memory_order_relaxed)) {
  }
  if (executed > 1 || (observed & ~uint64_t{1}) != 0) WakeWaiters();
  return result;
}

bool CombinerLock::WakeWaiters() {
  uint32_t observed = waiters.load(std::memory_order_relaxed);
  while (!waiters.compare_exchange_weak(observed, (observed + 2) & ~1u,
                                        std::memory_order_release,
                                        std::memory_order_relaxed)) {
  }
  if ((observed & 1) == 0) return false;
  absl::base_internal::SpinLockWake(&waiters, /*all=*/true);
  return true;
}

void CombinerLock::Wait(std::atomic<int>* done) {
  uint32_t observed = waiters.load(std::memory_order_relaxed);
  if ((observed & 1) == 0 &&
      !waiters.compare_exchange_strong(observed, observed | 1,
                                       std::memory_order_relaxed)) {
    return;
  }
  if (done->load(std::memory_order_acquire) == 1) return;
  const int saved_errno = errno;
  int64_t ns = absl::base_internal::SpinLockSuggestedDelayNS(1);
  struct timespec delay = {static_cast<time_t>(ns / 1000000000),
                           static_cast<long>(ns % 1000000000)};
  nanosleep(&delay, nullptr);
  errno = saved_errno;
}

FixedSlotStack::FixedSlotStack(int n) : n_(n) {
  if (n > kInlineSlots) {
    heap_slots_.reset(new std::atomic<uint64_t>[n]);
    for (int i = 0; i < n; ++i) heap_slots_[i].store(0);
  }
}

FixedSlotStack::~FixedSlotStack() {
  if (height_.load(std::memory_order_relaxed) != 0) {
    ABSL_RAW_LOG(FATAL, "Check %s failed: %s",
                 "height_.load(std::memory_order_relaxed) == 0",
                 "stack not empty");
  }
}

void FixedSlotStack::Push(base::scheduling::Slot slot) {
  const uint32_t h = static_cast<uint32_t>(height_.fetch_add(1));
  const uint32_t i = (static_cast<uint32_t>(n_) + h) % static_cast<uint32_t>(n_);
  const uint64_t value = reinterpret_cast<uint64_t>(slot.schedulable());
  std::atomic<uint64_t>& word = slots()[i];
  uint64_t empty = 0;
  while (!word.compare_exchange_weak(empty, value, std::memory_order_release,
                                     std::memory_order_relaxed)) {
    empty = 0;
  }
}

base::scheduling::Slot FixedSlotStack::Pop() {
  const uint32_t h = static_cast<uint32_t>(height_.fetch_sub(1));
  const uint32_t i =
      (static_cast<uint32_t>(n_) + h - 1) % static_cast<uint32_t>(n_);
  std::atomic<uint64_t>& word = slots()[i];
  uint64_t value;
  while ((value = word.exchange(0, std::memory_order_acquire)) == 0) {
  }
  return base::scheduling::Slot(
      reinterpret_cast<base::scheduling::Schedulable*>(value));
}

}  // namespace internal
}  // namespace thread
