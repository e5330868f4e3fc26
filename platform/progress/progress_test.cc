#include "platform/progress/progress.h"

#include <vector>

#include "gtest/gtest.h"

namespace platform {
namespace {

TEST(ProgressTest, FinishedNeedsAPositiveTotal) {
  Progress progress;
  EXPECT_FALSE(progress.is_finished());
  progress.set_total_unit_count(10);
  progress.set_completed_unit_count(9);
  EXPECT_FALSE(progress.is_finished());
  progress.set_completed_unit_count(12);
  EXPECT_TRUE(progress.is_finished());
}

TEST(ProgressTest, ObserversHearOnlyChangesOfFinished) {
  Progress progress(2);
  std::vector<bool> heard;
  int64_t token =
      progress.AddFinishedObserver([&](bool finished) { heard.push_back(finished); });
  progress.set_completed_unit_count(1);
  progress.set_completed_unit_count(2);
  progress.set_completed_unit_count(3);
  progress.set_total_unit_count(5);
  progress.RemoveFinishedObserver(token);
  progress.set_completed_unit_count(5);
  EXPECT_EQ(heard, (std::vector<bool>{true, false}));
}

TEST(ProgressTest, CancelAndPauseFlags) {
  Progress progress(1);
  EXPECT_TRUE(progress.cancellable());
  EXPECT_FALSE(progress.pausable());
  progress.Cancel();
  progress.Pause();
  EXPECT_TRUE(progress.is_cancelled());
  EXPECT_TRUE(progress.is_paused());
  progress.Resume();
  EXPECT_FALSE(progress.is_paused());
}

}  // namespace
}  // namespace platform
