#include "base/init_quillon.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "absl/flags/flag.h"
#include "absl/log/capture_sink.h"
#include "absl/log/globals.h"
#include "absl/strings/match.h"
#include "base/quillon_initializer.h"
#include "base/resource.h"
#include "gtest/gtest.h"

namespace {

int module_runs = 0;
bool done_during_module = true;

// Stand-ins named like module initialisers on the allow-lists.
bool check_inside_module = false;

}  // namespace

REGISTER_MODULE_INITIALIZER(init_quillon_test_module, {
  ++module_runs;
  done_during_module = base::InitQuillonState::IsDone();
});
REGISTER_MODULE_INITIALIZER(wordferry_device_inference, {
  if (check_inside_module) CheckInitQuillonIsDone("File");
});
REGISTER_MODULE_INITIALIZER(icu_error_space, {
  if (check_inside_module) CheckInitQuillonIsDone("File");
});

namespace {

// Child-side check: reports and exits non-zero on failure.
void Require(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "child check failed: %s\n", what);
    std::_Exit(1);
  }
}

bool Logged(const absl::CaptureLogSink& capture, const std::string& text) {
  for (const std::string& m : capture.Messages()) {
    if (absl::StrContains(m, text)) return true;
  }
  return false;
}

// An argv over `storage`; InitQuillon may move the caller's pointer into it,
// so the array is owned apart.
std::unique_ptr<char*[]> MakeArgv(std::vector<std::string>* storage) {
  auto argv = std::make_unique<char*[]>(storage->size() + 1);
  for (size_t i = 0; i < storage->size(); ++i) argv[i] = &(*storage)[i][0];
  argv[storage->size()] = nullptr;
  return argv;
}

void InitialisesOnceChild() {
    absl::CaptureLogSink capture;
    std::vector<std::string> args = {"prog", "--silent_init=false", "x"};
    int argc = 3;
    const std::unique_ptr<char*[]> owned_argv = MakeArgv(&args);
    char** argv = owned_argv.get();
    Require(!base::InitQuillonState::IsDone(), "not done before");
    InitQuillon("prog", &argc, &argv, true);
    Require(argc == 2, "argc");
    Require(std::string(argv[0]) == "prog" && std::string(argv[1]) == "x",
            "argv");
    Require(base::InitQuillonState::IsDone(), "done");
    const std::string start = GetStartTime();
    Require(!start.empty() && start.back() != '\n', "start time");
    Require(module_runs == 1 && !done_during_module, "module ran once");
    for (const char* text :
         {"Process id ", "Current working directory ",
          base::internal::kCommandLineHeading, "argv[1]: '--silent_init=false'",
          "argv[2]: 'x'", "Current timezone is "}) {
      Require(Logged(capture, text), text);
    }
    std::exit(0);
}

void ConcurrentAndLateCallsChild() {
    absl::SetFlag(&FLAGS_silent_init, true);
    auto call = [] {
      std::vector<std::string> args = {"prog"};
      int argc = 1;
      const std::unique_ptr<char*[]> owned_argv = MakeArgv(&args);
      char** argv = owned_argv.get();
      InitQuillon("prog", &argc, &argv, true);
      Require(base::InitQuillonState::IsDone(), "done after return");
    };
    std::thread a(call), b(call);
    a.join();
    b.join();
    absl::CaptureLogSink capture;
    call();
    Require(module_runs == 1, "module ran once");
    Require(Logged(capture, "InitQuillon() called again"), "warning");
    std::exit(0);
}

void FlagsAndEnvironmentChild() {
    absl::SetVLogLevel("init_quillon", 1);
    absl::SetFlag(&FLAGS_mlock_style, "bogus");
    setenv("TEST_TMPDIR", "/tmp", 1);
    absl::CaptureLogSink capture;
    std::vector<std::string> args = {"prog"};
    int argc = 1;
    const std::unique_ptr<char*[]> owned_argv = MakeArgv(&args);
    char** argv = owned_argv.get();
    InitQuillon("prog", &argc, &argv, true);
    Require(Logged(capture, "invalid mlock_style value: must be '', "
                            "'none', 'startup', 'all', 'executable', "
                            "'executable-all', or 'executable-hot',  not: "
                            "'bogus'"),
            "mlock error");
    Require(absl::GetFlag(FLAGS_mlock_style).empty(), "mlock reset");
    Require(!Logged(capture, "No attempt to"), "no root/user lines");
    Require(FLAGS_gid.empty(), "gid took uid");
    std::exit(0);
}

void ChangeRootAndUserChild() {
    absl::SetVLogLevel("init_quillon", 1);
    absl::CaptureLogSink capture;
    FLAGS_uid = "alice";
    ChangeRootAndUser();
    Require(Logged(capture, "Running on Linux.  No attempt to change to "
                            "group alice"),
            "group");
    Require(Logged(capture,
                   "Running on Linux.  No attempt to setuid to user alice"),
            "user");
    std::exit(0);
}

void BothFlagsZeroChild() {
    FLAGS_temp_bad_calls_before_init_quillon_returns_action = 0;
    FLAGS_temp_grandfathered_bad_calls_before_init_quillon_returns_action =
        0;
    absl::CaptureLogSink capture;
    CheckInitQuillonIsDone("File");
    Require(capture.Messages().empty(), "nothing logged");
    std::exit(0);
}

void ExcusedCallsChild() {
    absl::CaptureLogSink capture;
    check_inside_module = true;
    REQUIRE_MODULE_INITIALIZED(wordferry_device_inference);
    auto lines = capture.Lines();
    Require(lines.size() == 1, "one line");
    Require(lines[0].severity == absl::LogSeverity::kError, "error");
    Require(absl::StrContains(lines[0].message,
                              "grandfathered: wordferry_device_inference  "),
            "item named");
    Require(absl::StrContains(lines[0].message,
                              "{ wordferry_device_inference }   "),
            "running named");
    capture.Clear();
    CheckInitQuillonIsDone("File");  // no list excuses it outside
    std::exit(1);
}

void LevelZeroAndAfterInitChild() {
    absl::SetFlag(&FLAGS_silent_init, true);
    absl::CaptureLogSink capture;
    check_inside_module = true;
    REQUIRE_MODULE_INITIALIZED(icu_error_space);
    Require(capture.Messages().empty(), "level 0 logs nothing");
    check_inside_module = false;
    std::vector<std::string> args = {"prog"};
    int argc = 1;
    const std::unique_ptr<char*[]> owned_argv = MakeArgv(&args);
    char** argv = owned_argv.get();
    InitQuillon("prog", &argc, &argv, true);
    FLAGS_temp_bad_calls_before_init_quillon_returns_action = 3;
    capture.Clear();
    CheckInitQuillonIsDone("File");
    Require(capture.Messages().empty(), "nothing after init");
    std::exit(0);
}

class InitQuillonTest : public ::testing::Test {
 protected:
  void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

TEST_F(InitQuillonTest, InitialisesOnce) {
  EXPECT_EXIT(InitialisesOnceChild(), ::testing::ExitedWithCode(0), "");
}

TEST_F(InitQuillonTest, ConcurrentAndLateCalls) {
  EXPECT_EXIT(ConcurrentAndLateCallsChild(), ::testing::ExitedWithCode(0), "");
}

TEST_F(InitQuillonTest, FlagsAndEnvironment) {
  EXPECT_EXIT(FlagsAndEnvironmentChild(), ::testing::ExitedWithCode(0), "");
}

TEST_F(InitQuillonTest, ChangeRootAndUserReports) {
  EXPECT_EXIT(ChangeRootAndUserChild(), ::testing::ExitedWithCode(0), "");
}

TEST_F(InitQuillonTest, PhantomDetectionNullDies) {
  EXPECT_DEATH(PhantomDetectionInit::Set(nullptr), "initializer != nullptr");
}

TEST(InitQuillonHelpersTest, MlockStylesAndDirectory) {
  for (const char* style : {"", "none", "startup", "all", "executable",
                            "executable-hot", "executable-all"}) {
    EXPECT_TRUE(base::internal::IsValidMlockStyle(style)) << style;
  }
  EXPECT_FALSE(base::internal::IsValidMlockStyle("bogus"));
  EXPECT_FALSE(base::internal::IsValidMlockStyle("ALL"));
  std::string cwd = "unchanged";
  ASSERT_TRUE(base::GetCurrentWorkingDirectory(&cwd));
  EXPECT_EQ(cwd[0], '/');
}

class CheckInitQuillonIsDoneTest : public InitQuillonTest {};

TEST_F(CheckInitQuillonIsDoneTest, UnexcusedEarlyCallDies) {
  EXPECT_DEATH(CheckInitQuillonIsDone("File"),
               "File: InitQuillon\\(\\) has not finished yet\\.  .*"
               "Initializers running: \\{ ");
}

TEST_F(CheckInitQuillonIsDoneTest, BothFlagsZeroDoNothing) {
  EXPECT_EXIT(BothFlagsZeroChild(), ::testing::ExitedWithCode(0), "");
}

TEST_F(CheckInitQuillonIsDoneTest, ExcusedCallsLogOnce) {
  EXPECT_EXIT(ExcusedCallsChild(), ::testing::KilledBySignal(SIGABRT), "has not finished yet");
}

TEST_F(CheckInitQuillonIsDoneTest, LevelZeroAndAfterInit) {
  EXPECT_EXIT(LevelZeroAndAfterInitChild(), ::testing::ExitedWithCode(0), "");
}

TEST(InitQuillonAllowlistTest, FindEntry) {
  using base::internal::InitQuillonFindAllowlistEntryForTest;
  EXPECT_EQ(InitQuillonFindAllowlistEntryForTest("File", "no_such_module"),
            -1);
  EXPECT_EQ(InitQuillonFindAllowlistEntryForTest("File", nullptr), -1);
  EXPECT_EQ(InitQuillonFindAllowlistEntryForTest("File",
                                                 "wordferry_device_inference"),
            2);
  EXPECT_EQ(InitQuillonFindAllowlistEntryForTest(
                "File", "util_os_core_image_info_initializer"),
            1);
  EXPECT_EQ(InitQuillonFindAllowlistEntryForTest("File", "icu_error_space"), 0);
  // Reserved callers search only their own list, never the functions.
  EXPECT_EQ(InitQuillonFindAllowlistEntryForTest("RPC", "icu_error_space"), -1);
  EXPECT_EQ(InitQuillonFindAllowlistEntryForTest("Stashbox",
                                                 "global_eventbuf_initialized"),
            2);
}

}  // namespace
