// A domain and a scheduler for tests that record every call made to them.
#ifndef BASE_SCHEDULING_SCHEDULING_TESTING_H_
#define BASE_SCHEDULING_SCHEDULING_TESTING_H_

#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "absl/base/internal/spinlock.h"
#include "absl/strings/str_cat.h"
#include "base/scheduling/domain.h"
#include "base/scheduling/downcalls.h"
#include "base/scheduling/scheduler.h"

namespace base {
namespace scheduling {
namespace testing {

// The call log shared by a domain and its schedulers. A spin lock: calls
// arrive from inside the synchronisation hooks.
class CallLog {
 public:
  void Name(const void* p, std::string name) {
    absl::base_internal::SpinLockHolder holder(&lock_);
    names_[p] = std::move(name);
  }
  std::string NameOf(const void* p) {
    if (p == nullptr) return "null";
    absl::base_internal::SpinLockHolder holder(&lock_);
    auto it = names_.find(p);
    return it == names_.end() ? "?" : it->second;
  }
  void Add(std::string call) {
    absl::base_internal::SpinLockHolder holder(&lock_);
    calls_.push_back(std::move(call));
  }
  std::vector<std::string> Take() {
    absl::base_internal::SpinLockHolder holder(&lock_);
    std::vector<std::string> calls;
    calls.swap(calls_);
    return calls;
  }

 private:
  absl::base_internal::SpinLock lock_;
  std::map<const void*, std::string> names_;
  std::vector<std::string> calls_;
};

class RecordingDomain : public Domain {
 public:
  RecordingDomain(absl::string_view name, CallLog* log)
      : Domain(name, 1), log_(log) {
    MarkFullyConstructed();
  }

  Schedulable* CreateExecutableSchedulable(Scheduler* scheduler,
                                           void (*entry)(void*),
                                           void* arg) override {
    Schedulable* s = scheduler->NewManagedSchedulable(Schedulable::kExecutable);
    s->word.entry = entry;
    s->arg = arg;
    return s;
  }
  void ResumeAdditionalSchedulable(Schedulable* s) override {
    log_->Add("Resume " + log_->NameOf(s));
    if (on_resume) on_resume(s);
  }
  bool BlockCurrent(Schedulable* current, KernelTimeout) override {
    log_->Add("Block " + log_->NameOf(current));
    return block_result;
  }
  bool SwapCurrent(Schedulable* current, Schedulable* next,
                   KernelTimeout) override {
    log_->Add("Swap " + log_->NameOf(current) + " " + log_->NameOf(next));
    return true;
  }
  void DomainStartPotentiallyBlockingRegion(Schedulable* s) override {
    log_->Add("StartPBR " + log_->NameOf(s));
    if (use_base_handlers) Domain::DomainStartPotentiallyBlockingRegion(s);
  }
  void DomainFinishPotentiallyBlockingRegion(Schedulable* s) override {
    log_->Add("FinishPBR " + log_->NameOf(s));
    if (use_base_handlers) Domain::DomainFinishPotentiallyBlockingRegion(s);
  }
  void EnteringScheduler(Schedulable* s) override {
    log_->Add("Entering " + log_->NameOf(s));
  }
  bool DonateHostingThread(Schedulable* from, Schedulable* to,
                           DomainFunctor* functor) override {
    log_->Add("Donate " + log_->NameOf(from) + " " + log_->NameOf(to));
    if (!accept_donation) return false;
    functor->set_body([to] { to->word.entry(to->arg); });
    return true;
  }

  bool block_result = true;
  bool use_base_handlers = false;
  bool accept_donation = true;
  // Runs after a resumption is logged, as a domain that wakes the hosting
  // thread would.
  std::function<void(Schedulable*)> on_resume;

 private:
  CallLog* const log_;
};

// First in, first out; a previous item that stays runnable queues again.
class RecordingScheduler : public Scheduler {
 public:
  RecordingScheduler(Domain* domain, CallLog* log, std::string name)
      : Scheduler(domain), log_(log), name_(std::move(name)) {}
  RecordingScheduler(Scheduler* parent, CallLog* log, std::string name)
      : Scheduler(parent, 1), log_(log), name_(std::move(name)) {}
  ~RecordingScheduler() override { log_->Add(name_ + ": deleted"); }

  Schedulable* Wake(Schedulable* s) override {
    log_->Add(name_ + ": Wake " + log_->NameOf(s));
    queue_.push_back(s);
    return wake_returns;
  }
  Schedulable* ScheduleManaged(Slot slot, Schedulable* previous,
                               bool runnable) override {
    log_->Add(absl::StrCat(name_, ": ScheduleManaged ",
                           log_->NameOf(slot.schedulable()), " ",
                           log_->NameOf(previous), " ", runnable));
    if (on_schedule) on_schedule();
    if (previous != nullptr && runnable) queue_.push_back(previous);
    if (queue_.empty()) return nullptr;
    Schedulable* next = queue_.front();
    queue_.pop_front();
    return next;
  }
  bool StopRunning(Slot slot, Schedulable* stopped, bool runnable) override {
    log_->Add(absl::StrCat(name_, ": StopRunning ",
                           log_->NameOf(slot.schedulable()), " ",
                           log_->NameOf(stopped), " ", runnable));
    return stop_running_result;
  }

  void Enqueue(Schedulable* s) { queue_.push_back(s); }

  Schedulable* wake_returns = nullptr;
  bool stop_running_result = false;
  std::function<void()> on_schedule;

 private:
  CallLog* const log_;
  const std::string name_;
  std::deque<Schedulable*> queue_;
};

}  // namespace testing
}  // namespace scheduling
}  // namespace base

#endif  // BASE_SCHEDULING_SCHEDULING_TESTING_H_
