// RateLimit: paces a transfer to a byte rate. A limit of rate 0 (and no
// process-wide cap) lets every transfer go at once; the copies use one of
// those when the caller gives no limit.
#ifndef FILE_BANDWIDTHLIMIT_RATELIMIT_H_
#define FILE_BANDWIDTHLIMIT_RATELIMIT_H_

#include <cstdint>

#include "file/bandwidthlimit/bandwidthlimit.h"

namespace file {
namespace bandwidthlimit {

class RateLimit : public BandwidthLimit {
 public:
  // How the wanted time of a piece is measured.
  enum Policy : int32_t {
    kSinceStart = 0,         // all bytes so far, from the first Throttle
    kSinceLastThrottle = 1,  // the piece alone, from the previous Throttle
  };

  // `bandwidth` in bytes per second; 0 or less: no limit of its own.
  RateLimit(int64_t bandwidth, Policy policy, bool record_events);

  // Paces nothing yet: returns at once, as a limit without a rate does.
  double Throttle(int64_t delta) override;

  int64_t configured_bandwidth() const { return bandwidth_; }
  Policy policy() const { return policy_; }

 private:
  const int64_t bandwidth_;
  const Policy policy_;
};

}  // namespace bandwidthlimit
}  // namespace file

#endif  // FILE_BANDWIDTHLIMIT_RATELIMIT_H_
