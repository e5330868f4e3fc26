#include "platform/dispatch/dispatch.h"

#include <algorithm>
#include <deque>
#include <thread>

#include "absl/log/check.h"
#include "absl/synchronization/notification.h"
#include "thread/threadpool.h"

namespace platform {
namespace dispatch {
namespace {

// Enough workers that blocks waiting on each other do not starve the pool.
constexpr int kWorkerThreads = 16;
// How often RunMainQueueUntil re-tests its condition while the queue is idle.
constexpr absl::Duration kConditionPollInterval = absl::Milliseconds(2);

ThreadPool& Workers() {
  static ThreadPool* pool = [] {
    auto* p = new ThreadPool("dispatch", kWorkerThreads);
    p->StartWorkers();
    return p;
  }();
  return *pool;
}

thread_local const Queue* current_queue = nullptr;

// Marks the running block's queue for IsCurrent().
class CurrentQueueScope {
 public:
  explicit CurrentQueueScope(const Queue* queue) : saved_(current_queue) {
    current_queue = queue;
  }
  ~CurrentQueueScope() { current_queue = saved_; }

 private:
  const Queue* saved_;
};

class SerialQueue : public Queue {
 public:
  using Queue::Queue;

  void Async(Block block) override {
    if (!block) return;
    absl::MutexLock lock(&mutex_);
    blocks_.push_back(std::move(block));
    if (draining_) return;
    draining_ = true;
    // The drain holds the queue until its work is done.
    std::shared_ptr<Queue> self = shared_from_this();
    Workers().Schedule([self] { static_cast<SerialQueue*>(self.get())->Drain(); });
  }

 private:
  void Drain() {
    CurrentQueueScope scope(this);
    while (true) {
      Block block;
      {
        absl::MutexLock lock(&mutex_);
        if (blocks_.empty()) {
          draining_ = false;
          return;
        }
        block = std::move(blocks_.front());
        blocks_.pop_front();
      }
      block();
    }
  }

  absl::Mutex mutex_;
  std::deque<Block> blocks_ ABSL_GUARDED_BY(mutex_);
  bool draining_ ABSL_GUARDED_BY(mutex_) = false;
};

class ConcurrentQueue : public Queue {
 public:
  using Queue::Queue;

  void Async(Block block) override {
    if (!block) return;
    // Created concurrent queues may go away while their blocks wait.
    std::shared_ptr<const Queue> self = shared_from_this();
    Workers().Schedule([self, block = std::move(block)] {
      CurrentQueueScope scope(self.get());
      block();
    });
  }
};

class MainQueueImpl : public Queue {
 public:
  MainQueueImpl() : Queue("main") {}

  void Async(Block block) override {
    if (!block) return;
    absl::MutexLock lock(&mutex_);
    blocks_.push_back(std::move(block));
  }

  bool IsCurrent() const override { return IsMainThread(); }

  bool IsOwner() const {
    absl::MutexLock lock(&mutex_);
    return has_owner_ && owner_ == std::this_thread::get_id();
  }

  void Claim() {
    absl::MutexLock lock(&mutex_);
    if (!has_owner_) {
      has_owner_ = true;
      owner_ = std::this_thread::get_id();
    }
    CHECK(owner_ == std::this_thread::get_id())
        << "The main queue runs only on the main thread";
  }

  // Runs one block, waiting for one until `deadline`; false when none came.
  bool RunOne(absl::Time deadline) {
    Block block;
    {
      absl::MutexLock lock(&mutex_);
      auto ready = [this]() ABSL_SHARED_LOCKS_REQUIRED(mutex_) {
        return !blocks_.empty();
      };
      if (!mutex_.AwaitWithDeadline(absl::Condition(&ready), deadline)) {
        return false;
      }
      block = std::move(blocks_.front());
      blocks_.pop_front();
    }
    block();
    return true;
  }

  size_t Pending() const {
    absl::MutexLock lock(&mutex_);
    return blocks_.size();
  }

 private:
  mutable absl::Mutex mutex_;
  std::deque<Block> blocks_ ABSL_GUARDED_BY(mutex_);
  bool has_owner_ ABSL_GUARDED_BY(mutex_) = false;
  std::thread::id owner_ ABSL_GUARDED_BY(mutex_);
};

MainQueueImpl& Main() {
  static auto* queue = new std::shared_ptr<MainQueueImpl>(
      std::make_shared<MainQueueImpl>());
  return **queue;
}

}  // namespace

void Queue::Sync(Block block) {
  if (!block) return;
  CHECK(!IsCurrent()) << "Sync on the current queue \"" << label_
                      << "\" would never return";
  absl::Notification done;
  Async([&] {
    block();
    done.Notify();
  });
  done.WaitForNotification();
}

bool Queue::IsCurrent() const { return current_queue == this; }

std::string CurrentQueueLabel() {
  return current_queue == nullptr ? std::string() : current_queue->label();
}

std::shared_ptr<Queue> MainQueue() { return Main().shared_from_this(); }

bool IsMainThread() { return Main().IsOwner(); }

bool RunMainQueueUntil(const std::function<bool()>& condition,
                       absl::Duration timeout) {
  MainQueueImpl& main = Main();
  main.Claim();
  CurrentQueueScope scope(&main);
  const absl::Time deadline = absl::Now() + timeout;
  while (true) {
    if (condition()) return true;
    // Another thread may make the condition true without queueing a block:
    // wait in short slices so that it is seen at once, not at the deadline.
    const absl::Time now = absl::Now();
    const absl::Time slice_end =
        now >= deadline ? absl::InfinitePast()
                        : std::min(deadline, now + kConditionPollInterval);
    if (!main.RunOne(slice_end) && now >= deadline) return condition();
  }
}

int DrainMainQueue() {
  MainQueueImpl& main = Main();
  main.Claim();
  CurrentQueueScope scope(&main);
  int ran = 0;
  for (size_t pending = main.Pending(); pending > 0; --pending) {
    if (!main.RunOne(absl::InfinitePast())) break;
    ++ran;
  }
  return ran;
}

std::shared_ptr<Queue> CreateSerialQueue(std::string label) {
  return std::make_shared<SerialQueue>(std::move(label));
}

std::shared_ptr<Queue> CreateConcurrentQueue(std::string label) {
  return std::make_shared<ConcurrentQueue>(std::move(label));
}

std::shared_ptr<Queue> GlobalQueue(QualityOfService quality) {
  static auto* queues = new std::vector<std::shared_ptr<Queue>>{
      std::make_shared<ConcurrentQueue>("global.user-interactive"),
      std::make_shared<ConcurrentQueue>("global.user-initiated"),
      std::make_shared<ConcurrentQueue>("global.default"),
      std::make_shared<ConcurrentQueue>("global.utility"),
      std::make_shared<ConcurrentQueue>("global.background"),
  };
  return (*queues)[static_cast<int>(quality)];
}

void Group::Enter() {
  absl::MutexLock lock(&mutex_);
  ++count_;
}

void Group::Leave() {
  std::vector<std::pair<std::shared_ptr<Queue>, Block>> ready;
  {
    absl::MutexLock lock(&mutex_);
    CHECK_GT(count_, 0) << "Unbalanced call to dispatch group Leave()";
    if (--count_ > 0) return;
    ready.swap(notifications_);
  }
  for (auto& [queue, block] : ready) queue->Async(std::move(block));
}

void Group::Notify(std::shared_ptr<Queue> queue, Block block) {
  if (!block) return;
  {
    absl::MutexLock lock(&mutex_);
    if (count_ > 0) {
      notifications_.emplace_back(std::move(queue), std::move(block));
      return;
    }
  }
  queue->Async(std::move(block));
}

bool Group::Wait(absl::Duration timeout) {
  absl::MutexLock lock(&mutex_);
  auto empty = [this]() ABSL_SHARED_LOCKS_REQUIRED(mutex_) { return count_ == 0; };
  return mutex_.AwaitWithTimeout(absl::Condition(&empty), timeout);
}

void Group::Async(const std::shared_ptr<Queue>& queue, Block block) {
  Enter();
  queue->Async([this, block = std::move(block)] {
    if (block) block();
    Leave();
  });
}

}  // namespace dispatch
}  // namespace platform
