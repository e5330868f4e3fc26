// A progress object: unit counts, cancel and pause flags, the error of work
// that failed, and observers told when "finished" (completed >= total, with
// total above 0) changes.
#ifndef PLATFORM_PROGRESS_PROGRESS_H_
#define PLATFORM_PROGRESS_PROGRESS_H_

#include <cstdint>
#include <functional>
#include <map>
#include <memory>

#include "absl/base/thread_annotations.h"
#include "absl/synchronization/mutex.h"

namespace platform {

class Error;

class Progress {
 public:
  using FinishedObserver = std::function<void(bool finished)>;

  Progress() = default;
  explicit Progress(int64_t total_unit_count);
  static std::shared_ptr<Progress> WithTotalUnitCount(int64_t total);

  int64_t total_unit_count() const;
  int64_t completed_unit_count() const;
  void set_total_unit_count(int64_t total);
  void set_completed_unit_count(int64_t completed);

  bool is_finished() const;

  // Why the work failed; null unless it did. Set before the progress is
  // completed, so that finished observers read it.
  std::shared_ptr<const Error> error() const;
  void set_error(std::shared_ptr<const Error> error);

  bool cancellable() const;
  void set_cancellable(bool value);
  bool pausable() const;
  void set_pausable(bool value);
  bool is_cancelled() const;
  bool is_paused() const;
  // Marks the progress cancelled (or paused); allowed whatever the flags.
  void Cancel();
  void Pause();
  void Resume();

  // Observers run on the thread that changed the counts, outside the lock.
  int64_t AddFinishedObserver(FinishedObserver observer);
  void RemoveFinishedObserver(int64_t token);

 private:
  bool FinishedLocked() const ABSL_EXCLUSIVE_LOCKS_REQUIRED(mutex_);
  // Tells the observers when `was_finished` differs from the current state.
  void NotifyIfChanged(bool was_finished);

  mutable absl::Mutex mutex_;
  int64_t total_ ABSL_GUARDED_BY(mutex_) = 0;
  int64_t completed_ ABSL_GUARDED_BY(mutex_) = 0;
  bool cancellable_ ABSL_GUARDED_BY(mutex_) = true;
  bool pausable_ ABSL_GUARDED_BY(mutex_) = false;
  bool cancelled_ ABSL_GUARDED_BY(mutex_) = false;
  bool paused_ ABSL_GUARDED_BY(mutex_) = false;
  std::shared_ptr<const Error> error_ ABSL_GUARDED_BY(mutex_);
  int64_t next_token_ ABSL_GUARDED_BY(mutex_) = 1;
  std::map<int64_t, FinishedObserver> observers_ ABSL_GUARDED_BY(mutex_);
};

}  // namespace platform

#endif  // PLATFORM_PROGRESS_PROGRESS_H_
