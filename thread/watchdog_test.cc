#include "thread/watchdog.h"

#include <atomic>
#include <memory>
#include <string>
#include <thread>

#include "absl/base/internal/sysinfo.h"
#include "absl/strings/str_format.h"
#include "absl/synchronization/notification.h"
#include "absl/time/clock.h"
#include "base/stack_dump.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "thread/thread.h"

namespace {

using ::testing::HasSubstr;
using ::testing::MatchesRegex;
using ::testing::Not;

std::atomic<int64_t> fake_now_ns{0};
absl::Time FakeNow() {
  return absl::FromUnixNanos(fake_now_ns.load(std::memory_order_relaxed));
}

// Runs the watchdogs on a clock the test moves.
class WatchDogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    start_ = absl::Now();
    Set(start_);
    watchdog_internal::SetClockForTesting(&FakeNow);
  }
  void TearDown() override { watchdog_internal::SetClockForTesting(nullptr); }

  static void Set(absl::Time t) { fake_now_ns = absl::ToUnixNanos(t); }
  // One check at the clock's time: the first check after a clock move sees
  // the approximate clock of the previous one.
  static void CheckAt(absl::Time t) {
    Set(t);
    WatchDog::CheckAlive();
    WatchDog::CheckAlive();
  }

  absl::Time start_;
};

// Counts its runs; optionally blocks the checker until released.
struct Calls {
  void Run(WatchDog* dog) {
    ++count;
    last = dog;
    if (block) {
      started.Notify();
      release.WaitForNotification();
    }
  }
  std::atomic<int> count{0};
  WatchDog* last = nullptr;
  bool block = false;
  absl::Notification started, release;
};

TEST_F(WatchDogTest, TimeoutSettings) {
  WatchDog dog("settings", 300);
  EXPECT_EQ(dog.name(), "settings");
  EXPECT_EQ(dog.SetTimeout(5), 300);
  EXPECT_EQ(dog.timeout_duration(), absl::Seconds(5));
  WatchDog short_dog("short", absl::Milliseconds(2900));
  EXPECT_EQ(short_dog.timeout(), 2);
  WatchDog unnamed;
  EXPECT_EQ(unnamed.name(), "?");
  EXPECT_EQ(unnamed.timeout(), 300);
  EXPECT_FALSE(WatchDog::GetKernelStack(1, nullptr));
}

TEST_F(WatchDogTest, LateOnlyAfterTimeoutPlusSlackAndCallbackRunsOnce) {
  Calls calls;
  WatchDog dog("late", absl::Seconds(1));
  dog.SetCallback(NewPermanentCallback(&calls, &Calls::Run));
  dog.Alive();

  CheckAt(start_ + absl::Seconds(5));  // time-out + 4 s: not yet late
  EXPECT_EQ(calls.count.load(), 0);
  CheckAt(start_ + absl::Seconds(5) + absl::Nanoseconds(1));
  EXPECT_EQ(calls.count.load(), 1);
  EXPECT_EQ(calls.last, &dog);
  // The callback restarted the wait.
  EXPECT_EQ(dog.ReadCurrentState().last_alive,
            start_ + absl::Seconds(5) + absl::Nanoseconds(1));
  CheckAt(start_ + absl::Seconds(6));
  EXPECT_EQ(calls.count.load(), 1);

  // A resting dog is never reported, however old its last Alive().
  dog.Rest();
  CheckAt(start_ + absl::Hours(1));
  EXPECT_EQ(calls.count.load(), 1);
  dog.Alive();
  CheckAt(start_ + absl::Hours(2));
  EXPECT_EQ(calls.count.load(), 2);
}

TEST_F(WatchDogTest, PendingCallbackIsNotHandedOutAgain) {
  Calls calls;
  calls.block = true;
  auto dog = std::make_unique<WatchDog>("pending", absl::Seconds(1));
  dog->SetCallback(NewPermanentCallback(&calls, &Calls::Run));
  Set(start_ + absl::Seconds(10));
  WatchDog::CheckAlive();  // refreshes the approximate clock
  std::thread checker([] { WatchDog::CheckAlive(); });
  calls.started.WaitForNotification();
  WatchDog::CheckAlive();  // the dog's callback is still running
  EXPECT_EQ(calls.count.load(), 1);
  // Destruction waits for the running callback.
  std::thread destroyer([&dog] { dog.reset(); });
  absl::SleepFor(absl::Milliseconds(20));
  calls.release.Notify();
  destroyer.join();
  checker.join();
  EXPECT_EQ(calls.count.load(), 1);
}

TEST_F(WatchDogTest, CallbackMayDestroyItsDog) {
  struct Destroyer {
    void Run(WatchDog* dog) {
      delete dog;
      ++count;
    }
    int count = 0;
  } destroyer;
  auto* dog = new WatchDog("self-destroying", absl::Seconds(1));
  dog->SetCallback(NewPermanentCallback(&destroyer, &Destroyer::Run));
  WatchDog bystander("bystander", absl::Seconds(100));
  CheckAt(start_ + absl::Seconds(10));
  EXPECT_EQ(destroyer.count, 1);
  CheckAt(start_ + absl::Seconds(20));
  EXPECT_EQ(destroyer.count, 1);
}

TEST_F(WatchDogTest, PausedChecksReportNothingAndResumeRestartsEveryWait) {
  Calls calls;
  WatchDog dog("paused", absl::Seconds(1));
  dog.SetCallback(NewPermanentCallback(&calls, &Calls::Run));
  WatchDog::PauseChecks();
  WatchDog::PauseChecks();
  CheckAt(start_ + absl::Seconds(30));
  WatchDog::ResumeChecks();
  CheckAt(start_ + absl::Seconds(40));
  EXPECT_EQ(calls.count.load(), 0);
  Set(start_ + absl::Seconds(50));
  WatchDog::ResumeChecks();
  EXPECT_EQ(dog.ReadCurrentState().last_alive, start_ + absl::Seconds(50));
  CheckAt(start_ + absl::Seconds(53));
  EXPECT_EQ(calls.count.load(), 0);
  CheckAt(start_ + absl::Seconds(56));
  EXPECT_EQ(calls.count.load(), 1);
}

TEST_F(WatchDogTest, StatusOfAFreshDog) {
  WatchDog dog("status", absl::Seconds(7));
  char buffer[200];
  const int n = dog.PrintStatus(buffer, sizeof(buffer));
  const absl::CivilSecond at = absl::LocalTimeZone().At(start_).cs;
  const std::string expected = absl::StrFormat(
      "Thread id %d last called Alive() 0s ago (%02d:%02d:%02d); timeout is "
      "7s; cached_time_diff=0ms\n",
      absl::base_internal::GetTID(), at.hour(), at.minute(), at.second());
  EXPECT_EQ(std::string(buffer), expected);
  EXPECT_EQ(n, static_cast<int>(expected.size()));

  char message[456];
  dog.PrintExpirationMessage(message, sizeof(message), dog.ReadCurrentState());
  EXPECT_EQ(std::string(message),
            absl::StrFormat("Watchdog: status (pthread id: %x, tid: %u) "
                            "expired; ",
                            static_cast<unsigned>(pthread_self()),
                            absl::base_internal::GetTID()) +
                expected);
}

TEST_F(WatchDogTest, StackOfTheWatchedThread) {
  // The calling thread's own stack is taken directly.
  WatchDog mine("mine", absl::Seconds(100));
  mine.Alive();
  std::string own;
  mine.PrintStackTraceTo(&base::DebugWriteToString, &own);
  EXPECT_THAT(own, HasSubstr("@ "));
  EXPECT_THAT(own, Not(HasSubstr("Unable to extract user stack.\n")));
  EXPECT_THAT(own, HasSubstr("Kernel stack unavailable.\n"));

  // Another thread's is not available on this platform.
  absl::Notification ready, done;
  std::unique_ptr<WatchDog> theirs;
  thread::Options options;
  options.set_joinable(true);
  ClosureThread other(options, "watched", [&] {
    theirs = std::make_unique<WatchDog>("theirs", absl::Seconds(100));
    theirs->Alive();
    ready.Notify();
    done.WaitForNotification();
    theirs.reset();
  });
  other.Start();
  ready.WaitForNotification();
  std::string text;
  theirs->PrintStackTraceTo(&base::DebugWriteToString, &text);
  EXPECT_EQ(text, "Unable to extract user stack.\nKernel stack unavailable.\n");
  done.Notify();
  other.Join();
}

using WatchDogDeathTest = WatchDogTest;

TEST_F(WatchDogDeathTest, InvalidSettingsAreFatal) {
  EXPECT_DEATH(WatchDog("short", absl::Milliseconds(999)),
               "Check failed: timeout >= VANTRx_absl::Seconds\\(1\\) "
               "\\(999ms vs. 1s\\)");
  WatchDog dog("settings", 10);
  EXPECT_DEATH(dog.SetTimeoutDuration(absl::ZeroDuration()),
               "Check failed: timeout > VANTRx_absl::ZeroDuration\\(\\)");
  Calls calls;
  EXPECT_DEATH(dog.SetCallback(NewCallback(&calls, &Calls::Run)),
               "callback should be NULL or repeatable");
}

TEST_F(WatchDogDeathTest, UnfedDogStopsTheProcess) {
  // The child starts the dog's thread: it re-runs the test rather than fork.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(
      {
        WatchDog dog("unfed", absl::Seconds(1));
        dog.Alive();
        CheckAt(start_ + absl::Seconds(10));
      },
      "Watchdog: unfed \\(pthread id: [0-9a-f]+, tid: [0-9]+\\) expired; "
      "Thread id [0-9]+ last called Alive\\(\\) 10s ago "
      "\\([0-9:]+\\); timeout is 1s; cached_time_diff=0ms");
}

}  // namespace
