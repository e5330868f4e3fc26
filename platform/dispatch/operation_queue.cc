#include "platform/dispatch/operation_queue.h"

#include <algorithm>
#include <utility>

#include "absl/log/check.h"

namespace platform {
namespace dispatch {

void Operation::Start() {
  {
    absl::MutexLock lock(&mutex_);
    if (executing_ || finished_) return;
    if (!cancelled_) executing_ = true;
  }
  if (is_cancelled()) {
    Finish();
    return;
  }
  Main();
  if (!IsAsynchronous()) Finish();
}

void Operation::Cancel() {
  absl::MutexLock lock(&mutex_);
  cancelled_ = true;
}

bool Operation::is_cancelled() const {
  absl::MutexLock lock(&mutex_);
  return cancelled_;
}

bool Operation::is_executing() const {
  absl::MutexLock lock(&mutex_);
  return executing_;
}

bool Operation::is_finished() const {
  absl::MutexLock lock(&mutex_);
  return finished_;
}

void Operation::set_completion_block(Block block) {
  absl::MutexLock lock(&mutex_);
  completion_ = std::move(block);
}

void Operation::Finish() {
  Block completion;
  std::shared_ptr<OperationQueue> queue;
  {
    absl::MutexLock lock(&mutex_);
    if (finished_) return;
    executing_ = false;
    finished_ = true;
    completion = std::move(completion_);
    queue = queue_.lock();
  }
  if (completion) GlobalQueue()->Async(std::move(completion));
  if (queue != nullptr) queue->OperationFinished(this);
}

std::shared_ptr<OperationQueue> OperationQueue::Create(std::string name) {
  return std::make_shared<OperationQueue>(std::move(name));
}

void OperationQueue::set_max_concurrent_operation_count(int count) {
  CHECK(count == kUnlimited || count >= 1) << "bad operation count " << count;
  {
    absl::MutexLock lock(&mutex_);
    max_concurrent_ = count;
  }
  StartReady();
}

int OperationQueue::max_concurrent_operation_count() const {
  absl::MutexLock lock(&mutex_);
  return max_concurrent_;
}

void OperationQueue::AddOperation(std::shared_ptr<Operation> operation) {
  if (operation == nullptr) return;
  {
    absl::MutexLock lock(&operation->mutex_);
    CHECK(operation->queue_.expired() && !operation->finished_ &&
          !operation->executing_)
        << "An operation can be added to one queue once";
    operation->queue_ = weak_from_this();
  }
  {
    absl::MutexLock lock(&mutex_);
    waiting_.push_back(operation);
    all_.push_back(operation);
  }
  StartReady();
}

void OperationQueue::AddOperationWithBlock(Block block) {
  AddOperation(std::make_shared<BlockOperation>(std::move(block)));
}

std::vector<std::shared_ptr<Operation>> OperationQueue::operations() const {
  absl::MutexLock lock(&mutex_);
  return all_;
}

int OperationQueue::operation_count() const {
  absl::MutexLock lock(&mutex_);
  return static_cast<int>(all_.size());
}

void OperationQueue::CancelAllOperations() {
  for (const auto& operation : operations()) operation->Cancel();
}

void OperationQueue::WaitUntilAllOperationsAreFinished() {
  absl::MutexLock lock(&mutex_);
  auto empty = [this]() ABSL_SHARED_LOCKS_REQUIRED(mutex_) {
    return all_.empty();
  };
  mutex_.Await(absl::Condition(&empty));
}

void OperationQueue::StartReady() {
  std::vector<std::shared_ptr<Operation>> to_start;
  {
    absl::MutexLock lock(&mutex_);
    while (!waiting_.empty() &&
           (max_concurrent_ == kUnlimited || running_ < max_concurrent_)) {
      to_start.push_back(std::move(waiting_.front()));
      waiting_.pop_front();
      ++running_;
    }
  }
  // The started work holds the queue until the operation has finished.
  std::shared_ptr<OperationQueue> self = shared_from_this();
  for (auto& operation : to_start) {
    GlobalQueue()->Async([self, operation] { operation->Start(); });
  }
}

void OperationQueue::OperationFinished(const Operation* operation) {
  {
    absl::MutexLock lock(&mutex_);
    --running_;
    all_.erase(std::remove_if(all_.begin(), all_.end(),
                              [operation](const std::shared_ptr<Operation>& op) {
                                return op.get() == operation;
                              }),
               all_.end());
  }
  StartReady();
}

}  // namespace dispatch
}  // namespace platform
