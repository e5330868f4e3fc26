// Operations and operation queues: a queue starts its operations in order,
// at most a given number at a time, on the dispatch workers.
#ifndef PLATFORM_DISPATCH_OPERATION_QUEUE_H_
#define PLATFORM_DISPATCH_OPERATION_QUEUE_H_

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "absl/base/thread_annotations.h"
#include "absl/synchronization/mutex.h"
#include "platform/dispatch/dispatch.h"

namespace platform {
namespace dispatch {

class OperationQueue;

class Operation : public std::enable_shared_from_this<Operation> {
 public:
  Operation() = default;
  Operation(const Operation&) = delete;
  Operation& operator=(const Operation&) = delete;
  virtual ~Operation() = default;

  // Runs the operation: a cancelled one finishes without running; a
  // synchronous one finishes when Main() returns; an asynchronous one stays
  // executing until it calls Finish().
  void Start();
  // The work.
  virtual void Main() {}
  virtual bool IsAsynchronous() const { return false; }

  void Cancel();
  bool is_cancelled() const;
  bool is_executing() const;
  bool is_finished() const;

  // Runs on a dispatch worker after the operation has finished.
  void set_completion_block(Block block);

 protected:
  // Ends an asynchronous operation; later calls do nothing.
  void Finish();

 private:
  friend class OperationQueue;

  mutable absl::Mutex mutex_;
  bool cancelled_ ABSL_GUARDED_BY(mutex_) = false;
  bool executing_ ABSL_GUARDED_BY(mutex_) = false;
  bool finished_ ABSL_GUARDED_BY(mutex_) = false;
  Block completion_ ABSL_GUARDED_BY(mutex_);
  std::weak_ptr<OperationQueue> queue_ ABSL_GUARDED_BY(mutex_);
};

// An operation that runs one block.
class BlockOperation : public Operation {
 public:
  explicit BlockOperation(Block block) : block_(std::move(block)) {}
  void Main() override {
    if (block_) block_();
  }

 private:
  Block block_;
};

class OperationQueue : public std::enable_shared_from_this<OperationQueue> {
 public:
  static constexpr int kUnlimited = -1;

  static std::shared_ptr<OperationQueue> Create(std::string name = "");
  explicit OperationQueue(std::string name) : name_(std::move(name)) {}
  OperationQueue(const OperationQueue&) = delete;
  OperationQueue& operator=(const OperationQueue&) = delete;

  const std::string& name() const { return name_; }
  // kUnlimited (the default) or at least 1.
  void set_max_concurrent_operation_count(int count);
  int max_concurrent_operation_count() const;

  // Fatal for an operation already in a queue.
  void AddOperation(std::shared_ptr<Operation> operation);
  void AddOperationWithBlock(Block block);
  // Operations not yet finished, in the order they were added.
  std::vector<std::shared_ptr<Operation>> operations() const;
  int operation_count() const;
  void CancelAllOperations();
  // Waits until every operation added so far has finished.
  void WaitUntilAllOperationsAreFinished();

 private:
  friend class Operation;
  void StartReady();
  void OperationFinished(const Operation* operation);

  const std::string name_;
  mutable absl::Mutex mutex_;
  int max_concurrent_ ABSL_GUARDED_BY(mutex_) = kUnlimited;
  int running_ ABSL_GUARDED_BY(mutex_) = 0;
  std::deque<std::shared_ptr<Operation>> waiting_ ABSL_GUARDED_BY(mutex_);
  std::vector<std::shared_ptr<Operation>> all_ ABSL_GUARDED_BY(mutex_);
};

}  // namespace dispatch
}  // namespace platform

#endif  // PLATFORM_DISPATCH_OPERATION_QUEUE_H_
