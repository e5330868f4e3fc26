#include "thread/fiber/channel.h"

#include <atomic>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "absl/time/clock.h"
#include "gtest/gtest.h"

namespace thread {
namespace {

// True when the write has not been taken within a short poll.
bool WriteWouldBlock(Writer<int> w, int value) {
  return SelectUntil(nullptr, absl::InfinitePast(),
                     CaseArray{w.OnWrite(&value)}) == -1;
}

TEST(ChannelTest, RendezvousWriteWaitsForReader) {
  Channel<int> ch(0);
  EXPECT_TRUE(WriteWouldBlock(ch.writer(), 1));
  std::atomic<bool> written{false};
  std::thread t([&] {
    ch.writer().Write(7);
    written = true;
  });
  absl::SleepFor(absl::Milliseconds(20));
  EXPECT_FALSE(written);
  int v = 0;
  EXPECT_TRUE(ch.reader().Read(&v));
  EXPECT_EQ(v, 7);
  t.join();
  EXPECT_TRUE(written);
}

TEST(ChannelTest, BufferedWritesAndOrder) {
  Channel<int> ch(2);
  ch.writer().Write(1);
  ch.writer().Write(2);
  EXPECT_TRUE(WriteWouldBlock(ch.writer(), 9));
  std::atomic<bool> third{false};
  std::thread t([&] {
    ch.writer().Write(3);
    third = true;
  });
  absl::SleepFor(absl::Milliseconds(20));
  EXPECT_FALSE(third);
  int v = 0;
  ASSERT_TRUE(ch.reader().Read(&v));
  EXPECT_EQ(v, 1);
  t.join();
  EXPECT_TRUE(third);
  for (int want : {2, 3}) {
    ASSERT_TRUE(ch.reader().Read(&v));
    EXPECT_EQ(v, want);
  }
}

TEST(ChannelTest, ConcurrentValuesArriveInWriteOrder) {
  for (size_t capacity : {0u, 1u, 5u}) {
    Channel<int> ch(capacity);
    std::thread t([&] {
      for (int i = 0; i < 2000; ++i) ch.writer().Write(i);
      ch.Close();
    });
    int v, expected = 0;
    while (ch.reader().Read(&v)) EXPECT_EQ(v, expected++);
    EXPECT_EQ(expected, 2000);
    t.join();
  }
}

TEST(ChannelTest, SelectReadingAndWritingOneChannelNeverPairsWithItself) {
  Channel<int> ch(0);
  int out = 5, in = 0;
  bool ok = false;
  CaseArray cases = {ch.reader().OnRead(&in, &ok), ch.writer().OnWrite(&out)};
  EXPECT_EQ(SelectUntil(nullptr, absl::Now() + absl::Milliseconds(30), cases),
            -1);
  // Another thread's write pairs with the waiting read case.
  std::thread t([&] { ch.writer().Write(11); });
  int picked = Select(cases);
  t.join();
  if (picked == 0) {
    EXPECT_TRUE(ok);
    EXPECT_EQ(in, 11);
  } else {
    FAIL() << "write case paired with nothing";
  }
}

TEST(ChannelTest, CloseWakesReadersAndDrainsBufferFirst) {
  Channel<int> waiting(0);
  std::vector<std::thread> readers;
  std::atomic<int> failed{0};
  for (int i = 0; i < 3; ++i) {
    readers.emplace_back([&] {
      int v;
      if (!waiting.reader().Read(&v)) failed++;
    });
  }
  absl::SleepFor(absl::Milliseconds(30));
  waiting.Close();
  for (auto& t : readers) t.join();
  EXPECT_EQ(failed, 3);

  Channel<bool> buffered(3);
  buffered.writer().Write(true);
  bool b = false;
  buffered.writer().Write(std::move(b));
  buffered.Close();
  bool v = false;
  ASSERT_TRUE(buffered.reader().Read(&v));
  EXPECT_TRUE(v);
  ASSERT_TRUE(buffered.reader().Read(&v));
  EXPECT_FALSE(v);
  EXPECT_FALSE(buffered.reader().Read(&v));
  EXPECT_FALSE(buffered.reader().Read(&v));
}

TEST(ChannelTest, FunctionValuesAreCopiedAndDestroyed) {
  auto token = std::make_shared<int>(1);
  {
    Channel<std::function<void()>> ch(4);
    std::function<void()> fn = [token] {};
    ch.writer().Write(fn);
    ch.writer().Write(fn);
    std::function<void()> got;
    ASSERT_TRUE(ch.reader().Read(&got));
    EXPECT_TRUE(got);
    EXPECT_EQ(token.use_count(), 4);  // token, fn, got, one buffered
  }
  EXPECT_EQ(token.use_count(), 1);
}

TEST(ChannelDeathTest, Misuse) {
  EXPECT_DEATH(
      {
        Channel<int> ch(1);
        ch.Close();
        ch.Close();
      },
      "Calling Close\\(\\) on closed channel");
  EXPECT_DEATH(
      {
        Channel<int> ch(1);
        ch.Close();
        ch.writer().Write(1);
      },
      "Calling Write\\(\\) on closed channel");
  EXPECT_DEATH(
      {
        Channel<int> ch(0);
        std::atomic<bool> writing{false};
        std::thread t([&] {
          writing = true;
          ch.writer().Write(1);
        });
        // The writer blocks right after it sets the flag; a loaded machine
        // may start the thread late, so wait for the flag before the grace.
        while (!writing) absl::SleepFor(absl::Milliseconds(1));
        absl::SleepFor(absl::Milliseconds(200));
        ch.Close();
        t.join();
      },
      "Calling Close\\(\\) on channel with blocked writers");
}

}  // namespace
}  // namespace thread
