#include "base/profiler.h"

#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "absl/base/attributes.h"
#include "absl/base/config.h"
#include "absl/debugging/symbolize.h"
#include "absl/flags/flag.h"
#include "absl/log/capture_sink.h"
#include "absl/strings/match.h"
#include "absl/strings/str_cat.h"
#include "base/cpu_profile_reader.h"
#include "base/profile-handler.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"

namespace {

using base::testing_internal::ReadCpuProfile;

std::string TempPath(const std::string& name) {
  return absl::StrCat(testing::TempDir(), "/profiler_", name, "_", getpid());
}

bool FileExists(const std::string& path) {
  return access(path.c_str(), F_OK) == 0;
}

bool ProcessTimerArmed() {
  struct itimerval timer;
  getitimer(ITIMER_PROF, &timer);
  return timer.it_value.tv_sec != 0 || timer.it_value.tv_usec != 0;
}

volatile double burn_sink;

// Spends about `seconds` of CPU time in this function.
ABSL_ATTRIBUTE_NOINLINE void BurnCpu(double seconds) {
  const clock_t end = clock() + static_cast<clock_t>(seconds * CLOCKS_PER_SEC);
  double x = 1;
  while (clock() < end) {
    for (int i = 0; i < 200000; ++i) x = std::sqrt(x + i);
  }
  burn_sink = x;
}

bool NamesBurnCpu(uintptr_t pc) {
  char name[1024];
  for (uintptr_t address : {pc, pc - 1}) {
    if (absl::Symbolize(reinterpret_cast<void*>(address), name, sizeof(name)) &&
        absl::StrContains(name, "BurnCpu")) {
      return true;
    }
  }
  return false;
}

int RefuseEveryTick(void*) { return 0; }

TEST(ProfilerTest, StopBeforeStartWarnsOnceAndStateIsZero) {
  // A fresh process, so that no test made the instance yet.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        ProfilerState state;
        memset(&state, 0x55, sizeof(state));
        ProfilerGetCurrentState(&state);
        const bool zero = state.enabled == 0 && state.start_time == 0 &&
                          state.samples_gathered == 0 &&
                          state.profile_name[0] == '\0' &&
                          state.profile_name[1023] == '\0';
        absl::CaptureLogSink capture;
        ProfilerStop();
        const bool warned =
            capture.Messages() ==
            std::vector<std::string>{"ProfilerStop called before ProfilerStart"};
        const bool disabled = ProfilingIsEnabledForAllThreads() == 0;
        exit(zero && warned && disabled ? 0 : 1);
      },
      testing::ExitedWithCode(0), "");
}

TEST(ProfilerTest, ProcessWideProfilerArmsNoTimerAndRecordsNothing) {
  const std::string path = TempPath("process");
  const std::string other = TempPath("other");
  ASSERT_NE(ProfilerStart(path.c_str()), 0);
  EXPECT_EQ(ProfilingIsEnabledForAllThreads(), 1);
  ProfilerState state;
  ProfilerGetCurrentState(&state);
  EXPECT_EQ(state.enabled, 1);
  EXPECT_STREQ(state.profile_name, path.c_str());
  EXPECT_GT(state.start_time, 0);
  // A second start changes nothing.
  EXPECT_EQ(ProfilerStart(other.c_str()), 0);
  ProfilerGetCurrentState(&state);
  EXPECT_STREQ(state.profile_name, path.c_str());

  ProfilerRegisterThread();
  EXPECT_FALSE(ProcessTimerArmed());
  BurnCpu(0.05);
  ProfilerStop();
  EXPECT_EQ(ProfilingIsEnabledForAllThreads(), 0);
  EXPECT_FALSE(FileExists(other));
  const auto file = ReadCpuProfile(path);
  ASSERT_TRUE(file.valid);
  EXPECT_EQ(file.header[3], 10000);
  EXPECT_TRUE(file.records.empty());
  unlink(path.c_str());

  // Collecting without a file hands the profile over.
  ASSERT_NE(ProfilerStartCollecting(nullptr), 0);
  std::unique_ptr<base::Profile> profile(ProfilerStopCollecting());
  ASSERT_NE(profile, nullptr);
  int records = 0;
  profile->Iterate(&records, [](void* arg, const base::Profile::Entry&) {
    ++*static_cast<int*>(arg);
  });
  EXPECT_EQ(records, 0);
  EXPECT_EQ(ProfilerStopCollecting(), nullptr);
}

// Ticks from a handler that is allowed to arm the timer.
class TickingProfilerTest : public testing::Test {
 protected:
  void SetUp() override {
    setenv("CPUPROFILE_FREQUENCY", "1000", 1);
    handler_ = std::make_unique<ProfileHandler>(true);
    unsetenv("CPUPROFILE_FREQUENCY");
    profiler_ = std::make_unique<CpuProfiler>(handler_.get());
    handler_->RegisterThread();
  }
  void TearDown() override {
    profiler_.reset();
    handler_->StopTimer();
    handler_.reset();
  }
  int64_t Interrupts() {
    ProfileHandlerState state;
    handler_->GetState(&state);
    return state.interrupts;
  }

  std::unique_ptr<ProfileHandler> handler_;
  std::unique_ptr<CpuProfiler> profiler_;
};

TEST_F(TickingProfilerTest, RecordsTheBurningFunction) {
#ifdef ABSL_HAVE_THREAD_SANITIZER
  GTEST_SKIP() << "the thread sanitizer holds a signal back until the thread "
                  "calls into it, and runs the handler outside the signal "
                  "frame: one tick, with no interrupted callers";
#endif
  const std::string path = TempPath("ticks");
  ASSERT_TRUE(profiler_->Start(path.c_str(), nullptr));
  BurnCpu(0.3);
  const int64_t interrupts = Interrupts();
  profiler_->Stop();
  if (interrupts == 0) {
    unlink(path.c_str());
    GTEST_SKIP() << "no profiling signal arrived in 0.3 s of CPU time; this "
                    "sandbox does not deliver them";
  }
  const auto file = ReadCpuProfile(path);
  unlink(path.c_str());
  ASSERT_TRUE(file.valid);
  EXPECT_EQ(file.header[3], 1000);
  ASSERT_FALSE(file.records.empty());
  bool found = false;
  bool has_callers = false;
  for (const auto& record : file.records) {
    for (uintptr_t pc : record.stack) found = found || NamesBurnCpu(pc);
    // The walk goes on past the signal frame to the interrupted callers.
    has_callers = has_callers || record.stack.size() > 2;
  }
  EXPECT_TRUE(found);
  EXPECT_TRUE(has_callers);
}

TEST_F(TickingProfilerTest, FilterThatRefusesEveryTickRecordsNothing) {
  const ProfilerOptions options = {RefuseEveryTick, nullptr};
  ASSERT_TRUE(profiler_->StartCollecting(&options));
  EXPECT_TRUE(profiler_->Enabled());
  BurnCpu(0.1);
  std::unique_ptr<base::Profile> profile(profiler_->StopCollecting());
  ASSERT_NE(profile, nullptr);
  int records = 0;
  profile->Iterate(&records, [](void* arg, const base::Profile::Entry&) {
    ++*static_cast<int*>(arg);
  });
  EXPECT_EQ(records, 0);
  EXPECT_FALSE(profiler_->Enabled());
}

TEST(RegisterCpuProfilerTest, EnvironmentNamesTheFileAndIsMarked) {
  const std::string path = TempPath("env");
  EXPECT_EXIT(
      {
        setenv("CPUPROFILE", path.c_str(), 1);
        RegisterCpuProfiler();
        const bool enabled = ProfilingIsEnabledForAllThreads() == 1;
        const unsigned char first =
            static_cast<unsigned char>(getenv("CPUPROFILE")[0]);
        ProfilerStop();
        exit(enabled && first == (static_cast<unsigned char>(path[0]) | 0x80) &&
                     FileExists(path)
                 ? 0
                 : 1);
      },
      testing::ExitedWithCode(0), "");
  EXPECT_TRUE(FileExists(path));
  unlink(path.c_str());
}

TEST(RegisterCpuProfilerTest, MarkedEnvironmentAddsTheProcessId) {
  const std::string path = TempPath("marked");
  EXPECT_EXIT(
      {
        std::string marked = path;
        marked[0] = static_cast<char>(marked[0] | 0x80);
        setenv("CPUPROFILE", marked.c_str(), 1);
        RegisterCpuProfiler();
        ProfilerStop();
        const std::string own = absl::StrCat(path, "_", getpid());
        const bool written = FileExists(own) && !FileExists(path);
        unlink(own.c_str());
        exit(written ? 0 : 1);
      },
      testing::ExitedWithCode(0), "");
}

TEST(RegisterCpuProfilerTest, FlagNameGoesToTheOutputsDirectory) {
  const std::string directory = TempPath("outputs");
  ASSERT_EQ(mkdir(directory.c_str(), 0700), 0);
  const std::string direct = TempPath("direct");
  EXPECT_EXIT(
      {
        setenv("TEST_UNDECLARED_OUTPUTS_DIR", directory.c_str(), 1);
        absl::SetFlag(&FLAGS_cpu_profile, "flag.prof");
        RegisterCpuProfiler();
        ProfilerStop();
        const bool in_outputs = FileExists(directory + "/flag.prof");
        // A name with a "/" is used as it stands.
        absl::SetFlag(&FLAGS_cpu_profile, direct);
        RegisterCpuProfiler();
        ProfilerStop();
        exit(in_outputs && FileExists(direct) ? 0 : 1);
      },
      testing::ExitedWithCode(0), "");
  unlink((directory + "/flag.prof").c_str());
  unlink(direct.c_str());
  rmdir(directory.c_str());
}

TEST(RegisterCpuProfilerDeathTest, UnwritableFlagFileIsFatal) {
  // The file is opened only when the profile is written; what fails at start
  // is a second start.
  EXPECT_DEATH(
      {
        ProfilerStartCollecting(nullptr);
        absl::SetFlag(&FLAGS_cpu_profile, "/x/y.prof");
        RegisterCpuProfiler();
      },
      "Can't turn on cpu profiling for '/x/y.prof'");
}

}  // namespace
