#include "base/mutex_profile.h"

#include "absl/flags/flag.h"
#include "absl/flags/reflection.h"
#include "base/contentionz.h"
#include "gtest/gtest.h"

namespace base {
namespace {

absl::Duration fixed_uptime = absl::Seconds(10);
absl::Duration FixedUptime() { return fixed_uptime; }

void Record(int64_t cycles) {
  void* stack[1] = {reinterpret_cast<void*>(0x1234)};
  internal::RecordContentionzStack(cycles, 1, stack, false);
}

class MutexProfileTest : public testing::Test {
 protected:
  void SetUp() override {
    internal::SetMutexProfileClockForTesting(1e9, FixedUptime);
    absl::SetFlag(&FLAGS_synch_profile_period, 100);
    ResetMutexProfileData();
  }
  void TearDown() override {
    internal::SetMutexProfileClockForTesting(0, nullptr);
  }
  absl::FlagSaver flags_;
};

TEST_F(MutexProfileTest, WaitIsScaledByThePeriod) {
  Record(1000000);
  EXPECT_NEAR(absl::ToDoubleSeconds(GetMutexWaitDurationSinceLastReset()), 0.1,
              1e-9);
}

TEST_F(MutexProfileTest, ResetKeepsTheEarlierWaitInTheTotal) {
  const absl::Duration before = GetMutexWaitTime();
  Record(1000000);
  ResetMutexProfileData();
  EXPECT_EQ(GetMutexWaitDurationSinceLastReset(), absl::ZeroDuration());
  EXPECT_NEAR(absl::ToDoubleSeconds(GetMutexWaitTime() - before), 0.1, 1e-9);
}

TEST_F(MutexProfileTest, PercentageOfTheTimeSinceTheReset) {
  fixed_uptime = absl::Seconds(10);
  ResetMutexProfileData();
  Record(1000000);
  EXPECT_EQ(GetMutexWaitPercentage(), 0);  // no time has passed
  fixed_uptime = absl::Seconds(11);
  EXPECT_NEAR(GetMutexWaitPercentage(), 10, 1e-9);

  int64_t period = 0;
  absl::Duration elapsed;
  std::unique_ptr<Profile> profile = GetMutexProfile(&period, &elapsed);
  EXPECT_EQ(period, 100);
  EXPECT_EQ(elapsed, absl::Seconds(1));
}

}  // namespace
}  // namespace base
