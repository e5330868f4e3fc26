#include "file/bandwidthlimit/ratelimit.h"

#include <cstdint>

namespace file {
namespace bandwidthlimit {

RateLimit::RateLimit(int64_t bandwidth, Policy policy, bool record_events)
    : BandwidthLimit(record_events), bandwidth_(bandwidth), policy_(policy) {}

double RateLimit::Throttle(int64_t delta) { return 0; }

}  // namespace bandwidthlimit
}  // namespace file
