#include "base/per_thread.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "absl/synchronization/blocking_counter.h"
#include "absl/synchronization/mutex.h"
#include "absl/synchronization/notification.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"

namespace {

using ::testing::ElementsAre;

void SetSlot(std::atomic<int>* key, void* value) {
  *PerThread::Slot(PerThread::Data(true), key->load()) = value;
}

template <typename F>
void RunInThread(F f) {
  std::thread(f).join();
}

TEST(PerThreadDeathTest, FirstKeyIsSlotOneAndKeysAreNotReallocated) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");  // a fresh process
  EXPECT_EXIT(
      {
        static std::atomic<int> first{0};
        static std::atomic<int> second{0};
        PerThread::AllocateInternal(&first, nullptr);
        const int first_key = first.load();
        PerThread::AllocateInternal(&first, nullptr);
        PerThread::AllocateInternal(&second, nullptr);
        std::exit(first_key == 8 && first.load() == 8 && second.load() == 16
                      ? 0
                      : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST(PerThreadDeathTest, RunningOutOfKeysDies) {
  EXPECT_DEATH(
      {
        static std::atomic<int> keys[PerThread::kPerThreadSlots];
        for (std::atomic<int>& key : keys) {
          PerThread::AllocateInternal(&key, nullptr);
        }
      },
      "Check next_free_key < kPerThreadSlots failed: too many PerThread keys "
      "in use");
}

TEST(PerThreadTest, QueryCreatesNothingAndCreatedBlockIsZeroAndStable) {
  RunInThread([] {
    EXPECT_EQ(PerThread::Data(false), nullptr);
    EXPECT_EQ(PerThread::Data(false), nullptr);
    void** block = static_cast<void**>(PerThread::Data(true));
    ASSERT_NE(block, nullptr);
    for (int i = 0; i < PerThread::kPerThreadSlots; ++i) {
      ASSERT_EQ(block[i], nullptr) << i;
    }
    EXPECT_EQ(PerThread::Data(true), block);
    EXPECT_EQ(PerThread::Data(false), block);
  });
}

TEST(PerThreadTest, ThreadsGetTheirOwnBlocks) {
  void* main_block = PerThread::Data(true);
  void* other_block = nullptr;
  RunInThread([&] { other_block = PerThread::Data(true); });
  EXPECT_NE(other_block, nullptr);
  EXPECT_NE(other_block, main_block);
}

// Threads that start together take blocks from regions the allocator maps
// for one of them; each clears its own. More threads than one region serves.
TEST(PerThreadTest, ThreadsStartedTogetherGetDistinctClearedBlocks) {
  constexpr int kThreads = 32;
  absl::BlockingCounter allocated(kThreads);
  absl::Notification all_allocated;
  std::vector<void*> blocks(kThreads);
  std::vector<std::thread> threads;
  for (int i = 0; i < kThreads; ++i) {
    threads.emplace_back([&, i] {
      blocks[i] = PerThread::Data(true);
      allocated.DecrementCount();
      // An exiting thread's block would serve the next one.
      all_allocated.WaitForNotification();
    });
  }
  allocated.Wait();
  all_allocated.Notify();
  for (std::thread& thread : threads) thread.join();
  std::sort(blocks.begin(), blocks.end());
  EXPECT_EQ(std::unique(blocks.begin(), blocks.end()), blocks.end());
  EXPECT_NE(blocks.front(), nullptr);
}

TEST(PerThreadTest, SlowPathUsesThePlatformKeyWhenTheBucketIsFull) {
  RunInThread([] {
    void* block = PerThread::Data(true);
    int other = 0;
    PerThread::CacheEntry bucket[4];
    for (int i = 0; i < 4; ++i) {
      bucket[i].page = 100 + i;
      bucket[i].data = &other;
    }
    EXPECT_EQ(PerThread::DataSlowPathNonTLS(false, 0, 555, bucket), block);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(bucket[i].page.load(), 100 + i);

    // A match among the entries not yet compared wins.
    EXPECT_EQ(PerThread::DataSlowPathNonTLS(false, 2, 103, bucket), &other);

    // A free entry is claimed for the page.
    bucket[2].page = 0;
    bucket[2].data = nullptr;
    EXPECT_EQ(PerThread::DataSlowPathNonTLS(false, 0, 555, bucket), block);
    EXPECT_EQ(bucket[2].page.load(), 555);
    EXPECT_EQ(bucket[2].data.load(), block);
  });
}

TEST(PerThreadTest, SlowPathOnAThreadWithoutBlockCachesNothing) {
  RunInThread([] {
    PerThread::CacheEntry bucket[4] = {};
    EXPECT_EQ(PerThread::DataSlowPathNonTLS(false, 0, 555, bucket), nullptr);
    for (const PerThread::CacheEntry& entry : bucket) {
      EXPECT_EQ(entry.page.load(), 0);
    }
  });
}

// Thread-exit destructors record what they see here.
absl::Mutex events_mutex;
std::vector<std::string>* events = new std::vector<std::string>;

void Record(const std::string& event) {
  absl::MutexLock lock(&events_mutex);
  events->push_back(event);
}

std::vector<std::string> TakeEvents() {
  absl::MutexLock lock(&events_mutex);
  std::vector<std::string> taken;
  taken.swap(*events);
  return taken;
}

int marker = 0;

std::atomic<int> lower_key{0};
std::atomic<int> higher_key{0};

TEST(PerThreadTest, DestructorSettingAnEarlierSlotCausesAnotherPass) {
  // Allocated first, so its slot comes first in a pass.
  PerThread::AllocateInternal(&lower_key, [](void*) { Record("lower"); });
  PerThread::AllocateInternal(&higher_key, [](void*) {
    Record("higher");
    SetSlot(&lower_key, &marker);
  });
  ASSERT_LT(lower_key.load(), higher_key.load());
  RunInThread([] { SetSlot(&higher_key, &marker); });
  EXPECT_THAT(TakeEvents(), ElementsAre("higher", "lower"));
}

std::atomic<int> static_block_key{0};

TEST(PerThreadTest, StaticBlockSlowPathServesTheThreadAndIsKeptAtExit) {
  PerThread::AllocateInternal(&static_block_key,
                              [](void*) { Record("static block slot"); });
  RunInThread([] {
    void* block = PerThread::DataSlowPathTLS();
    EXPECT_EQ(block, PerThread::per_thread_data);
    EXPECT_EQ(PerThread::per_thread_data[0], block);
    EXPECT_EQ(PerThread::Data(false), block);
    SetSlot(&static_block_key, &marker);
  });
  // Thread exit ran the slot's destructor and cleared the first word; the
  // static block was not handed to the allocator.
  EXPECT_THAT(TakeEvents(), ElementsAre("static block slot"));
  EXPECT_EQ(PerThread::per_thread_data[0], nullptr);
}

std::atomic<int> self_key{0};

TEST(PerThreadTest, DestructorChainStopsAfterFourPasses) {
  PerThread::AllocateInternal(&self_key, [](void* value) {
    Record("pass");
    SetSlot(&self_key, value);  // dropped after the last pass
  });
  RunInThread([] { SetSlot(&self_key, &marker); });
  EXPECT_EQ(TakeEvents().size(), 4u);
}

std::atomic<int> plain_key{0};
std::atomic<int> reader_key{0};

TEST(PerThreadTest, DestructorsStillSeeTheThreadsOtherVariables) {
  PerThread::AllocateInternal(&plain_key, nullptr);
  PerThread::AllocateInternal(&reader_key, [](void*) {
    void* block = PerThread::Data(false);
    Record(block != nullptr &&
                   *PerThread::Slot(block, plain_key.load()) == &marker
               ? "seen"
               : "lost");
  });
  RunInThread([] {
    SetSlot(&plain_key, &marker);
    SetSlot(&reader_key, &marker);
  });
  EXPECT_THAT(TakeEvents(), ElementsAre("seen"));
}

std::atomic<int> purge_key{0};

TEST(PerThreadTest, ExitPurgesTheStackTableAndLaterThreadsStartAfresh) {
  PerThread::AllocateInternal(&purge_key, nullptr);
  void* block = nullptr;
  RunInThread([&] {
    block = PerThread::Data(true);
    SetSlot(&purge_key, &marker);
  });
  for (const PerThread::CacheEntry& entry : PerThread::per_thread_cache) {
    EXPECT_NE(entry.data.load(), block);
  }
  // Thread stacks are reused, so this thread very likely runs on the pages
  // the first one cached.
  RunInThread([] { EXPECT_EQ(PerThread::Data(false), nullptr); });
}

struct Counted {
  static std::atomic<int> destroyed;
  ~Counted() { ++destroyed; }
  int value = 0;
};
std::atomic<int> Counted::destroyed{0};

PER_THREAD_VARIABLE(Counted, counted);

TEST(PerThreadTest, PerThreadVariableIsPerThreadAndDestroyedAtExit) {
  const int destroyed = Counted::destroyed.load();
  RunInThread([destroyed] {
    EXPECT_EQ(ThreadLocal_counted::Query(), nullptr);
    ThreadLocal_counted().pointer()->value = 1;
    EXPECT_EQ(ThreadLocal_counted::Query()->value, 1);
    RunInThread([] {
      EXPECT_EQ(ThreadLocal_counted::Query(), nullptr);
      EXPECT_EQ(ThreadLocal_counted().pointer()->value, 0);
    });
    EXPECT_EQ(Counted::destroyed.load(), destroyed + 1);
    EXPECT_EQ(ThreadLocal_counted::Query()->value, 1);
  });
  EXPECT_EQ(Counted::destroyed.load(), destroyed + 2);
}

}  // namespace
