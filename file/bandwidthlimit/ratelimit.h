// RateLimit: paces a transfer to a byte rate by sleeping, and corrects its
// sleeps for the oversleep it observes. A limit of rate 0 (and no
// process-wide cap) lets every transfer go at once; the copies use one of
// those when the caller gives no limit.
#ifndef FILE_BANDWIDTHLIMIT_RATELIMIT_H_
#define FILE_BANDWIDTHLIMIT_RATELIMIT_H_

#include <cstdint>

#include "absl/time/time.h"
#include "file/bandwidthlimit/bandwidthlimit.h"

namespace file {
namespace bandwidthlimit {

// Expected use: Throttle(0) before the first piece (it starts the
// transfer), Throttle(n) after each piece of n bytes, Done() before the
// limit is reused for another transfer.
class RateLimit : public BandwidthLimit {
 public:
  // How the wanted time of a piece is measured; any value other than 1
  // behaves as 0.
  enum Policy : int32_t {
    kSinceStart = 0,         // all bytes so far, from the transfer's start
    kSinceLastThrottle = 1,  // the piece alone, from the previous Throttle
  };

  // `bandwidth` in bytes per second; 0 or less: no limit of its own. Time
  // is read, slept and measured on `clock` (not owned; the real clock, whose
  // sleeps go through the runtime's sleep hook, when null).
  RateLimit(int64_t bandwidth, Policy policy, bool record_events,
            util::Clock* clock = nullptr);

  double ComputeDelay(int64_t delta) override;
  // Sleeps as computed (whole milliseconds, less the average oversleep)
  // and accounts `delta`; returns the planned sleep in seconds.
  double Throttle(int64_t delta) override;
  void Done() override;
  int64_t bandwidth() const override { return CleanUpRate(bandwidth_); }

  int64_t configured_bandwidth() const { return bandwidth_; }
  Policy policy() const { return policy_; }

 private:
  const int64_t bandwidth_;
  const Policy policy_;
  // Smoothed difference between slept and planned milliseconds.
  double accumulated_sleep_error_ms_ = 0;
  int64_t bytes_ = 0;
  // The Unix epoch while no transfer has started.
  absl::Time start_time_ = absl::UnixEpoch();
  absl::Time last_time_ = absl::UnixEpoch();
};

}  // namespace bandwidthlimit
}  // namespace file

#endif  // FILE_BANDWIDTHLIMIT_RATELIMIT_H_
