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

// Counts its runs and deletions; with notifications, says when Run starts
// and blocks there until released.
class TestClosure : public Closure {
 public:
  explicit TestClosure(std::atomic<int>* runs, std::atomic<int>* deletions,
                       absl::Notification* started = nullptr,
                       absl::Notification* release = nullptr)
      : runs_(runs), deletions_(deletions), started_(started), release_(release) {}
  ~TestClosure() override { ++*deletions_; }
  void Run() override {
    ++*runs_;
    runner = std::this_thread::get_id();
    if (started_ != nullptr) started_->Notify();
    if (release_ != nullptr) release_->WaitForNotification();
    delete this;
  }

  static inline std::thread::id runner;

 private:
  std::atomic<int>* runs_;
  std::atomic<int>* deletions_;
  absl::Notification* const started_;
  absl::Notification* const release_;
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
  absl::Notification started;
  absl::Notification release;
  auto* wrapper = CancellableClosure::New(
      new TestClosure(&runs, &deletions, &started, &release));
  wrapper->Ref();  // a second holder, dropped below
  std::thread executor([wrapper] { wrapper->Run(); });
  started.WaitForNotification();

  Closure* taken = reinterpret_cast<Closure*>(1);
  EXPECT_EQ(wrapper->Cancel(&taken), CancellableClosure::kWasRunning);
  EXPECT_EQ(taken, nullptr);
  // A deadline in the past gives up at once.
  EXPECT_FALSE(wrapper->WaitUntil(MillisFromNow(-absl::Seconds(1)), true));

  std::thread releaser([&release] {
    absl::SleepFor(absl::Milliseconds(50));
    release.Notify();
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
