#include "sdk_common/remote_config/vnr_exponential_backoff.h"

#include <vector>

#include "absl/synchronization/notification.h"
#include "gtest/gtest.h"

namespace {

// Records what is submitted; runs nothing by itself.
class RecordingQueue : public platform::dispatch::Queue {
 public:
  RecordingQueue() : Queue("recording") {}
  void Async(platform::dispatch::Block block) override {
    delays.push_back(absl::ZeroDuration());
    blocks.push_back(std::move(block));
  }
  void AsyncAfter(absl::Duration delay, platform::dispatch::Block block) override {
    delays.push_back(delay);
    blocks.push_back(std::move(block));
  }
  std::vector<absl::Duration> delays;
  std::vector<platform::dispatch::Block> blocks;
};

class FixedFactorBackoff : public VNRExponentialBackoff {
 public:
  double randomFactor() override { return 0.25; }
};

TEST(VNRExponentialBackoffTest, IncreaseDoublesWithinOneAndSixty) {
  VNRExponentialBackoff backoff;
  EXPECT_EQ(backoff.currentBackoff(), 0);
  std::vector<double> seen;
  for (int i = 0; i < 8; ++i) {
    backoff.increase();
    seen.push_back(backoff.currentBackoff());
  }
  EXPECT_EQ(seen, (std::vector<double>{1, 2, 4, 8, 16, 32, 60, 60}));
  backoff.reset();
  EXPECT_EQ(backoff.currentBackoff(), 0);
}

TEST(VNRExponentialBackoffTest, RandomFactorStaysInTheUnitInterval) {
  VNRExponentialBackoff backoff;
  for (int i = 0; i < 1000; ++i) {
    double factor = backoff.randomFactor();
    EXPECT_GE(factor, 0.0);
    EXPECT_LE(factor, 1.0);
  }
}

TEST(VNRExponentialBackoffTest, DelayIsTheFactorTimesTheBackoff) {
  auto queue = std::make_shared<RecordingQueue>();
  FixedFactorBackoff backoff;
  backoff.dispatchBlock([] {}, queue);
  for (int i = 0; i < 3; ++i) backoff.increase();  // 4 s
  backoff.dispatchBlock([] {}, queue);
  backoff.dispatchBlock([] {}, queue, 1.5e-9 + 2);
  ASSERT_EQ(queue->delays.size(), 3u);
  EXPECT_EQ(queue->delays[0], absl::ZeroDuration());
  EXPECT_EQ(queue->delays[1], absl::Seconds(1));
  EXPECT_EQ(queue->delays[2], absl::Nanoseconds(2000000001));
}

TEST(VNRExponentialBackoffTest, ZeroBackoffRunsWithoutDelay) {
  auto queue = platform::dispatch::CreateSerialQueue("backoff");
  VNRExponentialBackoff backoff;
  absl::Notification ran;
  backoff.dispatchBlock([&] { ran.Notify(); }, queue);
  EXPECT_TRUE(ran.WaitForNotificationWithTimeout(absl::Seconds(10)));
}

}  // namespace
