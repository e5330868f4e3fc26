#include "thread/fiber/scheduler_types.h"

#include <atomic>
#include <memory>
#include <set>
#include <thread>
#include <vector>

#include "gtest/gtest.h"

namespace thread {
namespace internal {
namespace {

using base::scheduling::Schedulable;
using base::scheduling::Slot;

struct Counter {
  long value = 0;
  std::atomic<int> inside{0};
  std::atomic<bool> overlapped{false};
};

long Increment(void* arg) {
  auto* c = static_cast<Counter*>(arg);
  if (c->inside.fetch_add(1) != 0) c->overlapped = true;
  long v = ++c->value;
  c->inside.fetch_sub(1);
  return v;
}

TEST(CombinerLockTest, ContendedIncrementsAreExactAndResultsOwn) {
  CombinerLock lock;
  Counter counter;
  constexpr int kThreads = 8, kIterations = 100000;
  std::atomic<bool> results_ok{true};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      // Each caller's own function returns its own tag.
      long tag = t + 1000;
      auto own = [&counter, tag](long* unused) {
        Increment(&counter);
        return tag;
      };
      long dummy = 0;
      for (int i = 0; i < kIterations; ++i) {
        if (lock.InternalApply(&own, &dummy) != tag) results_ok = false;
      }
    });
  }
  for (auto& t : threads) t.join();
  EXPECT_EQ(counter.value, long{kThreads} * kIterations);
  EXPECT_FALSE(counter.overlapped);
  EXPECT_TRUE(results_ok);
}

// Records the thread each section ran on.
struct Recorder {
  std::thread::id ran_on;
  std::atomic<bool>* release;
};

long RecordAndHold(void* arg) {
  auto* r = static_cast<Recorder*>(arg);
  r->ran_on = std::this_thread::get_id();
  while (r->release != nullptr && !r->release->load()) {
  }
  return 7;
}

TEST(CombinerLockTest, NextHolderRunsEveryQueuedRequest) {
  // While a section holds the lock, two requests get queued. The thread that
  // takes the lock next runs both, so the other requester returns its result
  // without ever holding the lock.
  for (int round = 0; round < 20; ++round) {
    CombinerLock lock;
    std::atomic<bool> release{false};
    std::atomic<bool> holding{false};
    Recorder holder{{}, &release};
    std::pair<Recorder*, std::atomic<bool>*> holder_arg(&holder, &holding);
    std::thread h([&] {
      lock.ExecuteLocked(
          [](void* arg) -> long {
            auto* pair =
                static_cast<std::pair<Recorder*, std::atomic<bool>*>*>(arg);
            pair->second->store(true);
            return RecordAndHold(pair->first);
          },
          &holder_arg);
    });
    while (!holding.load()) {
    }
    Recorder requests[2] = {{{}, nullptr}, {{}, nullptr}};
    std::thread::id issuers[2];
    long results[2] = {0, 0};
    std::atomic<int> started{0};
    std::vector<std::thread> requesters;
    for (int i = 0; i < 2; ++i) {
      requesters.emplace_back([&, i] {
        issuers[i] = std::this_thread::get_id();
        started++;
        results[i] = lock.ExecuteLocked(&RecordAndHold, &requests[i]);
      });
    }
    // Let both requests get published before the holder finishes.
    while (started.load() < 2) {
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    release = true;
    for (auto& t : requesters) t.join();
    h.join();
    EXPECT_EQ(results[0], 7);
    EXPECT_EQ(results[1], 7);
    EXPECT_EQ(requests[0].ran_on, requests[1].ran_on);
    EXPECT_TRUE(requests[0].ran_on != issuers[0] ||
                requests[1].ran_on != issuers[1]);
  }
}

void DestroyWithPendingRequest() {
  auto* lock = new CombinerLock;
  std::atomic<bool> release(false);
  Recorder holder;
  holder.release = &release;
  std::thread h([&] { lock->ExecuteLocked(&RecordAndHold, &holder); });
  Recorder requester;
  requester.release = nullptr;
  std::thread r([&] { lock->ExecuteLocked(&RecordAndHold, &requester); });
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  lock->~CombinerLock();
}

TEST(CombinerLockDeathTest, DestroyedWithPendingRequestDies) {
  EXPECT_DEATH(DestroyWithPendingRequest(), "queue not empty");
}

TEST(FixedSlotStackTest, LastInFirstOut) {
  Schedulable a(Schedulable::kSlot), b(Schedulable::kSlot),
      c(Schedulable::kSlot);
  for (int n : {3, 40}) {
    FixedSlotStack stack(n);
    stack.Push(Slot(&a));
    stack.Push(Slot(&b));
    stack.Push(Slot(&c));
    EXPECT_EQ(stack.Pop().schedulable(), &c);
    EXPECT_EQ(stack.Pop().schedulable(), &b);
    EXPECT_EQ(stack.Pop().schedulable(), &a);
  }
}

TEST(FixedSlotStackTest, ConcurrentPushesAndPopsLoseNothing) {
  constexpr int kThreads = 4, kPerThread = 2, kRounds = 20000;
  std::vector<std::unique_ptr<Schedulable>> items;
  for (int i = 0; i < kThreads * kPerThread; ++i) {
    items.push_back(std::make_unique<Schedulable>(Schedulable::kSlot));
  }
  FixedSlotStack stack(kThreads * kPerThread);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      std::vector<Slot> mine;
      for (int i = 0; i < kPerThread; ++i) {
        mine.push_back(Slot(items[t * kPerThread + i].get()));
      }
      for (int round = 0; round < kRounds; ++round) {
        for (Slot s : mine) stack.Push(s);
        for (Slot& s : mine) s = stack.Pop();
      }
      for (Slot s : mine) stack.Push(s);
    });
  }
  for (auto& t : threads) t.join();
  std::set<Schedulable*> seen;
  for (int i = 0; i < kThreads * kPerThread; ++i) {
    seen.insert(stack.Pop().schedulable());
  }
  EXPECT_EQ(seen.size(), items.size());
}

TEST(FixedSlotStackDeathTest, DestroyedNonEmptyDies) {
  Schedulable a(Schedulable::kSlot);
  auto destroy_non_empty = [&] {
    FixedSlotStack stack(2);
    stack.Push(Slot(&a));
  };
  EXPECT_DEATH(destroy_non_empty(), "stack not empty");
}

}  // namespace
}  // namespace internal
}  // namespace thread
