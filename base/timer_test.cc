#include "base/timer.h"

#include <cmath>

#include "absl/log/capture_sink.h"
#include "absl/time/clock.h"
#include "absl/time/time.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"

namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::MatchesRegex;

TEST(InverseCeilingTest, ProductNeverTruncatesBelowOne) {
  for (int x : {1, 3, 7, 10, 49, 1000, 2999999, 2147483647}) {
    const double r = InverseCeiling(x);
    EXPECT_GE(static_cast<int>(r * x), 1) << x;
    EXPECT_GE(r, 1.0 / x) << x;
    // The smallest such value: one step down truncates to 0.
    EXPECT_LT(static_cast<int>(std::nextafter(r, 0.0) * x), 1) << x;
  }
  const double third = InverseCeiling(3);
  EXPECT_EQ(static_cast<int>(3 * third), 1);
}

TEST(InverseCeilingDeathTest, RejectsValuesBelowOne) {
  EXPECT_DEATH(InverseCeiling(0), "Check failed: x >= 1");
}

TEST(CycleTimerRootTest, InitFillsConsistentConversions) {
  CycleTimerRoot::Init();
  CycleTimerRoot::Init();  // later calls change nothing
  const double cps = CycleTimerRoot::cycles_per_second_;
  ASSERT_GT(cps, 0.0);
  EXPECT_DOUBLE_EQ(CycleTimerRoot::seconds_per_cycle_, 1.0 / cps);
  EXPECT_EQ(CycleTimerRoot::cycles_per_ms_, static_cast<int32_t>(cps / 1000));
  EXPECT_EQ(CycleTimerRoot::cycles_per_usec_,
            static_cast<int32_t>(cps / 1000000));
  EXPECT_EQ(CycleTimerRoot::ms_per_cycle_,
            InverseCeiling(CycleTimerRoot::cycles_per_ms_));
  EXPECT_EQ(CycleTimerRoot::usec_per_cycle_,
            InverseCeiling(CycleTimerRoot::cycles_per_usec_));
}

TEST(ScopedWallTimeTest, AddsTheScopesDurationToTheAccumulator) {
  double total = 1.0;
  {
    ScopedWallTime timer(&total);
    absl::SleepFor(absl::Milliseconds(20));
  }
  EXPECT_GE(total, 1.019);
  EXPECT_LT(total, 1.0 + 10);
}

TEST(ElapsedTimerTest, LogsOnlySectionsLongerThanTheThreshold) {
  absl::CaptureLogSink capture;
  { ElapsedTimer quick("quick", 100.0); }
  EXPECT_THAT(capture.Messages(), IsEmpty());

  { ElapsedTimer slow("slow section", -1.0); }
  EXPECT_THAT(capture.Messages(),
              ElementsAre(MatchesRegex("slow section: [0-9.e+-]+ ms \\(elapsed\\)")));
}

}  // namespace
