#include "thread/thread.h"

#include <pthread.h>
#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "absl/base/internal/sysinfo.h"
#include "absl/strings/str_cat.h"
#include "absl/synchronization/notification.h"
#include "absl/time/clock.h"
#include "base/context.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "testing/fresh_process.h"
#include "thread/live_thread.h"

namespace {

using ::testing::HasSubstr;

thread::Options Joinable() {
  thread::Options options;
  options.set_joinable(true);
  return options;
}

// Runs a function on a joinable thread and joins it.
void RunOnThread(const thread::Options& options, absl::string_view prefix,
                 absl::AnyInvocable<void() &&> fn) {
  ClosureThread t(options, prefix, std::move(fn));
  t.Start();
  t.Join();
}

std::string OsThreadName() {
  char name[32] = {};
  pthread_getname_np(pthread_self(), name, sizeof(name));
  return name;
}

TEST(ThreadNamePrefixTest, ValidCharacters) {
  for (const char* valid : {"", "a1", "-x", "_", "Worker-2_b"}) {
    EXPECT_TRUE(thread::IsValidThreadNamePrefix(valid)) << valid;
  }
  for (const char* invalid : {"1abc", "a b", "a.b", "ä"}) {
    EXPECT_FALSE(thread::IsValidThreadNamePrefix(invalid)) << invalid;
  }
}

TEST(ThreadTest, EmptyPrefixIsNamedUnnamedSlashTid) {
  std::string name, prefix, os_name;
  int tid = 0;
  RunOnThread(Joinable(), "", [&] {
    const LiveThread* self = Thread_GetMyLiveThread();
    ASSERT_NE(self, nullptr);
    name = LiveThread_Name(self);
    prefix = LiveThread_NamePrefix(self);
    tid = absl::base_internal::GetTID();
    EXPECT_EQ(LiveThread_OS_TID(self), tid);
    EXPECT_TRUE(pthread_equal(LiveThread_Pthread_TID(self), pthread_self()));
    EXPECT_NE(LiveThread_Identity(self), nullptr);
    os_name = OsThreadName();
  });
  EXPECT_EQ(prefix, "unnamed");
  EXPECT_EQ(name, absl::StrCat("unnamed/", tid));
  // Linux keeps at most 15 characters of a thread name.
  EXPECT_EQ(os_name, name.substr(0, 15));
}

TEST(ThreadTest, LongNamesAreCutForTheOperatingSystem) {
  std::string name, os_name;
  RunOnThread(Joinable(), "a_rather_long_prefix", [&] {
    name = LiveThread_Name(Thread_GetMyLiveThread());
    os_name = OsThreadName();
  });
  EXPECT_THAT(name, ::testing::StartsWith("a_rather_long_prefix/"));
  EXPECT_EQ(os_name, "a_rather_long_p");
}

TEST(ThreadTest, StackAndGuardSizes) {
  const size_t page = sysconf(_SC_PAGESIZE);
  struct Case {
    int64_t stack_size;
    int64_t guard_size;
    size_t want_stack;
    size_t want_guard;
  };
  const Case cases[] = {
      {0, 0, (1998848 + page - 1) / page * page, 1 << 20},
      {1000, 1, 16384, page},
      {100000, static_cast<int64_t>(3 * page),
       (100000 + page - 1) / page * page, 3 * page},
  };
  for (const Case& c : cases) {
    thread::Options options = Joinable();
    options.set_stack_size(c.stack_size);
    options.set_guard_size(c.guard_size);
    EXPECT_EQ(thread::internal::StackSizeFor(options), c.want_stack);
    EXPECT_EQ(thread::internal::GuardSizeFor(options), c.want_guard);
    size_t stack = 0;
    RunOnThread(options, "sizes", [&] {
      pthread_attr_t attr;
      ASSERT_EQ(pthread_getattr_np(pthread_self(), &attr), 0);
      pthread_attr_getstacksize(&attr, &stack);
      pthread_attr_destroy(&attr);
    });
    // The C library may hand out a larger cached stack.
    EXPECT_GE(stack, c.want_stack) << c.stack_size;
  }
}

TEST(ThreadTest, DefaultOptions) {
  thread::Options options;
  EXPECT_EQ(options.stack_size(), 0);
  EXPECT_EQ(options.guard_size(), 0);
  EXPECT_EQ(options.scheduling_policy(), thread::Options::kNormalScheduling);
  EXPECT_EQ(options.priority(), -1);
  EXPECT_EQ(options.nice_level(), 0);
  EXPECT_FALSE(options.joinable());
}

TEST(ThreadTest, NiceLevelIsAppliedByTheNewThread) {
  const int before = getpriority(PRIO_PROCESS, 0);
  int inside = 0;
  thread::Options options = Joinable();
  options.set_nice_level(2);
  RunOnThread(options, "nice", [&] { inside = getpriority(PRIO_PROCESS, 0); });
  EXPECT_EQ(inside, std::min(before + 2, 19));
}

TEST(ThreadTest, DetachedThreadRunsInItsCreatorsContextAndFreesItself) {
  absl::Notification done;
  std::string status;
  base::SetCurrentThreadStatus("creator");
  StartDetachedThread("detached", [&] {
    status = base::CurrentThreadStatus();
    done.Notify();
  });
  base::SetCurrentThreadStatus(nullptr);
  done.WaitForNotification();
  EXPECT_EQ(status, "creator");
}

TEST(ThreadTest, UnjoinedJoinableThreadIsReported) {
  testing::internal::CaptureStderr();
  pthread_t handle;
  {
    absl::Notification ran;
    ClosureThread t(Joinable(), "unjoined", [&] {
      handle = pthread_self();
      ran.Notify();
    });
    t.Start();
    ran.WaitForNotification();
  }
  EXPECT_THAT(testing::internal::GetCapturedStderr(),
              HasSubstr("Joinable thread was not joined.  This will likely "
                        "leak resources associated with the thread."));
  pthread_join(handle, nullptr);  // what the owner should have done
}

TEST(ThreadTest, InvalidPrefixIsLoggedAndKept) {
  testing::internal::CaptureStderr();
  std::string name;
  RunOnThread(Joinable(), "a.b",
              [&] { name = LiveThread_Name(Thread_GetMyLiveThread()); });
  EXPECT_THAT(testing::internal::GetCapturedStderr(),
              HasSubstr("Thread name prefix \"a.b\" contains a disallowed "
                        "character: names may contain only A-Z, a-z, 0-9, - "
                        "and _ and may not start with a digit."));
  EXPECT_THAT(name, ::testing::StartsWith("a.b/"));
}

TEST(ThreadDeathTest, MisuseStopsTheProcess) {
  // The children start threads: they re-run the test rather than fork a
  // process whose other threads (the timer thread) they would lack.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(
      {
        ClosureThread t(Joinable(), "twice", [] {});
        t.Start();
        t.Start();
      },
      "Thread is not restartable! Do not call Start\\(\\) more than once.");
  EXPECT_DEATH(
      {
        ClosureThread t(Joinable(), "early", [] {});
        t.Join();
      },
      "Thread was not started before attempting to join");
  EXPECT_DEATH(
      {
        ClosureThread t(thread::Options(), "detached", [] {});
        t.Start();
        t.Join();
      },
      "Check failed: options_.joinable\\(\\)");
  EXPECT_DEATH(
      {
        ClosureThread t(Joinable(), "late", [] {});
        t.Start();
        t.SetNamePrefix("later");
      },
      "Only call SetNamePrefix\\(\\) \\*before\\* Start!");
  EXPECT_DEATH(
      {
        ClosureThread t(Joinable(), "late", [] {});
        t.Start();
        t.SetJoinable(false);
      },
      "Check !created_ failed: Only call SetJoinable\\(\\) \\*before\\* "
      "Start!");
  EXPECT_DEATH(
      {
        ClosureThread t(Joinable(), "ok", [] {});
        t.SetNamePrefix("a b");
      },
      "Thread name prefix \"a b\" contains a disallowed character.");
}

TEST(LiveThreadTest, ExternalThreadsRegisterOnce) {
  std::string before, name, again;
  std::thread([&] {
    before = thread::DebugName();
    Thread_RegisterExternalThread("helper");
    const LiveThread* record = Thread_GetMyLiveThread();
    Thread_RegisterExternalThread("other");
    EXPECT_EQ(Thread_GetMyLiveThread(), record);
    name = LiveThread_Name(record);
    thread::InternalSetCurrentFiberName("f");
    again = thread::DebugName();
    thread::InternalSetCurrentFiberName("");
    EXPECT_EQ(thread::DebugName(), name);
  }).join();
  EXPECT_EQ(before, "undefined");
  EXPECT_THAT(name, ::testing::StartsWith("helper/"));
  EXPECT_EQ(again, absl::StrCat("f (", name, ")"));
}

TEST(LiveThreadTest, MainThreadIsRegistered) {
  std::vector<std::string> prefixes;
  LiveThreadList::Iterate(
      [&](LiveThread* t) { prefixes.push_back(LiveThread_NamePrefix(t)); });
  EXPECT_THAT(prefixes, ::testing::Contains("main"));
  EXPECT_TRUE(thread::InternalGetCurrentFiberName().empty());
}

TEST(LiveThreadTest, WalkSkipsNewThreadsAndHoldsBackExitingOnes) {
  // A thread that is visited by the walk exits while the walk is inside its
  // function: its record goes only after the function returns.
  absl::Notification exit_now;
  std::atomic<bool> joined{false};
  ClosureThread exiting(Joinable(), "exiting",
                        [&] { exit_now.WaitForNotification(); });
  exiting.Start();
  while (true) {  // wait until it is registered
    bool found = false;
    LiveThreadList::Iterate([&](LiveThread* t) {
      found |= absl::string_view(LiveThread_NamePrefix(t)) == "exiting";
    });
    if (found) break;
    absl::SleepFor(absl::Milliseconds(1));
  }

  std::vector<std::string> visited;
  std::unique_ptr<ClosureThread> late;
  std::thread joiner;
  LiveThreadList::Iterate([&](LiveThread* t) {
    visited.push_back(LiveThread_NamePrefix(t));
    if (visited.size() == 1) {
      late = std::make_unique<ClosureThread>(Joinable(), "late", [] {});
      late->Start();
      absl::SleepFor(absl::Milliseconds(20));  // registered meanwhile
    }
    if (absl::string_view(LiveThread_NamePrefix(t)) == "exiting") {
      exit_now.Notify();
      joiner = std::thread([&] {
        exiting.Join();
        joined = true;
      });
      absl::SleepFor(absl::Milliseconds(50));
      EXPECT_FALSE(joined.load()) << "record removed during its visit";
    }
  });
  joiner.join();
  late->Join();
  EXPECT_TRUE(joined.load());
  EXPECT_THAT(visited, ::testing::Contains("exiting"));
  EXPECT_THAT(visited, ::testing::Not(::testing::Contains("late")));
}

std::atomic<int> exit_handler_runs{0};

TEST(ThreadTest, ExitHandlersRunForThreadsDyingInsideRun) {
  // Exit handlers stay registered for the life of the process.
  lw_testing::ExpectInFreshProcess([] {
    Thread::RegisterExitHandler([] { exit_handler_runs.fetch_add(1); });
    testing::internal::CaptureStderr();
    RunOnThread(Joinable(), "returns", [] {});
    EXPECT_EQ(exit_handler_runs.load(), 0);
    RunOnThread(Joinable(), "exits", [] { pthread_exit(nullptr); });
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(exit_handler_runs.load(), 1);
  });
}

// A hook added by static initialisation runs once, at the first start.
std::atomic<int> first_start_hook_runs{0};
const bool kHookAdded = [] {
  thread::internal::AddFirstThreadStartHook(
      [] { first_start_hook_runs.fetch_add(1); });
  return true;
}();

TEST(ThreadTest, FirstStartHooksRunOnce) {
  RunOnThread(Joinable(), "one", [] {});
  RunOnThread(Joinable(), "two", [] {});
  EXPECT_EQ(first_start_hook_runs.load(), 1);
  EXPECT_DEATH(thread::internal::AddFirstThreadStartHook([] {}),
               "First-start hooks must be added before any thread starts");
}

}  // namespace
