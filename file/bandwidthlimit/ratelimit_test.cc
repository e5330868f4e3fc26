#include "file/bandwidthlimit/ratelimit.h"

#include <cstdint>
#include <limits>
#include <memory>

#include "absl/flags/declare.h"
#include "absl/flags/flag.h"
#include "absl/flags/reflection.h"
#include "absl/time/time.h"
#include "file/bandwidthlimit/bandwidthlimit.h"
#include "gtest/gtest.h"
#include "util/time/clock.h"

ABSL_DECLARE_FLAG(int64_t, copy_bwlimit);

namespace file {
namespace bandwidthlimit {
namespace {

// A simulated clock whose sleeps move it forward, recording each one.
class SteppingClock : public util::SimulatedClock {
 public:
  SteppingClock() : SimulatedClock(absl::FromUnixSeconds(1000000)) {}
  void Sleep(absl::Duration d) override {
    slept += d;
    AdvanceTime(d);
  }
  absl::Duration slept;
};

TEST(RateLimitTest, WithoutARateNothingIsPaced) {
  absl::FlagSaver saver;
  absl::SetFlag(&FLAGS_copy_bwlimit, 0);
  SteppingClock clock;
  RateLimit limit(0, RateLimit::kSinceStart, false, &clock);
  EXPECT_EQ(limit.bandwidth(), 9223372036854775807);
  EXPECT_EQ(limit.Throttle(0), 0);
  EXPECT_EQ(limit.Throttle(1 << 30), 0);
  EXPECT_EQ(limit.ComputeDelay(-1), 0);  // no check without a rate
  EXPECT_EQ(clock.slept, absl::ZeroDuration());

  absl::SetFlag(&FLAGS_copy_bwlimit, 100);
  EXPECT_EQ(limit.bandwidth(), 102400);
  RateLimit slower(1000, RateLimit::kSinceStart, false, &clock);
  EXPECT_EQ(slower.bandwidth(), 1000);
  absl::SetFlag(&FLAGS_copy_bwlimit, std::numeric_limits<int64_t>::max());
  EXPECT_EQ(limit.bandwidth(), std::numeric_limits<int64_t>::max());
}

struct PacingCase {
  RateLimit::Policy policy;
  double third_plan;    // seconds
  absl::Duration pause;  // before the third call
};

class PacingTest : public ::testing::TestWithParam<PacingCase> {};

TEST_P(PacingTest, SleepsAsPlanned) {
  SteppingClock clock;
  RateLimit limit(1000, GetParam().policy, false, &clock);
  EXPECT_EQ(limit.Throttle(0), 0);
  clock.AdvanceTime(absl::Milliseconds(100));
  EXPECT_DOUBLE_EQ(limit.Throttle(500), 0.4);
  EXPECT_EQ(clock.slept, absl::Milliseconds(400));
  clock.AdvanceTime(GetParam().pause);
  EXPECT_DOUBLE_EQ(limit.Throttle(500), GetParam().third_plan);
}

INSTANTIATE_TEST_SUITE_P(
    Policies, PacingTest,
    ::testing::Values(
        // The whole transfer is held to the rate: 1000 bytes take 1 s.
        PacingCase{RateLimit::kSinceStart, 0.5, absl::ZeroDuration()},
        PacingCase{RateLimit::kSinceStart, 0.3, absl::Milliseconds(200)},
        // Each piece on its own, from the end of the previous call.
        PacingCase{RateLimit::kSinceLastThrottle, 0.5, absl::ZeroDuration()},
        PacingCase{RateLimit::kSinceLastThrottle, 0.3,
                   absl::Milliseconds(200)}));

// Sleeps longer than asked, as a sleep with timer slack does.
class OversleepingClock : public SteppingClock {
 public:
  void Sleep(absl::Duration d) override {
    SteppingClock::Sleep(d + absl::Milliseconds(40));
  }
};

TEST(RateLimitTest, OversleepIsSubtractedFromLaterSleeps) {
  OversleepingClock clock;
  RateLimit limit(1000, RateLimit::kSinceLastThrottle, false, &clock);
  limit.Throttle(0);
  EXPECT_DOUBLE_EQ(limit.Throttle(100), 0.1);
  // 40 ms over, averaged with weight 1/4: 10 ms less next time.
  EXPECT_DOUBLE_EQ(limit.Throttle(100), 0.09);
}

TEST(RateLimitTest, DoneStartsANewTransfer) {
  SteppingClock clock;
  RateLimit limit(1000, RateLimit::kSinceStart, false, &clock);
  EXPECT_EQ(limit.ComputeDelay(5000), 0);  // starts, records only
  EXPECT_DOUBLE_EQ(limit.ComputeDelay(0), 5.0);
  limit.Done();
  EXPECT_EQ(limit.ComputeDelay(5000), 0);
  EXPECT_EQ(clock.slept, absl::ZeroDuration());
}

TEST(RateLimitDeathTest, NegativeDeltaWithARate) {
  SteppingClock clock;
  RateLimit limit(1000, RateLimit::kSinceStart, false, &clock);
  EXPECT_DEATH(limit.ComputeDelay(-1), "delta >= 0");
}

TEST(BandwidthLimitTest, EventsComeBackOldestFirst) {
  SteppingClock clock;
  RateLimit limit(0, RateLimit::kSinceStart, true, &clock);
  EXPECT_EQ(limit.GetEvent(), nullptr);
  clock.AdvanceTime(absl::Seconds(3));
  limit.AddEvent(BandwidthLimit::kCopy, BandwidthLimit::kStart, 100);
  clock.AdvanceTime(absl::Milliseconds(250));
  limit.AddEvent(BandwidthLimit::kCopy, BandwidthLimit::kRead, 10);

  std::unique_ptr<BandwidthLimitEvent> start(limit.GetEvent());
  ASSERT_NE(start, nullptr);
  EXPECT_EQ(start->type, BandwidthLimit::kStart);
  EXPECT_EQ(start->bytes, 100);
  EXPECT_EQ(start->duration, absl::ZeroDuration());
  std::unique_ptr<BandwidthLimitEvent> read(limit.GetEvent());
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(read->duration, absl::Milliseconds(250));
  EXPECT_EQ(read->DebugString(),
            "Context: copy; Type: read; Bytes: 10; Duration: 0.250000");
  EXPECT_EQ(limit.GetEvent(), nullptr);
}

TEST(BandwidthLimitTest, NothingIsRecordedWhenRecordingIsOff) {
  RateLimit limit(0, RateLimit::kSinceStart, false);
  limit.AddEvent(BandwidthLimit::kCopy, BandwidthLimit::kStart, 100);
  EXPECT_EQ(limit.GetEvent(), nullptr);
}

TEST(BandwidthLimitTest, Names) {
  EXPECT_STREQ(BandwidthLimit::GetEventTypeName(7), "unknown");
  EXPECT_STREQ(BandwidthLimit::GetEventTypeName(-1), "unknown");
  EXPECT_STREQ(BandwidthLimit::GetEventTypeName(2), "read error");
  EXPECT_STREQ(BandwidthLimit::GetEventTypeName(4), "write error");
  EXPECT_STREQ(BandwidthLimit::GetEventContextName(5), "unknown");
  EXPECT_STREQ(BandwidthLimit::GetEventContextName(0), "unknown");
  EXPECT_STREQ(BandwidthLimit::GetEventContextName(1), "copy");
}

TEST(BandwidthLimitTest, NowIsTheUnixTimeInSeconds) {
  const int64_t before = absl::ToUnixSeconds(absl::Now());
  const int64_t now = BandwidthLimit::Now();
  EXPECT_GE(now, before);
  EXPECT_LE(now, before + 1);
}

// Paces nothing of its own: what the base leaves unimplemented.
class BareLimit : public BandwidthLimit {
 public:
  int64_t bandwidth() const override { return 1; }
};

TEST(BandwidthLimitDeathTest, TheBaseCannotPace) {
  BareLimit limit;
  EXPECT_DEATH(limit.Throttle(1), "Throttle not implemented.");
  EXPECT_DEATH(limit.ComputeDelay(1), "ComputeDelay not implemented.");
}

}  // namespace
}  // namespace bandwidthlimit
}  // namespace file
