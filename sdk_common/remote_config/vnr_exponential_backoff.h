// Spaces out retried work: each failure doubles the delay (1 s to 60 s), and
// work is submitted after a random share of the current delay.
#ifndef SDK_COMMON_REMOTE_CONFIG_VNR_EXPONENTIAL_BACKOFF_H_
#define SDK_COMMON_REMOTE_CONFIG_VNR_EXPONENTIAL_BACKOFF_H_

#include <memory>

#include "absl/base/thread_annotations.h"
#include "absl/synchronization/mutex.h"
#include "platform/dispatch/dispatch.h"

class VNRExponentialBackoff {
 public:
  VNRExponentialBackoff() = default;
  VNRExponentialBackoff(const VNRExponentialBackoff&) = delete;
  VNRExponentialBackoff& operator=(const VNRExponentialBackoff&) = delete;
  virtual ~VNRExponentialBackoff() = default;

  // Seconds.
  double currentBackoff() const;
  // Doubles the back-off, keeping it within [1, 60].
  void increase();
  void reset();
  // Uniform in [0, 1].
  virtual double randomFactor();
  // Submits `block` to `queue` after randomFactor() times the back-off.
  void dispatchBlock(platform::dispatch::Block block,
                     const std::shared_ptr<platform::dispatch::Queue>& queue);
  // Submits `block` to `queue` after `delay` seconds (whole nanoseconds).
  void dispatchBlock(platform::dispatch::Block block,
                     const std::shared_ptr<platform::dispatch::Queue>& queue,
                     double afterDelay);

 private:
  mutable absl::Mutex mutex_;
  double current_backoff_ ABSL_GUARDED_BY(mutex_) = 0;
};

#endif  // SDK_COMMON_REMOTE_CONFIG_VNR_EXPONENTIAL_BACKOFF_H_
