#include "base/quillon_initializer.h"

#include <new>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "absl/flags/flag.h"
#include "absl/log/capture_sink.h"
#include "absl/synchronization/mutex.h"
#include "absl/synchronization/notification.h"
#include "absl/time/clock.h"
#include "absl/time/time.h"
#include "base/logging_dirs.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "testing/fresh_process.h"

namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::MatchesRegex;

absl::Mutex trace_mu;
std::vector<std::string>& Trace() {
  static auto* trace = new std::vector<std::string>;
  return *trace;
}
void RecordRun(const std::string& event) {
  absl::MutexLock lock(&trace_mu);
  Trace().push_back(event);
}
std::vector<std::string> TakeTrace() {
  absl::MutexLock lock(&trace_mu);
  std::vector<std::string> trace;
  trace.swap(Trace());
  return trace;
}

void NoOp() {}

// Initialisers run at most once per process, and some tests register more:
// each test runs in a fresh process.

// "consumer" sorts before "provider" and is registered first, yet runs after
// it.
REGISTER_INITIALIZER(ordering, consumer, RecordRun("consumer"));
REGISTER_INITIALIZER(ordering, provider, RecordRun("provider"));
REGISTER_INITIALIZER_SEQUENCE(ordering, provider, consumer);

TEST(QuillonInitializerTest, DependencyRunsFirstAndEachRunsOnce) {
  lw_testing::ExpectInFreshProcess([] {
    TakeTrace();
    QuillonInitializer::RunInitializers(base::internal::LiteralTag(), "ordering");
    QuillonInitializer::RunInitializers(base::internal::LiteralTag(), "ordering");
    EXPECT_THAT(TakeTrace(), ElementsAre("provider", "consumer"));
    QuillonInitializer::RunInitializers(base::internal::LiteralTag(),
                                        "no such type");
  });
}

// top after middle after leaf; top's function requires "extra" itself.
REGISTER_INITIALIZER(required, leaf, RecordRun("leaf"));
REGISTER_INITIALIZER(required, middle, RecordRun("middle"));
REGISTER_INITIALIZER(required, extra, RecordRun("extra"));
REGISTER_INITIALIZER(required, top, {
  REQUIRE_INITIALIZED(required, extra);
  RecordRun("top");
});
REGISTER_INITIALIZER_SEQUENCE(required, leaf, middle);
REGISTER_INITIALIZER_SEQUENCE(required, middle, top);

TEST(QuillonInitializerTest, RequireRunsDependenciesAndNestsOnOneThread) {
  lw_testing::ExpectInFreshProcess([] {
    TakeTrace();
    REQUIRE_INITIALIZED(required, top);
    EXPECT_THAT(TakeTrace(), ElementsAre("leaf", "middle", "extra", "top"));
    QuillonInitializer::RunInitializers(base::internal::LiteralTag(), "required");
    REQUIRE_INITIALIZED(required, leaf);
    EXPECT_THAT(TakeTrace(), IsEmpty());
  });
}

REGISTER_INITIALIZER(late, early, RecordRun("early"));

TEST(QuillonInitializerTest, LateRegistrationIsLoggedAndRunsLater) {
  lw_testing::ExpectInFreshProcess([] {
    TakeTrace();
    QuillonInitializer::RunInitializers(base::internal::LiteralTag(), "late");
    absl::CaptureLogSink capture;
    // Never destroyed, like the static objects.
    new QuillonInitializer(base::internal::LiteralTag(), "late", "tardy",
                           [] { RecordRun("tardy"); });
    EXPECT_THAT(capture.Messages(),
                ElementsAre("Registering initializer 'tardy' too late: some "
                            "initializers of type 'late' have executed"));
    QuillonInitializer::RunInitializers(base::internal::LiteralTag(), "late");
    EXPECT_THAT(TakeTrace(), ElementsAre("early", "tardy"));
  });
}

REGISTER_INITIALIZER(repeated, base_one, NoOp());
REGISTER_INITIALIZER(repeated, user, NoOp());
REGISTER_INITIALIZER_SEQUENCE(repeated, base_one, user);

TEST(QuillonInitializerTest, RepeatedDependencyIsLoggedAndIgnored) {
  absl::CaptureLogSink capture;
  QuillonInitializer::DependencyRegisterer again(
      base::internal::LiteralTag(), "repeated", "user",
      &quillon_initializer_repeated_user,
      QuillonInitializer::Dependency("base_one",
                                     &quillon_initializer_repeated_base_one));
  EXPECT_THAT(capture.Messages(),
              ElementsAre("Repeated dependency declaration to run 'base_one' "
                          "before 'user'"));
}

std::set<std::string> seen_running;
REGISTER_MODULE_INITIALIZER(running_probe,
                            QuillonInitializerGetModuleRunning(&seen_running));

TEST(QuillonInitializerTest, ModuleRunningSetNamesExecutingModules) {
  lw_testing::ExpectInFreshProcess([] {
    std::set<std::string> running = {"stale"};
    QuillonInitializerGetModuleRunning(&running);
    EXPECT_THAT(running, IsEmpty());
    REQUIRE_MODULE_INITIALIZED(running_probe);
    EXPECT_THAT(seen_running, ElementsAre("running_probe"));
    QuillonInitializerGetModuleRunning(&running);
    EXPECT_THAT(running, IsEmpty());
  });
}

REGISTER_INITIALIZER(timing, quick, NoOp());
REGISTER_INITIALIZER(timing, slow_loud,
                     absl::SleepFor(absl::Milliseconds(101)));
REGISTER_INITIALIZER(timing, slow_quiet,
                     absl::SleepFor(absl::Milliseconds(101)));

TEST(QuillonInitializerTest, SlowInitializersAreReportedUnlessSilent) {
  lw_testing::ExpectInFreshProcess([] {
    VANTRx_base_logging::logging_internal::SetLoggingFlagsParsed();
    absl::CaptureLogSink capture;
    REQUIRE_INITIALIZED(timing, quick);
    absl::SetFlag(&FLAGS_silent_init, true);
    REQUIRE_INITIALIZED(timing, slow_quiet);
    absl::SetFlag(&FLAGS_silent_init, false);
    EXPECT_THAT(capture.Messages(), IsEmpty());
    REQUIRE_INITIALIZED(timing, slow_loud);
    EXPECT_THAT(capture.Messages(),
                ElementsAre(MatchesRegex(
                    "Finished      timing:slow_loud in [1-9][0-9][0-9]+ ms")));
  });
}

absl::Notification blocker_started;
absl::Notification release_blocker;
REGISTER_INITIALIZER(contended, blocker, {
  blocker_started.Notify();
  release_blocker.WaitForNotification();
  RecordRun("blocker");
});
REGISTER_INITIALIZER(contended, other, RecordRun("other"));

TEST(QuillonInitializerTest, AnotherThreadWaitsForTheRunningType) {
  lw_testing::ExpectInFreshProcess([] {
    TakeTrace();
    std::thread first([] { REQUIRE_INITIALIZED(contended, blocker); });
    blocker_started.WaitForNotification();
    std::thread second([] { REQUIRE_INITIALIZED(contended, other); });
    absl::SleepFor(absl::Milliseconds(50));
    EXPECT_THAT(TakeTrace(), IsEmpty());
    release_blocker.Notify();
    first.join();
    second.join();
    EXPECT_THAT(TakeTrace(), ElementsAre("blocker", "other"));
  });
}

REGISTER_INITIALIZER(cycle, ping, NoOp());
REGISTER_INITIALIZER(cycle, pong, NoOp());
REGISTER_INITIALIZER_SEQUENCE(cycle, ping, pong);
REGISTER_INITIALIZER_SEQUENCE(cycle, pong, ping);

TEST(QuillonInitializerDeathTest, CycleStops) {
  EXPECT_DEATH(
      QuillonInitializer::RunInitializers(base::internal::LiteralTag(),
                                          "cycle"),
      "Check failed: !init->is_active_ : Cycle involving initializer "
      "'ping'of type cycle");
}

TEST(QuillonInitializerDeathTest, DependencyThatNeverRegisteredStops) {
  EXPECT_DEATH(
      {
        static QuillonInitializer needs(base::internal::LiteralTag(), "ghostly",
                                        "needs_ghost", &NoOp);
        QuillonInitializer::DependencyRegisterer(
            base::internal::LiteralTag(), "ghostly", "needs_ghost", &needs,
            QuillonInitializer::Dependency("ghost", nullptr));
        QuillonInitializer::RunInitializers(base::internal::LiteralTag(),
                                            "ghostly");
      },
      "Wow! We've managed to attempt to run initializer 'ghost' of type "
      "ghostly before it has been registered via its global "
      "QuillonInitializer object constructor execution.");
}

TEST(QuillonInitializerDeathTest, SecondInitializerOfANameStops) {
  EXPECT_DEATH(new QuillonInitializer(base::internal::LiteralTag(),
                                      "ordering", "consumer", &NoOp),
               "There is more than one initializer with name 'consumer'");
  EXPECT_DEATH(
      {
        alignas(QuillonInitializer) static char
            storage[sizeof(QuillonInitializer)];
        new (storage) QuillonInitializer(base::internal::LiteralTag(), "twice",
                                         "same", &NoOp);
        new (storage) QuillonInitializer(base::internal::LiteralTag(), "twice",
                                         "same", &NoOp);
      },
      "Multiple occurrences of initializer 'same'");
}

}  // namespace
