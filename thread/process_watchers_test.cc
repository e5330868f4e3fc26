#include "thread/process_watchers.h"

#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <string>
#include <vector>

#include "absl/flags/flag.h"
#include "absl/synchronization/mutex.h"
#include "gtest/gtest.h"
#include "thread/live_thread.h"
#include "thread/thread.h"
#include "util/time/clock.h"

ABSL_FLAG(int32_t, watchers_test_flag, 5, "for SetFlagIfDefault");

namespace thread {
namespace {

Options JoinableWatcherOptions() {
  Options options;
  options.set_joinable(true);
  return options;
}

void RunThread(absl::string_view name) {
  ClosureThread t(JoinableWatcherOptions(), name, [] {});
  t.Start();
  t.Join();
}

std::vector<std::string> LiveThreadNames() {
  std::vector<std::string> names;
  LiveThreadList::Iterate([&](LiveThread* t) {
    names.push_back(LiveThread_NamePrefix(t));
  });
  return names;
}

bool NoCoverage() { return false; }

TEST(ProcessWatchersTest, DefaultFlagsStartNoWatcher) {
  for (int i = 0; i < 3; ++i) RunThread("plain");
  for (const std::string& name : LiveThreadNames()) {
    EXPECT_NE(name, "ExitTimeoutWatcher");
    EXPECT_NE(name, "ThreadLivenessWatcher");
  }
}

TEST(ProcessWatchersTest, ExitTimeouts) {
  struct Case {
    int flag;
    bool coverage;
    int abort_after;
    int exit_after;
  };
  for (const Case& c : {Case{30, false, 30, 15}, Case{30, true, 150, 75},
                        Case{180, false, 180, 15}, Case{1, true, 5, 75}}) {
    const internal::ExitTimeouts t =
        internal::ComputeExitTimeouts(c.flag, c.coverage);
    EXPECT_EQ(t.abort_after_s, c.abort_after) << c.flag;
    EXPECT_EQ(t.exit_after_s, c.exit_after) << c.flag;
  }
}

TEST(ProcessWatchersTest, MemoryReleaseInitializerStartsNoThread) {
  internal::MaybeStartMemoryReleaseThread();
  for (const std::string& name : LiveThreadNames()) {
    EXPECT_NE(name, "MemoryReleaser");
  }
}

TEST(ProcessWatchersTest, SetFlagIfDefaultSetsOnlyUnchangedFlags) {
  SetFlagIfDefault("watchers_test_flag", "7");
  EXPECT_EQ(absl::GetFlag(FLAGS_watchers_test_flag), 7);
  SetFlagIfDefault("watchers_test_flag", "8");
  EXPECT_EQ(absl::GetFlag(FLAGS_watchers_test_flag), 7);
  SetFlagIfDefault("no_such_flag_anywhere", nullptr);  // ignored
}

// The watchers start at the first Thread::Start of a process, so each case
// runs in a fresh child.
class ProcessWatchersDeathTest : public testing::Test {
 protected:
  ProcessWatchersDeathTest() {
    testing::GTEST_FLAG(death_test_style) = "threadsafe";
  }
};

TEST_F(ProcessWatchersDeathTest, HangingExitIsAborted) {
  EXPECT_EXIT(
      {
        absl::SetFlag(&FLAGS_watch_pthread_manager, true);
        absl::SetFlag(&FLAGS_exit_timeout_seconds, 1);
        internal::SetCoverageCheckForTesting(NoCoverage);
        // Runs after the watcher's own handler, which wakes it.
        atexit([] {
          for (;;) pause();
        });
        RunThread("first");
        exit(0);
      },
      testing::KilledBySignal(SIGABRT),
      "exit\\(\\) hanging: killing process with SIGABRT\n");
}

std::atomic<int> liveness_pass{0};
absl::Mutex checks_mu;
std::vector<int>* checked_passes = new std::vector<int>;

void RecordCheck() {
  absl::MutexLock lock(&checks_mu);
  checked_passes->push_back(liveness_pass.load());
}

// In the child: drives the watcher's passes through a simulated clock and
// exits 0 when the check ran on passes 1, 4 and 7.
[[noreturn]] void RunLivenessWatcherPasses() {
  auto* clock = new util::SimulatedClock(absl::UnixEpoch());
  internal::SetLivenessWatcherClockForTesting(clock);
  internal::SetLivenessCheckForTesting(RecordCheck);
  absl::SetFlag(&FLAGS_watch_thread_liveness, true);
  RunThread("first");
  for (int pass = 1; pass <= 8; ++pass) {
    clock->WaitUntilThreadsAsleep(1);
    liveness_pass.store(pass);
    clock->AdvanceTime(absl::Seconds(1));
  }
  clock->WaitUntilThreadsAsleep(1);
  bool watcher_seen = false;
  for (const std::string& name : LiveThreadNames()) {
    watcher_seen |= name == "ThreadLivenessWatcher";
  }
  absl::MutexLock lock(&checks_mu);
  const std::vector<int> expected = {1, 4, 7};
  _exit(watcher_seen && *checked_passes == expected ? 0 : 1);
}

TEST_F(ProcessWatchersDeathTest, LivenessWatcherChecksEveryThirdPass) {
  EXPECT_EXIT(RunLivenessWatcherPasses(), testing::ExitedWithCode(0), "");
}

TEST_F(ProcessWatchersDeathTest, AvoidingBackgroundThreadsBeforeConsulting) {
  EXPECT_EXIT(
      {
        DeprecatedThreadControl::AvoidBackgroundThreads();
        const bool allowed = DeprecatedThreadControl::BackgroundThreadsAllowed();
        _exit(allowed ? 1 : 0);
      },
      testing::ExitedWithCode(0), "");
}

TEST_F(ProcessWatchersDeathTest, AvoidingBackgroundThreadsAfterConsulting) {
  EXPECT_DEATH(
      {
        EXPECT_TRUE(DeprecatedThreadControl::BackgroundThreadsAllowed());
        DeprecatedThreadControl::AvoidBackgroundThreads();
      },
      "Error: Attempt to make single threaded after threads started");
}

}  // namespace
}  // namespace thread
