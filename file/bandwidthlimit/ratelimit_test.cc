#include "file/bandwidthlimit/ratelimit.h"

#include "file/bandwidthlimit/bandwidthlimit.h"
#include "gtest/gtest.h"

namespace file {
namespace bandwidthlimit {
namespace {

TEST(RateLimitTest, WithoutARateThrottleReturnsAtOnce) {
  RateLimit limit(0, RateLimit::kSinceLastThrottle, false);
  EXPECT_FALSE(limit.record_events());
  limit.AddEvent(BandwidthLimit::kCopy, BandwidthLimit::kStart, 0);
  EXPECT_EQ(limit.Throttle(0), 0);
  EXPECT_EQ(limit.Throttle(1 << 20), 0);
}

TEST(BandwidthLimitTest, TheBaseCannotThrottle) {
  BandwidthLimit limit;
  EXPECT_DEATH(limit.Throttle(1), "Throttle not implemented.");
}

}  // namespace
}  // namespace bandwidthlimit
}  // namespace file
