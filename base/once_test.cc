#include "base/once.h"

#include <atomic>
#include <thread>
#include <vector>

#include "absl/synchronization/notification.h"
#include "gtest/gtest.h"

namespace {

std::atomic<int> plain_calls{0};
absl::Notification* release_plain = nullptr;

void SlowPlainInit() {
  ++plain_calls;
  // Keep the word "running" until every thread has arrived.
  release_plain->WaitForNotification();
}

TEST(OnceTest, RacingThreadsRunTheFunctionOnceAndAllWaitForIt) {
  plain_calls = 0;
  std::atomic<uint32_t> once{0};
  absl::Notification release;
  release_plain = &release;
  constexpr int kThreads = 8;
  std::atomic<int> arrived{0};
  std::atomic<int> returned{0};
  std::vector<std::thread> threads;
  for (int i = 0; i < kThreads; ++i) {
    threads.emplace_back([&] {
      ++arrived;
      QuillonOnceInternalInitSchedCoopAndKernel(&once, &SlowPlainInit);
      // Nobody returns before the function finished.
      EXPECT_TRUE(release.HasBeenNotified());
      ++returned;
    });
  }
  while (arrived.load() < kThreads) std::this_thread::yield();
  EXPECT_EQ(returned.load(), 0);
  release.Notify();
  for (std::thread& t : threads) t.join();
  EXPECT_EQ(plain_calls.load(), 1);
  EXPECT_EQ(returned.load(), kThreads);
  EXPECT_EQ(once.load(), kQuillonOnceDone);

  // A done word never runs the function again.
  QuillonOnceInternalInitSchedCoopAndKernel(&once, &SlowPlainInit);
  EXPECT_EQ(plain_calls.load(), 1);
}

void AddOne(int* value) { ++*value; }
void AddTen(void* value) { *static_cast<int*>(value) += 10; }

TEST(OnceTest, ArgumentFormsRunOncePerWordInEitherMode) {
  int value = 0;
  std::atomic<uint32_t> typed{0};
  QuillonOnceInitArg(&typed, &AddOne, &value);
  QuillonOnceInitArg(&typed, &AddOne, &value);
  EXPECT_EQ(value, 1);
  EXPECT_EQ(typed.load(), kQuillonOnceDone);

  std::atomic<uint32_t> kernel_only{0};
  for (int i = 0; i < 2; ++i) {
    QuillonOnceInternalInit(&kernel_only, nullptr, &AddTen, &value,
                            absl::base_internal::SCHEDULE_KERNEL_ONLY);
  }
  EXPECT_EQ(value, 11);
  EXPECT_EQ(kernel_only.load(), kQuillonOnceDone);
}

}  // namespace
