#include "base/walltime.h"

#include <cmath>
#include <limits>

#include "absl/base/internal/cycleclock.h"
#include "absl/time/clock.h"
#include "gtest/gtest.h"

namespace {

TEST(WallTimeTest, ToWallTime) {
  const double inf = std::numeric_limits<double>::infinity();
  EXPECT_EQ(base::ToWallTime(absl::InfinitePast()), -inf);
  EXPECT_EQ(base::ToWallTime(absl::InfiniteFuture()), inf);
  EXPECT_EQ(base::ToWallTime(absl::UnixEpoch()), 0.0);
  EXPECT_EQ(base::ToWallTime(absl::UnixEpoch() + absl::Milliseconds(1500)),
            1.5);
  // Whole seconds plus the fraction: -1 + 0.999999999.
  EXPECT_NEAR(base::ToWallTime(absl::UnixEpoch() - absl::Nanoseconds(1)),
              -1e-9, 1e-15);
  EXPECT_DOUBLE_EQ(base::ToWallTime(absl::FromUnixSeconds(1700000000) +
                                    absl::Microseconds(250)),
                   1700000000.00025);
}

TEST(WallTimeTest, FromWallTime) {
  EXPECT_EQ(base::FromWallTime(1.5), absl::UnixEpoch() + absl::Milliseconds(1500));
  EXPECT_EQ(base::FromWallTime(-2.0), absl::UnixEpoch() - absl::Seconds(2));
  EXPECT_EQ(base::FromWallTime(std::numeric_limits<double>::infinity()),
            absl::InfiniteFuture());
  const absl::Time now = absl::FromUnixMicros(absl::ToUnixMicros(absl::Now()));
  EXPECT_LE(absl::AbsDuration(base::FromWallTime(base::ToWallTime(now)) - now),
            absl::Microseconds(1));
}

TEST(WallTimeTest, CycleRates) {
  EXPECT_GT(WallTime_CPS(), 0);
  EXPECT_NEAR(WallTime_SPC() * static_cast<double>(WallTime_CPS()), 1.0, 1e-6);
}

TEST(WallTimeTest, ConverterReadsWallTimeThenCycles) {
  const double before = base::ToWallTime(absl::Now());
  const int64_t cycles_before = absl::base_internal::CycleClock::Now();
  const auto now = WallTimeConverter::Now();
  EXPECT_GE(now.first, before);
  EXPECT_LT(now.first, before + 60);
  EXPECT_GE(now.second, cycles_before);
}

}  // namespace
