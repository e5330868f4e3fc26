#include "base/sysinfo.h"

#include <errno.h>
#include <sys/ptrace.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "absl/base/config.h"
#include "absl/strings/match.h"
#include "absl/strings/str_cat.h"
#include "absl/strings/str_split.h"
#include "absl/time/clock.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "testing/fresh_process.h"

namespace {

using ::testing::HasSubstr;

int CountOf(const std::string& text, const std::string& needle) {
  int count = 0;
  for (size_t at = text.find(needle); at != std::string::npos;
       at = text.find(needle, at + 1)) {
    ++count;
  }
  return count;
}

std::string Line(const char* flags, uint64_t dev = 0) {
  char buffer[256];
  const int length = ProcMapsIterator::FormatLine(
      buffer, sizeof(buffer), 0x1000, 0x2000, flags, 0x30, 7, "/lib/x.so",
      dev);
  return std::string(buffer, length);
}

TEST(FormatLineTest, FlagsAndDevice) {
  struct Case {
    const char* flags;
    const char* shown;
  } cases[] = {{"rw", "rw-p"},   {nullptr, "---p"}, {"r-xs", "r-x-"},
               {"r-x", "r-x-"},  {"r-xp", "r-xp"},  {"", "---p"},
               {"xxxx", "--x-"}, {"rwxp", "rwxp"}};
  for (const Case& c : cases) {
    EXPECT_EQ(Line(c.flags),
              absl::StrCat("00001000-00002000 ", c.shown,
                           " 00000030 00:00 7           /lib/x.so\n"))
        << (c.flags == nullptr ? "null" : c.flags);
  }
  EXPECT_THAT(Line("r-xp", 0x0801), HasSubstr(" 08:01 "));
}

TEST(FormatLineTest, TooSmallBufferGivesZero) {
  const std::string line = Line("r-xp");
  char buffer[256];
  EXPECT_EQ(ProcMapsIterator::FormatLine(buffer, line.size(), 0x1000, 0x2000,
                                         "r-xp", 0x30, 7, "/lib/x.so", 0),
            0);
  EXPECT_EQ(ProcMapsIterator::FormatLine(buffer, line.size() + 1, 0x1000,
                                         0x2000, "r-xp", 0x30, 7, "/lib/x.so",
                                         0),
            static_cast<int>(line.size()));
}

TEST(ProcMapsIteratorTest, ListsTheTestBinary) {
  char exe[4096];
  const ssize_t length = readlink("/proc/self/exe", exe, sizeof(exe) - 1);
  ASSERT_GT(length, 0);
  const std::string self(exe, length);

  ProcMapsIterator::Buffer buffer;
  for (ProcMapsIterator* it :
       {new ProcMapsIterator(0), new ProcMapsIterator(0, &buffer)}) {
    EXPECT_TRUE(it->Valid());
    uint64_t start, end, offset, dev = 1;
    int64_t inode = 1;
    char *flags, *filename;
    int segments = 0, own = 0;
    std::string last_file;
    while (it->NextExt(&start, &end, &flags, &offset, &inode, &filename,
                       &dev)) {
      ++segments;
      EXPECT_LT(start, end);
      EXPECT_STREQ(flags, "r-xp");
      EXPECT_EQ(inode, 0);
      EXPECT_EQ(dev, 0u);
      if (filename == self) ++own;
      last_file = filename;
    }
    EXPECT_GT(segments, 1);
    EXPECT_GE(own, 1);
    // The main program is loaded first, so it comes last.
    EXPECT_EQ(last_file, self);
    EXPECT_FALSE(it->Next(nullptr, nullptr, nullptr, nullptr, nullptr,
                          nullptr));
    delete it;
  }
}

TEST(ProcMapsIteratorTest, NullOutputsAreAllowed) {
  ProcMapsIterator it(getpid());
  EXPECT_TRUE(it.Next(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr));
}

int fake_priority = 0;
int fake_errno = 0;
int FakeGetPriority() {
  errno = fake_errno;
  return fake_priority;
}

TEST(NiceTest, RealMinusOneAndFailure) {
  auto* old = base::sysinfo_internal::SetGetPriorityForTesting(
      &FakeGetPriority);
  fake_priority = -1;
  fake_errno = 0;
  EXPECT_EQ(Nice(), -1);
  fake_priority = 5;
  EXPECT_EQ(Nice(), 5);
  fake_priority = -1;
  fake_errno = EPERM;
  testing::internal::CaptureStderr();
  EXPECT_EQ(Nice(), -2147483647);
  EXPECT_THAT(testing::internal::GetCapturedStderr(),
              HasSubstr("Nice(): getpriority(): "));
  base::sysinfo_internal::SetGetPriorityForTesting(old);
  EXPECT_NE(Nice(), -2147483647);
}

TEST(FixedAnswersTest, FreeMemLogsOnlyThreeTimes) {
  // Three lines per process.
  lw_testing::ExpectInFreshProcess([] {
    testing::internal::CaptureStderr();
    for (int i = 0; i < 3; ++i) EXPECT_EQ(FreeMem(), -1);
    const std::string first_three = testing::internal::GetCapturedStderr();
    EXPECT_EQ(CountOf(first_three, "FreeMem(): OS not supported"), 3);
    EXPECT_THAT(first_three, HasSubstr("base/sysinfo.cc"));
    testing::internal::CaptureStderr();
    EXPECT_EQ(FreeMem(), -1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  });
}

TEST(FixedAnswersTest, MemoryUsageForExportMeasuresOncePerPeriod) {
  // The first measurement of the process logs.
  lw_testing::ExpectInFreshProcess([] {
    testing::internal::CaptureStderr();
    EXPECT_EQ(MemoryUsageForExport(), -1);
    EXPECT_EQ(MemoryUsageForExport(), -1);
    EXPECT_EQ(CountOf(testing::internal::GetCapturedStderr(),
                      "MemoryUsage(): OS not supported"),
              1);
  });
}

TEST(FixedAnswersTest, Values) {
  // Unsupported calls log a few times per process.
  lw_testing::ExpectInFreshProcess([] {
    testing::internal::CaptureStderr();
    base::MemoryStats stats;
    stats.rss = 5;
    EXPECT_EQ(NonKernelMem64(), 0);
    EXPECT_EQ(VirtualProcessSize(), 0);
    EXPECT_EQ(VirtualProcessSizeForExport(), 0);
    EXPECT_FALSE(GetMemoryStats(0, &stats));
    EXPECT_TRUE(GetMemoryStatsForExport(&stats, 2147483647));
    EXPECT_EQ(stats.rss, 0);
    EXPECT_FALSE(GetMemoryStatsForExport(&stats, 0));
    EXPECT_EQ(GetProcessThreadCount(0), -1);
    EXPECT_EQ(SystemLoadAverage(), 0.0);
    EXPECT_EQ(VirtualMemorySize(0), -1);
    char command[8];
    EXPECT_EQ(CommandLine(0, command, sizeof(command)), 0);
    std::vector<pid_t> processes;
    EXPECT_FALSE(ProcessList(&processes));
    EXPECT_EQ(ProcessGroup(0), 0);
    EXPECT_EQ(ProcessParent(0), 0);
    EXPECT_EQ(ProcessExePath(0), "");
    EXPECT_EQ(ThreadGroup(0), 0);
    EXPECT_EQ(ProcessName(0), "");
    int64_t faults[4] = {7, 7, 7, 7};
    EXPECT_FALSE(
        ProcessPageFaults(0, &faults[0], &faults[1], &faults[2], &faults[3]));
    EXPECT_EQ(faults[0], 7);
    EXPECT_EQ(NumOpenFDs(), -1);
    EXPECT_EQ(base::CPUUsage(getpid()), absl::ZeroDuration());
    EXPECT_EQ(base::ReapedCPUUsage(), absl::ZeroDuration());
    EXPECT_EQ(base::ProcessStartTime(), absl::InfinitePast());
    EXPECT_EQ(GetIdleTime(), -1.0);
    EXPECT_TRUE(HasPosixThreads());
    const std::string log = testing::internal::GetCapturedStderr();
    for (const char* message :
         {"VirtualProcessSize(): OS not supported",
          "GetMemoryStats(): OS not supported",
          "GetProcessThreadCount(): OS not supported",
          "SystemLoadAverageForTimeRange(): OS not supported",
          "ProcessList: OS not supported", "NumOpenFDs: OS not supported",
          "ProcessPageFaults(): OS not supported"}) {
      EXPECT_THAT(log, HasSubstr(message));
    }
    // The three raw reports.
    EXPECT_GE(CountOf(log, "RAW: OS not supported"), 3);
  });
}

TEST(RealAnswersTest, MemoryTimesAndClocks) {
  EXPECT_GT(PhysicalMem(), 0);
  EXPECT_EQ(PhysicalMem(), PhysicalMem());
  const int64_t boot = BootTime();
  EXPECT_GT(boot, 1000000000);
  EXPECT_LE(boot, time(nullptr));
  EXPECT_GT(base::CPUUsage(), absl::ZeroDuration());
  EXPECT_GT(base::ThreadCPUUsage(), absl::ZeroDuration());
  EXPECT_EQ(base::CPUUsageClock(static_cast<clockid_t>(12345)),
            absl::ZeroDuration());
  EXPECT_EQ(DescribeErr(ENOENT), "No such file or directory [2]");
}

TEST(RealAnswersTest, UptimeBeforeAndAfterStartUp) {
  // The start time is recorded once per process.
  lw_testing::ExpectInFreshProcess([] {
    // Before the start time is recorded, the module's load time serves.
    EXPECT_GE(GetUptime(), absl::ZeroDuration());
    EXPECT_LE(GetInitQuillonTime(), absl::Now());
    base::internal::StartUpWallTimer();
    const absl::Duration uptime = GetUptime();
    EXPECT_GE(uptime, absl::ZeroDuration());
    EXPECT_LT(uptime, absl::Seconds(5));
  });
}

TEST(RealAnswersTest, MaxVMArea) {
#if defined(ABSL_HAVE_ADDRESS_SANITIZER) || \
    defined(ABSL_HAVE_THREAD_SANITIZER) ||  \
    defined(ABSL_HAVE_MEMORY_SANITIZER)
  GTEST_SKIP() << "the sanitizer runtime reserves much of the address space";
#endif
  EXPECT_GT(MaxVMArea(), 0);
}

TEST(ParsersTest, BootTimeAndTracer) {
  int64_t seconds = 0;
  EXPECT_TRUE(base::sysinfo_internal::ParseBootTime(
      "cpu 1 2\nbtime 1700000000\nprocesses 5\n", &seconds));
  EXPECT_EQ(seconds, 1700000000);
  EXPECT_FALSE(base::sysinfo_internal::ParseBootTime("cpu 1\n", &seconds));
  EXPECT_FALSE(
      base::sysinfo_internal::ParseBootTime("btime x1\n", &seconds));

  using base::sysinfo_internal::StatusShowsTracer;
  EXPECT_FALSE(StatusShowsTracer("Name:\tx\nTracerPid:\t0\nUid:\t0"));
  EXPECT_TRUE(StatusShowsTracer("Name:\tx\nTracerPid:\t4711\nUid:\t0"));
  EXPECT_FALSE(StatusShowsTracer("Name:\tx\n"));
  // Cut off right after the key: the two characters are missing.
  EXPECT_TRUE(StatusShowsTracer("TracerPid:\t"));
}

TEST(DebuggerTest, AnswersTruthfully) {
  EXPECT_FALSE(IsDebuggerAttached());
  // A child traced by this process sees a tracer.
  const pid_t child = fork();
  ASSERT_NE(child, -1);
  if (child == 0) {
    if (ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) != 0) _exit(2);
    _exit(IsDebuggerAttached() ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  if (WEXITSTATUS(status) == 2) GTEST_SKIP() << "ptrace is not permitted";
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
