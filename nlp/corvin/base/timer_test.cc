#include "nlp/corvin/base/timer.h"

#include "gtest/gtest.h"

namespace corvin_base {
namespace {

TEST(TimerTest, CyclesMeasureFromTheirMark) {
  Timer timer;
  EXPECT_FALSE(timer.IsRunning());
  EXPECT_EQ(timer.WallInNsec(), 0);
  EXPECT_EQ(timer.CPUInNsec(), 0);
  timer.Restart();
  EXPECT_TRUE(timer.IsRunning());
  Timer::Cycle cycle;
  timer.Restart(&cycle);
  EXPECT_GE(cycle.wall_mark, 0);
  EXPECT_GE(cycle.cpu_mark, 0);
  // Burn some CPU time on this thread.
  volatile uint64_t sink = 0;
  for (int i = 0; i < 2000000; ++i) sink = sink + i;
  timer.Get(&cycle);
  EXPECT_GT(cycle.cpu_nsec, 0);
  EXPECT_GE(cycle.wall_nsec, 0);
  EXPECT_GE(timer.WallInNsec(), cycle.wall_mark + cycle.wall_nsec);
  EXPECT_GE(timer.CPUInNsec(), cycle.cpu_mark + cycle.cpu_nsec);
}

TEST(TimerDeathTest, CyclesNeedARunningTimer) {
  Timer timer;
  Timer::Cycle cycle;
  EXPECT_DEATH(timer.Restart(&cycle), "IsRunning\\(\\)");
  EXPECT_DEATH(timer.Get(&cycle), "is_running_");
}

}  // namespace
}  // namespace corvin_base
