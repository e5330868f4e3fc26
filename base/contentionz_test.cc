#include "base/contentionz.h"

#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "absl/flags/flag.h"
#include "absl/flags/reflection.h"
#include "absl/strings/match.h"
#include "absl/strings/str_cat.h"
#include "absl/strings/str_format.h"
#include "absl/strings/str_split.h"
#include "absl/synchronization/mutex.h"
#include "absl/synchronization/notification.h"
#include "absl/time/clock.h"
#include "base/mutex_profile.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"

namespace base {
namespace {

using internal::contentionz_data;
using testing::ElementsAre;

struct Reported {
  int64_t value;
  int64_t count;
  std::vector<void*> stack;
  std::vector<int64_t> extra;
};

std::vector<Reported> ReportedEntries() {
  int64_t period;
  absl::Duration elapsed;
  std::unique_ptr<Profile> profile = GetMutexProfile(&period, &elapsed);
  EXPECT_STREQ(profile->old_format_title(), "contentionz");
  std::vector<Reported> entries;
  profile->Iterate(&entries, [](void* arg, const Profile::Entry& entry) {
    static_cast<std::vector<Reported>*>(arg)->push_back(
        {entry.value, entry.count,
         std::vector<void*>(entry.stack, entry.stack + entry.depth),
         std::vector<int64_t>(entry.extra_values,
                              entry.extra_values + entry.num_extra_values)});
  });
  return entries;
}

void* LostMarker() { return reinterpret_cast<char*>(&LostContentionData) + 1; }

class ContentionzTest : public testing::Test {
 protected:
  void SetUp() override {
    // One cycle per microsecond: values come out in cycles times the period.
    internal::SetMutexProfileClockForTesting(1e6, nullptr);
    absl::SetFlag(&FLAGS_synch_profile_period, 1);
    ResetMutexProfileData();
  }
  void TearDown() override {
    internal::SetMutexProfileClockForTesting(0, nullptr);
    internal::ResetTraceForTesting();
  }

  absl::FlagSaver flags_;
};

// Whether the thread `tid` of this process sleeps in the kernel.
bool ThreadIsBlocked(pid_t tid) {
  std::ifstream in(absl::StrCat("/proc/self/task/", tid, "/stat"));
  std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const size_t name_end = stat.rfind(") ");
  return name_end != std::string::npos && name_end + 2 < stat.size() &&
         (stat[name_end + 2] == 'S' || stat[name_end + 2] == 'D');
}

TEST_F(ContentionzTest, ContendedMutexReleaseIsRecorded) {
  // The total also holds what earlier tests of the process waited.
  internal::SetMutexProfileClockForTesting(0, nullptr);
  const absl::Duration waited_before = GetMutexWaitTime();
  internal::SetMutexProfileClockForTesting(1e6, nullptr);

  absl::Mutex mutex;
  absl::Notification held;
  absl::Notification waiting;
  const pid_t waiter = static_cast<pid_t>(syscall(SYS_gettid));
  std::thread holder([&] {
    mutex.Lock();
    held.Notify();
    waiting.WaitForNotification();
    // Held on for a while once the other thread is queued up.
    while (!ThreadIsBlocked(waiter)) std::this_thread::yield();
    absl::SleepFor(absl::Milliseconds(100));
    mutex.Unlock();
  });
  held.WaitForNotification();
  waiting.Notify();
  mutex.Lock();
  mutex.Unlock();
  holder.join();

  int64_t positive = 0;
  for (const Reported& entry : ReportedEntries()) {
    if (entry.value > 0) ++positive;
  }
  EXPECT_GE(positive, 1);
  // The hook reports the cycles lost, about the 100 ms the holder slept.
  internal::SetMutexProfileClockForTesting(0, nullptr);
  const absl::Duration waited = GetMutexWaitTime() - waited_before;
  EXPECT_GT(waited, absl::Milliseconds(50));
  EXPECT_LT(waited, absl::Seconds(60));
}

TEST_F(ContentionzTest, PeriodZeroRecordsNothing) {
  absl::SetFlag(&FLAGS_synch_profile_period, 0);
  for (int i = 0; i < 10; ++i) SubmitMutexProfileData(1000);
  EXPECT_EQ(contentionz_data.total_cycles, 0);
  absl::SetFlag(&FLAGS_synch_profile_period, 1);
  for (int i = 0; i < 10; ++i) SubmitMutexProfileData(1000);
  EXPECT_EQ(contentionz_data.total_cycles, 10000);
}

TEST_F(ContentionzTest, NegativeCyclesOnlyCount) {
  void* stack[2] = {reinterpret_cast<void*>(0x10), reinterpret_cast<void*>(0x20)};
  internal::RecordContentionzStack(-5, 2, stack, false);
  EXPECT_EQ(contentionz_data.negative_reports, 1);
  EXPECT_EQ(contentionz_data.total_cycles, 0);
  EXPECT_TRUE(ReportedEntries().empty());
}

TEST_F(ContentionzTest, NinthStackInABucketEvictsTheFewestCycles) {
  std::vector<uintptr_t> frames;
  int bucket = -1;
  for (uintptr_t frame = 0x1000; frames.size() < 9; frame += 8) {
    void* stack[1] = {reinterpret_cast<void*>(frame)};
    const int b = internal::ContentionzBucket(1, stack);
    if (bucket == -1) bucket = b;
    if (b == bucket) frames.push_back(frame);
  }
  const int64_t cycles[9] = {500, 300, 100, 400, 400, 400, 400, 400, 50};
  for (int i = 0; i < 9; ++i) {
    void* stack[1] = {reinterpret_cast<void*>(frames[i])};
    internal::RecordContentionzStack(cycles[i], 1, stack, false);
  }
  // The same stack again adds to its entry.
  void* first[1] = {reinterpret_cast<void*>(frames[0])};
  internal::RecordContentionzStack(1, 1, first, false);

  bool third_reported = false;
  bool ninth_reported = false;
  bool lost_reported = false;
  for (const Reported& entry : ReportedEntries()) {
    const uintptr_t top = reinterpret_cast<uintptr_t>(entry.stack[0]);
    if (top == frames[2]) third_reported = true;
    if (top == frames[8]) {
      ninth_reported = true;
      EXPECT_EQ(entry.value, 50);
    }
    if (top == frames[0]) {
      EXPECT_EQ(entry.value, 501);
      EXPECT_EQ(entry.count, 2);
    }
    if (entry.stack == std::vector<void*>{LostMarker()}) {
      lost_reported = true;
      EXPECT_EQ(entry.value, 100);
      EXPECT_EQ(entry.count, 1);
    }
  }
  EXPECT_FALSE(third_reported);
  EXPECT_TRUE(ninth_reported);
  EXPECT_TRUE(lost_reported);
}

TEST_F(ContentionzTest, StackUnderBothTagsIsReportedTwice) {
  absl::SetFlag(&FLAGS_synch_profile_period, 2);
  void* stack[3] = {reinterpret_cast<void*>(0x100), reinterpret_cast<void*>(0x200),
                    reinterpret_cast<void*>(0x300)};
  internal::RecordContentionzStack(100, 3, stack, false);
  internal::RecordContentionzStack(300, 3, stack, true);
  const std::vector<Reported> entries = ReportedEntries();
  ASSERT_EQ(entries.size(), 2u);
  for (const Reported& entry : entries) {
    EXPECT_EQ(entry.value, 800);  // 400 cycles, scale 2
    EXPECT_EQ(entry.count, 4);    // 2 events, period 2
    EXPECT_EQ(entry.stack.size(), 3u);
  }
  EXPECT_THAT(entries[0].extra, ElementsAre(200, 2, 0));
  EXPECT_THAT(entries[1].extra, ElementsAre(600, 2, 1));
}

class TraceTest : public ContentionzTest {
 protected:
  void SetUp() override {
    ContentionzTest::SetUp();
    directory_ = absl::StrCat(testing::TempDir(), "/contentionz_", getpid());
    name_ = "synch.trace";
    mkdir(directory_.c_str(), 0700);
    absl::SetFlag(&FLAGS_synch_trace_file, name_);
    absl::SetFlag(&FLAGS_synch_trace_to_file, true);
    absl::SetFlag(&FLAGS_synch_contend_trace, 1);
  }
  void TearDown() override {
    ContentionzTest::TearDown();
    unlink(path().c_str());
    rmdir(directory_.c_str());
  }
  std::string path() const { return directory_ + "/" + name_; }
  // Closes the trace file first.
  std::string Contents() const {
    internal::ResetTraceForTesting();
    std::ifstream in(path());
    return std::string((std::istreambuf_iterator<char>(in)),
                       std::istreambuf_iterator<char>());
  }

  std::string directory_;
  std::string name_;
};

TEST_F(TraceTest, NothingWithoutProfilingDirectories) {
  int object = 0;
  SampledTraceMutex("slow release", &object, 1000);
  EXPECT_FALSE(std::ifstream(path()).good());
}

TEST_F(TraceTest, TracedEventsWriteHeaderAndLines) {
  absl::SetFlag(&FLAGS_synch_stack_depth, 100);
  absl::SetFlag(&FLAGS_synch_cv_trace, 1);
  internal::SetProfilingDirectories({"/nonexistent-dir", directory_});
  int mutex_object = 0;
  int cv_object = 0;
  testing::internal::CaptureStderr();
  SampledTraceMutex("slow release", &mutex_object, 1000);
  SampledTraceCV("Wait", &cv_object);
  // At or below the threshold: not traced.
  absl::SetFlag(&FLAGS_synch_blocked_threshold_cycles, 5000);
  SampledTraceMutex("slow release", &mutex_object, 5000);
  testing::internal::GetCapturedStderr();

  const std::string contents = Contents();
  EXPECT_TRUE(absl::StartsWith(contents, "--- Trace: ---\nsampling period = 1\n"))
      << contents;
  std::vector<std::string> lines =
      absl::StrSplit(contents, '\n', absl::SkipEmpty());
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_THAT(lines[2], testing::HasSubstr(
                            absl::StrCat(" slow release  obj ",
                                         absl::StrFormat("%p", &mutex_object),
                                         " thread ")));
  EXPECT_THAT(lines[2], testing::HasSubstr(" 1000 "));
  EXPECT_THAT(lines[3], testing::HasSubstr(" Wait  obj "));
  for (int i = 2; i < 4; ++i) {
    const std::vector<absl::string_view> frames = absl::StrSplit(lines[i], '\t');
    EXPECT_GT(frames.size(), 1u);
    EXPECT_LE(frames.size(), 41u);
    EXPECT_TRUE(absl::EndsWith(frames[0], " @"));
  }
}

TEST_F(TraceTest, CompressedLinesForRecentStackPositions) {
  absl::SetFlag(&FLAGS_synch_use_stack_pointer_for_compression, true);
  internal::SetProfilingDirectories({directory_});
  int object = 0;
  for (int i = 0; i < 2; ++i) SampledTraceMutex("slow release", &object, 7);
  EXPECT_TRUE(CheckStackCacheInvariants());
  std::vector<std::string> lines =
      absl::StrSplit(Contents(), '\n', absl::SkipEmpty());
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_THAT(lines[2], testing::HasSubstr("obj"));
  EXPECT_THAT(lines[3], testing::MatchesRegex(" *[0-9]+\\.[0-9]{6} 7 [0-9]+ @"));
}

TEST_F(TraceTest, UnopenableFileSwitchesTracingOffAfterOneMessage) {
  absl::SetFlag(&FLAGS_synch_trace_file, "/nonexistent-dir/x.trace");
  internal::SetProfilingDirectories({directory_});
  int object = 0;
  testing::internal::CaptureStderr();
  for (int i = 0; i < 3; ++i) SampledTraceMutex("slow release", &object, 1000);
  const std::string errors = testing::internal::GetCapturedStderr();
  EXPECT_EQ(errors,
            "synchronization: failed to open trace file "
            "/nonexistent-dir/x.trace, errno 2\n");
  EXPECT_FALSE(absl::GetFlag(FLAGS_synch_trace_to_file));
}

TEST_F(TraceTest, DirectoriesAreKeptOnlyWhenTracingToANamedFile) {
  absl::SetFlag(&FLAGS_synch_trace_to_file, false);
  internal::SetProfilingDirectories({directory_});
  absl::SetFlag(&FLAGS_synch_trace_to_file, true);
  int object = 0;
  SampledTraceMutex("slow release", &object, 1000);
  EXPECT_FALSE(std::ifstream(path()).good());
}

}  // namespace
}  // namespace base
