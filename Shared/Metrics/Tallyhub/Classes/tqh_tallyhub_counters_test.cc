#include "Shared/Metrics/Tallyhub/Classes/tqh_tallyhub_counters.h"

#include <memory>

#include "Shared/Metrics/Tallyhub/Classes/counters.pb.h"
#include "Shared/Metrics/Tallyhub/Classes/fake_clock.h"
#include "Shared/Metrics/Tallyhub/Classes/usage_log_support.pb.h"
#include "gtest/gtest.h"

namespace {

class TallyhubCountersTest : public ::testing::Test {
 protected:
  std::shared_ptr<FakeTQHClock> clock_ = std::make_shared<FakeTQHClock>();
  std::shared_ptr<VANTRx_TQHTallyhubCounters> counters_ =
      std::make_shared<VANTRx_TQHTallyhubCounters>(clock_);
};

tallyhub::wire::MetalogCounterDimensions CounterDimension(int logSource) {
  tallyhub::wire::MetalogCounterDimensions dimension;
  dimension.set_log_source_name(std::to_string(logSource));
  return dimension;
}

TEST(TallyhubCounterNameHashTest, IsTheBigEndianHeadOfTheMd5) {
  EXPECT_EQ(VANTRx_TQHTallyhubCountersRMXMetricHashForString(""), 0xd41d8cd98f00b204u);
  // MD5("abc") = 900150983cd24fb0...
  EXPECT_EQ(VANTRx_TQHTallyhubCountersRMXMetricHashForString("abc"), 0x900150983cd24fb0u);
}

TEST_F(TallyhubCountersTest, AmountsOfOneNameAddUpInOneBucket) {
  clock_->SetUptimeMilliseconds(77);
  counters_->incrementCounterWithName("files", nullptr, 0, 2);
  counters_->incrementCounterWithName("files", nullptr, 0, 3);
  auto taken = counters_->countersProtosAndReset(false);
  ASSERT_TRUE(taken.has_value());
  ASSERT_EQ(taken->size(), 1u);
  const tallyhub::counters::Counters& element = *(*taken)[0];
  EXPECT_FALSE(element.has_dimensions_instance());
  EXPECT_EQ(element.uptime_millis(), 77);
  ASSERT_EQ(element.counter_size(), 1);
  EXPECT_EQ(element.counter(0).hashed_name(),
            VANTRx_TQHTallyhubCountersRMXMetricHashForString("files"));
  ASSERT_EQ(element.counter(0).bucket_size(), 1);
  EXPECT_EQ(element.counter(0).bucket(0).key(), 0);
  EXPECT_EQ(element.counter(0).bucket(0).count(), 5);
}

TEST_F(TallyhubCountersTest, DimensionsKeepElementsApartInFirstUseOrder) {
  const auto first = CounterDimension(1);
  const auto second = CounterDimension(2);
  counters_->incrementCounterWithName("n", &first, 0, 1);
  counters_->incrementCounterWithName("n", &second, 4, 1);
  counters_->incrementCounterWithName("n", nullptr, 0, 1);
  counters_->incrementCounterWithName("n", &first, 0, 1);
  auto taken = counters_->countersProtosAndReset(true);
  ASSERT_TRUE(taken.has_value());
  ASSERT_EQ(taken->size(), 3u);
  EXPECT_EQ((*taken)[0]->dimensions_instance(), first.SerializeAsString());
  EXPECT_EQ((*taken)[0]->counter(0).bucket(0).count(), 2);
  EXPECT_EQ((*taken)[1]->dimensions_instance(), second.SerializeAsString());
  EXPECT_EQ((*taken)[1]->counter(0).bucket(0).key(), 4);
  // The null dimension never matched a dimensioned element.
  EXPECT_FALSE((*taken)[2]->has_dimensions_instance());
  EXPECT_EQ((*taken)[2]->counter(0).bucket(0).count(), 1);
}

TEST_F(TallyhubCountersTest, TakingWithClearingEmptiesTheObject) {
  EXPECT_FALSE(counters_->countersProtosAndReset(true).has_value());
  counters_->incrementCounterWithName("n", nullptr, 0, 1);
  ASSERT_TRUE(counters_->countersProtosAndReset(false).has_value());
  ASSERT_TRUE(counters_->countersProtosAndReset(true).has_value());
  EXPECT_FALSE(counters_->countersProtosAndReset(true).has_value());
  counters_->incrementCounterWithName("n", nullptr, 0, 1);
  counters_->reset();
  EXPECT_FALSE(counters_->countersProtosAndReset(true).has_value());
}

uint64_t fake_raw_nanoseconds = 0;
uint64_t FakeRawNanoseconds() { return fake_raw_nanoseconds; }

int64_t OnlyBucketKey(VANTRx_TQHTallyhubCounters& counters) {
  auto taken = counters.countersProtosAndReset(true);
  if (!taken.has_value() || taken->size() != 1 || (*taken)[0]->counter_size() != 1 ||
      (*taken)[0]->counter(0).bucket_size() != 1) {
    return -1;
  }
  return (*taken)[0]->counter(0).bucket(0).key();
}

TEST_F(TallyhubCountersTest, TimerBucketsAreWholeElapsedMilliseconds) {
  VANTRx_TQHTallyhubTimerHistogram timer("t", counters_, &FakeRawNanoseconds);
  timer.stopAndLogTime();
  EXPECT_FALSE(counters_->countersProtosAndReset(true).has_value());

  fake_raw_nanoseconds = 5000;
  timer.start();
  fake_raw_nanoseconds += 999999;
  timer.stopAndLogTime();
  EXPECT_FALSE(timer.isTimerRunning());
  EXPECT_EQ(OnlyBucketKey(*counters_), 0);

  timer.start();
  fake_raw_nanoseconds += 500000;
  timer.start();  // keeps the first start
  fake_raw_nanoseconds += 500000;
  timer.stopAndLogTime();
  EXPECT_EQ(OnlyBucketKey(*counters_), 1);

  timer.start();
  timer.cancel();
  timer.stopAndLogTime();
  EXPECT_FALSE(counters_->countersProtosAndReset(true).has_value());

  timer.start();
  auto copy = timer.copy();
  EXPECT_FALSE(copy->isTimerRunning());
  EXPECT_EQ(copy->name(), "t");
  EXPECT_EQ(copy->counters(), counters_);
}

TEST_F(TallyhubCountersTest, HandlesIncrementTheirNamedCounter) {
  VANTRx_TQHTallyhubCounterInstance instance("c", counters_);
  VANTRx_TQHTallyhubIntegerHistogram histogram("h", counters_);
  const auto dimension = CounterDimension(3);
  instance.increment();
  instance.incrementWithDimension(&dimension, 4);
  histogram.incrementBucket(9);
  histogram.incrementBucket(9);
  auto taken = counters_->countersProtosAndReset(true);
  ASSERT_TRUE(taken.has_value());
  ASSERT_EQ(taken->size(), 2u);
  const tallyhub::counters::Counters& plain = *(*taken)[0];
  ASSERT_EQ(plain.counter_size(), 2);
  EXPECT_EQ(plain.counter(0).bucket(0).count(), 1);
  EXPECT_EQ(plain.counter(1).hashed_name(),
            VANTRx_TQHTallyhubCountersRMXMetricHashForString("h"));
  EXPECT_EQ(plain.counter(1).bucket(0).key(), 9);
  EXPECT_EQ(plain.counter(1).bucket(0).count(), 2);
  EXPECT_EQ((*taken)[1]->counter(0).bucket(0).count(), 4);

  EXPECT_TRUE(instance == VANTRx_TQHTallyhubCounterInstance("c", counters_));
  EXPECT_FALSE(instance == VANTRx_TQHTallyhubCounterInstance(
                               "c", std::make_shared<VANTRx_TQHTallyhubCounters>(clock_)));
  EXPECT_EQ(instance.hash(), VANTRx_TQHTallyhubCounterInstance("c", counters_).hash());
  EXPECT_NE(instance.description().find(", c>"), std::string::npos);
}

}  // namespace
