#include "thread/add_after_helper.h"

#include <utility>

#include "absl/log/log.h"
#include "thread/timedcall.h"
#include "util/functional/from_callback.h"
#include "util/functional/to_callback.h"

namespace thread {

AddAfterHelper::AddAfterHelper(Executor* executor,
                               Callback1<Closure*>* add_callback)
    : executor_(executor != nullptr ? executor : SingletonTimedCallExecutor()),
      add_callback_(add_callback) {
  add_callback_->CheckIsRepeatable();
}

AddAfterHelper::~AddAfterHelper() {
  if (!IsShuttingDown()) ShutdownAndRunPendingImmediately();
  absl::MutexLock lock(&mu_);
  if (!pending_.empty()) {
    LOG(ERROR) << "(pramwick) Something got through"
               << " AddAfterHelper::ScheduleAddAfter()"
               << " after executor shut down.";
  }
}

void AddAfterHelper::ScheduleAddAfter(absl::Duration delay, Closure* task) {
  if (Closure* wrapper = AddTaskForCompletion(task)) {
    executor_->AddAfter(delay, wrapper);
  }
}

void AddAfterHelper::ScheduleAddAfterAt(absl::Time when,
                                        absl::AnyInvocable<void() &&> fn) {
  Closure* task = util::functional::ToCallback(std::move(fn));
  if (Closure* wrapper = AddTaskForCompletion(task)) {
    executor_->ScheduleAt(
        when,
        util::functional::internal::OwningCallbackFunctorImpl<Closure, void()>(
            wrapper));
  }
}

Closure* AddAfterHelper::AddTaskForCompletion(Closure* task) {
  absl::MutexLock lock(&mu_);
  if (shutting_down_) {
    if (task != nullptr && !task->IsRepeatable()) delete task;
    return nullptr;
  }
  const int64_t sequence = ++sequence_;
  auto* wrapper = util::callback::CancellableClosure::New(NewCallback(
      this, &AddAfterHelper::CompleteAndRemoveFromMap, sequence, task));
  auto [it, inserted] = pending_.insert_or_assign(sequence, wrapper);
  if (!inserted) {
    LOG(ERROR) << "(pramwick) Sequence number re-used. AddAfterHelper may"
               << " crash if it's deleted too soon after this.";
  }
  return wrapper;
}

void AddAfterHelper::CompleteAndRemoveFromMap(int64_t sequence,
                                              Closure* task) {
  add_callback_->Run(task);
  absl::MutexLock lock(&mu_);
  auto it = pending_.find(sequence);
  if (it != pending_.end()) {
    it->second->Unref();
    pending_.erase(it);
  }
}

void AddAfterHelper::ShutdownAndRunPendingImmediately() {
  absl::flat_hash_map<int64_t, util::callback::CancellableClosure*> pending;
  {
    absl::MutexLock lock(&mu_);
    shutting_down_ = true;
    pending.swap(pending_);
  }
  for (auto& [sequence, wrapper] : pending) {
    wrapper->WaitUntil(util::callback::CancellableClosure::kNoDeadline,
                       /*run_if_not_started=*/true);
    wrapper->Unref();
  }
}

bool AddAfterHelper::IsShuttingDown() const {
  absl::MutexLock lock(&mu_);
  return shutting_down_;
}

}  // namespace thread
