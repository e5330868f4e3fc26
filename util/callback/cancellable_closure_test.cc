#include "util/callback/cancellable_closure.h"

#include <atomic>
#include <thread>

#include "absl/synchronization/notification.h"
#include "absl/time/clock.h"
#include "absl/time/time.h"
#include "gtest/gtest.h"

namespace util {
namespace callback {
namespace {

// Counts its runs and deletions; optionally blocks inside Run until
// released.
class TestClosure : public Closure {
 public:
  explicit TestClosure(std::atomic<int>* runs, std::atomic<int>* deletions,
                       bool block = false)
      : runs_(runs), deletions_(deletions), block_(block) {}
  ~TestClosure() override { ++*deletions_; }
  void Run() override {
    ++*runs_;
    runner = std::this_thread::get_id();
    if (block_) {
      started.Notify();
      release.WaitForNotification();
    }
    delete this;
  }

  static inline std::thread::id runner;
  static inline absl::Notification started;
  static inline absl::Notification release;

 private:
  std::atomic<int>* runs_;
  std::atomic<int>* deletions_;
  const bool block_;
};

int64_t MillisFromNow(absl::Duration d) {
  return absl::ToUnixMillis(absl::Now() + d);
}

TEST(CancellableClosureTest, CancelResultsByState) {
  std::atomic<int> runs{0}, deletions{0};

  // Pending: taken back; the later run does nothing and frees the wrapper.
  auto* wrapper = CancellableClosure::New(new TestClosure(&runs, &deletions));
  Closure* taken = nullptr;
  EXPECT_EQ(wrapper->Cancel(&taken), CancellableClosure::kTakenBack);
  ASSERT_NE(taken, nullptr);
  Closure* again = reinterpret_cast<Closure*>(1);
  EXPECT_EQ(wrapper->Cancel(&again), CancellableClosure::kAlreadyCancelled);
  EXPECT_EQ(again, nullptr);
  EXPECT_TRUE(wrapper->WaitUntil(MillisFromNow(absl::ZeroDuration()), false));
  wrapper->Run();
  wrapper->Unref();
  EXPECT_EQ(runs.load(), 0);
  EXPECT_EQ(deletions.load(), 0);  // the caller owns what it took back

  // Done.
  wrapper = CancellableClosure::New(new TestClosure(&runs, &deletions));
  wrapper->Run();
  EXPECT_EQ(runs.load(), 1);
  Closure* none = reinterpret_cast<Closure*>(1);
  EXPECT_EQ(wrapper->Cancel(&none), CancellableClosure::kAlreadyDone);
  EXPECT_EQ(none, nullptr);
  wrapper->Unref();
  taken->Run();  // runs and frees the closure taken back
  EXPECT_EQ(deletions.load(), 2);
}

TEST(CancellableClosureTest, RunningClosureCannotBeCancelledAndCanBeAwaited) {
  std::atomic<int> runs{0}, deletions{0};
  auto* wrapper = CancellableClosure::New(
      new TestClosure(&runs, &deletions, /*block=*/true));
  wrapper->Ref();  // a second holder, dropped below
  std::thread executor([wrapper] { wrapper->Run(); });
  TestClosure::started.WaitForNotification();

  Closure* taken = reinterpret_cast<Closure*>(1);
  EXPECT_EQ(wrapper->Cancel(&taken), CancellableClosure::kWasRunning);
  EXPECT_EQ(taken, nullptr);
  // A deadline in the past gives up at once.
  EXPECT_FALSE(wrapper->WaitUntil(MillisFromNow(-absl::Seconds(1)), true));

  std::thread releaser([] {
    absl::SleepFor(absl::Milliseconds(50));
    TestClosure::release.Notify();
  });
  EXPECT_TRUE(wrapper->WaitUntil(MillisFromNow(absl::Seconds(30)), true));
  EXPECT_TRUE(
      wrapper->WaitUntil(CancellableClosure::kNoDeadline, /*run=*/true));
  releaser.join();
  executor.join();
  EXPECT_EQ(runs.load(), 1);
  wrapper->Unref();
  wrapper->Unref();
}

TEST(CancellableClosureTest, WaitUntilRunsAPendingClosureOnTheCaller) {
  std::atomic<int> runs{0}, deletions{0};
  auto* wrapper = CancellableClosure::New(new TestClosure(&runs, &deletions));
  EXPECT_TRUE(wrapper->WaitUntil(CancellableClosure::kNoDeadline, true));
  EXPECT_EQ(runs.load(), 1);
  EXPECT_EQ(TestClosure::runner, std::this_thread::get_id());
  std::thread executor([wrapper] { wrapper->Run(); });  // does nothing
  executor.join();
  EXPECT_EQ(runs.load(), 1);
  wrapper->Unref();
  EXPECT_EQ(deletions.load(), 1);
}

TEST(CancellableClosureTest, IsCompleteOnlyForCancelledAndDone) {
  for (int state : {0, 1, 2, 3}) {
    int s = state;
    EXPECT_EQ(IsComplete(&s), state == 1 || state == 3) << state;
  }
}

TEST(CancellableClosureDeathTest, IsNotRepeatable) {
  std::atomic<int> runs{0}, deletions{0};
  auto* wrapper = CancellableClosure::New(new TestClosure(&runs, &deletions));
  EXPECT_FALSE(wrapper->IsRepeatable());
  EXPECT_DEATH(wrapper->CheckIsRepeatable(),
               "cancellable_closure.h:120\\]");
  wrapper->Run();
  wrapper->Unref();
}

}  // namespace
}  // namespace callback
}  // namespace util
