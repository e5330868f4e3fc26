// Dispatch queues over the thread layer: a main queue owned by one thread,
// labelled serial queues, global concurrent queues, delayed work and
// dispatch groups.
#ifndef PLATFORM_DISPATCH_DISPATCH_H_
#define PLATFORM_DISPATCH_DISPATCH_H_

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "absl/base/thread_annotations.h"
#include "absl/synchronization/mutex.h"
#include "absl/time/time.h"

namespace platform {
namespace dispatch {

using Block = std::function<void()>;

class Queue : public std::enable_shared_from_this<Queue> {
 public:
  explicit Queue(std::string label) : label_(std::move(label)) {}
  Queue(const Queue&) = delete;
  Queue& operator=(const Queue&) = delete;
  virtual ~Queue() = default;

  // Submits `block`; an empty block is ignored.
  virtual void Async(Block block) = 0;
  // Submits `block` once `delay` has passed on the dispatch clock
  // (timer_source.h; a negative delay counts as 0).
  virtual void AsyncAfter(absl::Duration delay, Block block);
  // Runs `block` on this queue and waits for it. Fatal when called from this
  // queue itself (it would never return).
  void Sync(Block block);
  // Whether the calling thread runs a block of this queue.
  virtual bool IsCurrent() const;

  const std::string& label() const { return label_; }

 private:
  std::string label_;
};

// The main queue: its blocks run only on the thread that pumps it.
std::shared_ptr<Queue> MainQueue();
// Whether the caller is the main thread: the first thread that ran the main
// queue.
bool IsMainThread();
// Runs main-queue blocks on the calling thread until `condition` holds or
// `timeout` passes; the condition is tested before each block. Returns the
// condition's last value. The first caller becomes the main thread; a call
// from another thread is fatal.
bool RunMainQueueUntil(const std::function<bool()>& condition,
                       absl::Duration timeout);
// Runs the blocks queued so far on the main queue (the caller becomes or
// must be the main thread); returns how many ran.
int DrainMainQueue();

std::shared_ptr<Queue> CreateSerialQueue(std::string label);
// A labelled concurrent queue on the global queues' worker threads.
std::shared_ptr<Queue> CreateConcurrentQueue(std::string label);

// The label of the queue running the calling thread's current block; empty
// off a queue and for a queue without a label.
std::string CurrentQueueLabel();

enum class QualityOfService {
  kUserInteractive,
  kUserInitiated,
  kDefault,
  kUtility,
  kBackground,
};
// The process's concurrent queue of a quality of service; all of them share
// one pool of worker threads.
std::shared_ptr<Queue> GlobalQueue(
    QualityOfService quality = QualityOfService::kDefault);

// Tracks a set of tasks: Notify() blocks run once the count of entered and
// not yet left tasks drops to 0. A Leave() without a matching Enter() stops
// the process.
class Group {
 public:
  Group() = default;
  Group(const Group&) = delete;
  Group& operator=(const Group&) = delete;

  void Enter();
  void Leave();
  // Submits `block` to `queue` when the group is empty, at once if it is.
  void Notify(std::shared_ptr<Queue> queue, Block block);
  // Waits until the group is empty; false when `timeout` passed first.
  bool Wait(absl::Duration timeout = absl::InfiniteDuration());
  // Submits `block` to `queue` as a task of this group.
  void Async(const std::shared_ptr<Queue>& queue, Block block);

 private:
  absl::Mutex mutex_;
  int count_ ABSL_GUARDED_BY(mutex_) = 0;
  std::vector<std::pair<std::shared_ptr<Queue>, Block>> notifications_
      ABSL_GUARDED_BY(mutex_);
};

}  // namespace dispatch
}  // namespace platform

#endif  // PLATFORM_DISPATCH_DISPATCH_H_
