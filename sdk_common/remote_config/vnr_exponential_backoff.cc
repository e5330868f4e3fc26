#include "sdk_common/remote_config/vnr_exponential_backoff.h"

#include <algorithm>
#include <cstdint>
#include <utility>

#include "absl/random/random.h"
#include "absl/time/time.h"

double VNRExponentialBackoff::currentBackoff() const {
  absl::MutexLock lock(&mutex_);
  return current_backoff_;
}

void VNRExponentialBackoff::increase() {
  absl::MutexLock lock(&mutex_);
  current_backoff_ = std::min(60.0, std::max(1.0, current_backoff_ * 2));
}

void VNRExponentialBackoff::reset() {
  absl::MutexLock lock(&mutex_);
  current_backoff_ = 0;
}

double VNRExponentialBackoff::randomFactor() {
  static absl::Mutex gen_mutex(absl::kConstInit);
  static absl::BitGen* gen = new absl::BitGen();
  uint32_t value;
  {
    absl::MutexLock lock(&gen_mutex);
    value = absl::Uniform<uint32_t>(absl::IntervalClosedClosed, *gen, 0u,
                                    UINT32_MAX);
  }
  return value / 4294967295.0;
}

void VNRExponentialBackoff::dispatchBlock(
    platform::dispatch::Block block,
    const std::shared_ptr<platform::dispatch::Queue>& queue) {
  double delay;
  {
    absl::MutexLock lock(&mutex_);
    delay = randomFactor() * current_backoff_;
  }
  dispatchBlock(std::move(block), queue, delay);
}

void VNRExponentialBackoff::dispatchBlock(
    platform::dispatch::Block block,
    const std::shared_ptr<platform::dispatch::Queue>& queue, double afterDelay) {
  if (queue == nullptr) return;
  auto nanoseconds = static_cast<int64_t>(afterDelay * 1000000000.0);
  queue->AsyncAfter(absl::Nanoseconds(nanoseconds), std::move(block));
}
