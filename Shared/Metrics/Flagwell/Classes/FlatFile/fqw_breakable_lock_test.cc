#include "Shared/Metrics/Flagwell/Classes/FlatFile/fqw_breakable_lock.h"

#include <atomic>
#include <limits>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "Shared/Metrics/Flagwell/Classes/FlatFile/fqw_flat_file_testing.h"
#include "Shared/Metrics/Flagwell/Classes/FlatFile/fqw_url.h"
#include "Shared/Metrics/Flagwell/Classes/flag_store_records.pb.h"
#include "Shared/Metrics/Flagwell/Classes/fqw_flagwell_sync_after_configuration.h"
#include "Shared/Metrics/Tallyhub/Classes/fake_clock.h"
#include "absl/synchronization/barrier.h"

namespace {

class FQWBreakableLockTest : public FQWFlatFileTest {
 protected:
  void SetUp() override {
    FQWFlatFileTest::SetUp();
    lock_file_ = *VANTRx_FQWURL::syncerLockFile(nullptr);
    clock_.SetUptimeMilliseconds(1000000);
  }
  void WriteLockRecord(int64_t uptime) {
    experiments::flagwell::ios::BreakableLockData record;
    record.set_lock_uptime_milliseconds(uptime);
    WriteFlatFile(lock_file_, record.SerializeAsString());
  }
  int64_t RecordedUptime() {
    VANTRx_FQWBreakableLock reader(lock_file_, &clock_);
    auto record = reader.fileLockData();
    return record == nullptr ? -1 : record->lock_uptime_milliseconds();
  }
  // Nothing but the lock's own directory is left in the store root.
  void ExpectNoTemporaryLeft() {
    std::vector<std::string> names;
    ASSERT_TRUE(platform::FileManager::ContentsOfDirectory(shared_, &names, nullptr));
    for (const std::string& name : names) {
      EXPECT_TRUE(name == "global" || name == platform::kCacheDirectoryTagName)
          << name;
    }
  }

  std::string lock_file_;
  FakeTQHClock clock_;
};

TEST_F(FQWBreakableLockTest, TakeCheckAndRelease) {
  VANTRx_FQWBreakableLock lock(lock_file_, &clock_);
  EXPECT_FALSE(lock.haveLock());
  ASSERT_TRUE(lock.lockWithError(nullptr));
  EXPECT_TRUE(lock.haveLock());
  EXPECT_EQ(RecordedUptime(), 1000000);
  ExpectNoTemporaryLeft();

  clock_.SetUptimeMilliseconds(1000005);
  platform::ErrorPtr error;
  EXPECT_FALSE(lock.lockWithError(&error));
  EXPECT_EQ(error->code(), -1);
  EXPECT_EQ(RecordedUptime(), 1000000);

  VANTRx_FQWBreakableLock other(lock_file_, &clock_);
  EXPECT_FALSE(other.lockWithError(&error));
  EXPECT_EQ(error->code(), -11);
  EXPECT_EQ(error->domain(), "com.quillon.flagwell");

  lock.unlock();
  EXPECT_FALSE(platform::FileManager::FileExists(lock_file_));
  EXPECT_TRUE(other.lockWithError(nullptr));
  ExpectNoTemporaryLeft();
}

TEST_F(FQWBreakableLockTest, Staleness) {
  struct Case {
    int64_t recorded;
    bool taken;
  } cases[] = {
      {1000000 - 599999, false},
      {1000000 - 600000, false},
      {1000000 - 600001, true},
      {1000000 + 1, true},  // written before the device started
      {std::numeric_limits<int64_t>::min(), true},
      {std::numeric_limits<int64_t>::max(), true},
  };
  for (const Case& c : cases) {
    WriteLockRecord(c.recorded);
    VANTRx_FQWBreakableLock lock(lock_file_, &clock_);
    platform::ErrorPtr error;
    EXPECT_EQ(lock.lockWithError(&error), c.taken) << c.recorded;
    EXPECT_EQ(RecordedUptime(), c.taken ? 1000000 : c.recorded) << c.recorded;
    if (!c.taken) {
      EXPECT_EQ(error->code(), -11);
    }
  }
}

TEST_F(FQWBreakableLockTest, CorruptFileIsRemovedAndTheLockTaken) {
  WriteFlatFile(lock_file_, "\xff\xff\xff");
  VANTRx_FQWBreakableLock lock(lock_file_, &clock_);
  EXPECT_EQ(lock.fileLockData(), nullptr);
  EXPECT_FALSE(platform::FileManager::FileExists(lock_file_));
  WriteFlatFile(lock_file_, "\xff\xff\xff");
  EXPECT_TRUE(lock.lockWithError(nullptr));
  EXPECT_EQ(RecordedUptime(), 1000000);
}

TEST_F(FQWBreakableLockTest, BrokenAndRetakenElsewhere) {
  VANTRx_FQWBreakableLock mine(lock_file_, &clock_);
  ASSERT_TRUE(mine.lockWithError(nullptr));
  WriteLockRecord(999990);
  EXPECT_FALSE(mine.haveLock());
  mine.unlock();
  EXPECT_EQ(RecordedUptime(), 999990);
  platform::ErrorPtr error;
  EXPECT_FALSE(mine.lockWithError(&error));
  EXPECT_EQ(error->code(), -11);
}

TEST_F(FQWBreakableLockTest, RacingTakersOneWinnerPerRound) {
  constexpr int kThreads = 8;
  constexpr int kRounds = 20;
  for (int round = 0; round < kRounds; ++round) {
    clock_.SetUptimeMilliseconds(1000000 + round);
    std::atomic<int> winners{0};
    std::atomic<int> held_elsewhere{0};
    absl::Barrier* start = new absl::Barrier(kThreads);
    std::vector<std::unique_ptr<VANTRx_FQWBreakableLock>> locks;
    for (int i = 0; i < kThreads; ++i) {
      locks.push_back(std::make_unique<VANTRx_FQWBreakableLock>(lock_file_, &clock_));
    }
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i) {
      threads.emplace_back([&, i] {
        if (start->Block()) delete start;
        platform::ErrorPtr error;
        if (locks[i]->lockWithError(&error)) {
          ++winners;
        } else if (error != nullptr && error->code() == -11) {
          ++held_elsewhere;
        }
      });
    }
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(winners.load(), 1) << "round " << round;
    EXPECT_EQ(held_elsewhere.load(), kThreads - 1) << "round " << round;
    for (auto& lock : locks) lock->unlock();
    EXPECT_FALSE(platform::FileManager::FileExists(lock_file_));
  }
  ExpectNoTemporaryLeft();
}

TEST(FQWFlagwellBuildDataTest, SyncAfterAndBaselineChangelist) {
  VANTRx_FQWFlagwellSyncAfterConfiguration request(std::string("p"), 12);
  EXPECT_EQ(request.packageName(), "p");
  EXPECT_EQ(request.servingVersion(), 12);
  EXPECT_EQ(VANTRx_FQWFlagwellBuildData::baselineChangelistAsInt(), -1);
}

}  // namespace
