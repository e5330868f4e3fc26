#include "platform/progress/progress.h"

#include <utility>
#include <vector>

namespace platform {

Progress::Progress(int64_t total_unit_count) : total_(total_unit_count) {}

std::shared_ptr<Progress> Progress::WithTotalUnitCount(int64_t total) {
  return std::make_shared<Progress>(total);
}

int64_t Progress::total_unit_count() const {
  absl::MutexLock lock(&mutex_);
  return total_;
}

int64_t Progress::completed_unit_count() const {
  absl::MutexLock lock(&mutex_);
  return completed_;
}

bool Progress::FinishedLocked() const {
  return total_ > 0 && completed_ >= total_;
}

bool Progress::is_finished() const {
  absl::MutexLock lock(&mutex_);
  return FinishedLocked();
}

std::shared_ptr<const Error> Progress::error() const {
  absl::MutexLock lock(&mutex_);
  return error_;
}

void Progress::set_error(std::shared_ptr<const Error> error) {
  absl::MutexLock lock(&mutex_);
  error_ = std::move(error);
}

void Progress::set_total_unit_count(int64_t total) {
  bool was;
  {
    absl::MutexLock lock(&mutex_);
    was = FinishedLocked();
    total_ = total;
  }
  NotifyIfChanged(was);
}

void Progress::set_completed_unit_count(int64_t completed) {
  bool was;
  {
    absl::MutexLock lock(&mutex_);
    was = FinishedLocked();
    completed_ = completed;
  }
  NotifyIfChanged(was);
}

void Progress::NotifyIfChanged(bool was_finished) {
  std::vector<FinishedObserver> to_call;
  bool now;
  {
    absl::MutexLock lock(&mutex_);
    now = FinishedLocked();
    if (now == was_finished) return;
    for (const auto& entry : observers_) to_call.push_back(entry.second);
  }
  for (const auto& observer : to_call) observer(now);
}

bool Progress::cancellable() const {
  absl::MutexLock lock(&mutex_);
  return cancellable_;
}
void Progress::set_cancellable(bool value) {
  absl::MutexLock lock(&mutex_);
  cancellable_ = value;
}
bool Progress::pausable() const {
  absl::MutexLock lock(&mutex_);
  return pausable_;
}
void Progress::set_pausable(bool value) {
  absl::MutexLock lock(&mutex_);
  pausable_ = value;
}
bool Progress::is_cancelled() const {
  absl::MutexLock lock(&mutex_);
  return cancelled_;
}
bool Progress::is_paused() const {
  absl::MutexLock lock(&mutex_);
  return paused_;
}
void Progress::Cancel() {
  absl::MutexLock lock(&mutex_);
  cancelled_ = true;
}
void Progress::Pause() {
  absl::MutexLock lock(&mutex_);
  paused_ = true;
}
void Progress::Resume() {
  absl::MutexLock lock(&mutex_);
  paused_ = false;
}

int64_t Progress::AddFinishedObserver(FinishedObserver observer) {
  absl::MutexLock lock(&mutex_);
  int64_t token = next_token_++;
  observers_[token] = std::move(observer);
  return token;
}

void Progress::RemoveFinishedObserver(int64_t token) {
  absl::MutexLock lock(&mutex_);
  observers_.erase(token);
}

}  // namespace platform
