#include "base/profiledata.h"

#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <cstdint>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "absl/strings/str_cat.h"
#include "absl/strings/str_split.h"
#include "base/cpu_profile_reader.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"

namespace base {
namespace {

using testing::ElementsAre;
using testing_internal::ReadCpuProfile;

std::string TempPath(const std::string& name) {
  return absl::StrCat(testing::TempDir(), "/profiledata_", name, "_",
                      getpid());
}

bool FileExists(const std::string& path) { return access(path.c_str(), F_OK) == 0; }

ProfileData::Options Frequency(int frequency) {
  ProfileData::Options options;
  options.set_frequency(frequency);
  return options;
}

const void* Frame(uintptr_t value) { return reinterpret_cast<const void*>(value); }

struct Record {
  int64_t count;
  std::vector<uintptr_t> stack;
  bool operator==(const Record& other) const {
    return count == other.count && stack == other.stack;
  }
};

void Collect(void* arg, const Profile::Entry& entry) {
  std::vector<uintptr_t> stack;
  for (int i = 0; i < entry.depth; ++i) {
    stack.push_back(reinterpret_cast<uintptr_t>(entry.stack[i]));
  }
  static_cast<std::vector<Record>*>(arg)->push_back({entry.count, stack});
}

TEST(ProfileDataTest, DeepStacksKeepBothEndsAroundTheMarker) {
  void* stack[70];
  for (int i = 0; i < 70; ++i) stack[i] = reinterpret_cast<void*>(1000 + i);
  ASSERT_EQ(ProfileData::CompactStackTrace(stack, 70), 64);
  for (int i = 0; i < 32; ++i) EXPECT_EQ(stack[i], reinterpret_cast<void*>(1000 + i));
  EXPECT_EQ(stack[32], ProfileData::RemovedMarker());
  EXPECT_EQ(ProfileData::RemovedMarker(),
            reinterpret_cast<char*>(&ProfileData::Removed) + 1);
  for (int i = 33; i < 64; ++i) {
    EXPECT_EQ(stack[i], reinterpret_cast<void*>(1000 + 39 + (i - 33)));
  }
  // 64 frames or fewer stay as they are.
  EXPECT_EQ(ProfileData::CompactStackTrace(stack, 64), 64);
  EXPECT_EQ(ProfileData::CompactStackTrace(stack, 3), 3);
  EXPECT_EQ(ProfileData::GetMaxStoredStackDepth(), 64);
}

TEST(ProfileDataTest, PeriodFromFrequency) {
  for (const auto& [frequency, period] :
       std::vector<std::pair<int, int>>{{100, 10000}, {3, 333333}, {1, 1000000}}) {
    ProfileData data;
    ASSERT_TRUE(data.StartCollecting(Frequency(frequency)));
    EXPECT_EQ(data.period(), period);
    EXPECT_FALSE(data.StartCollecting(Frequency(frequency)));
    data.Reset();
    EXPECT_FALSE(data.enabled());
  }
}

TEST(ProfileDataDeathTest, BadFrequencyAndDepthAreFatal) {
  EXPECT_DEATH(ProfileData().StartCollecting(Frequency(0)),
               "Frequency cannot be zero.");
  EXPECT_DEATH(
      {
        ProfileData data;
        data.StartCollecting(Frequency(100));
        const void* stack[1] = {Frame(1)};
        data.Add(0, stack);
      },
      "ProfileData::Add depth <= 0");
}

TEST(ProfileDataTest, SameStacksAggregateAndFullBucketsEvictTheSmallestCount) {
  ProfileData data;
  ASSERT_TRUE(data.StartCollecting(Frequency(100)));
  // One-frame stacks that are multiples of 1024 all hash to bucket 0.
  const void* a[1] = {Frame(1024)};
  const void* b[1] = {Frame(2048)};
  const void* c[1] = {Frame(3072)};
  const void* d[1] = {Frame(4096)};
  const void* e[1] = {Frame(5120)};
  data.Add(1, a);
  data.Add(1, a);
  data.Add(1, b);
  data.Add(1, c);
  data.Add(1, d);
  EXPECT_EQ(data.evictions(), 0);
  data.Add(1, e);  // evicts b, the first of the counts of 1
  EXPECT_EQ(data.evictions(), 1);
  ProfileData::State state;
  data.GetCurrentState(&state);
  EXPECT_EQ(state.samples_gathered, 6);

  std::unique_ptr<ProfileData::CpuProfile> profile(data.StopCollecting());
  ASSERT_NE(profile, nullptr);
  EXPECT_EQ(profile->period(), 10000);
  EXPECT_STREQ(profile->old_format_title(), "cpu");
  std::vector<Record> records;
  profile->Iterate(&records, Collect);
  EXPECT_THAT(records, ElementsAre(Record{1, {2048}}, Record{2, {1024}},
                                   Record{1, {5120}}, Record{1, {3072}},
                                   Record{1, {4096}}));
  EXPECT_EQ(data.StopCollecting(), nullptr);
}

TEST(ProfileDataTest, DepthIsClampedTo64Frames) {
  ProfileData data;
  ASSERT_TRUE(data.StartCollecting(Frequency(100)));
  std::vector<const void*> stack;
  for (int i = 0; i < 80; ++i) stack.push_back(Frame(i + 1));
  data.Add(80, stack.data());
  std::unique_ptr<ProfileData::CpuProfile> profile(data.StopCollecting());
  std::vector<Record> records;
  profile->Iterate(&records, Collect);
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].stack.size(), 64u);
}

TEST(ProfileDataTest, EmptyProfileFileHasHeaderTrailerAndMap) {
  const std::string path = TempPath("empty");
  {
    ProfileData data;
    ASSERT_TRUE(data.Start(path.c_str(), Frequency(100)));
    data.Stop();
  }
  std::ifstream in(path, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)),
                    std::istreambuf_iterator<char>());
  ASSERT_GE(bytes.size(), 64u);
  std::vector<int64_t> words(8);
  memcpy(words.data(), bytes.data(), 64);
  EXPECT_THAT(words, ElementsAre(0, 3, 0, 10000, 0, 0, 1, 0));
  const std::string map = bytes.substr(64);
  ASSERT_FALSE(map.empty());
  EXPECT_EQ(map.back(), '\n');
  for (absl::string_view line : absl::StrSplit(map, '\n', absl::SkipEmpty())) {
    EXPECT_THAT(std::string(line),
                testing::MatchesRegex("[0-9a-f]+-[0-9a-f]+ r-xp [0-9a-f]+ "
                                      "00:00 0 +.*"));
  }
  unlink(path.c_str());
}

TEST(ProfileDataTest, ProfileFileReadsBackAsRecorded) {
  const std::string path = TempPath("records");
  ProfileData data;
  ASSERT_TRUE(data.Start(path.c_str(), Frequency(250)));
  ProfileData::State state;
  data.GetCurrentState(&state);
  EXPECT_TRUE(state.enabled);
  EXPECT_STREQ(state.profile_name, path.c_str());
  EXPECT_GT(state.start_time, 0);
  const void* one[3] = {Frame(0x1111), Frame(0x2222), Frame(0x3333)};
  const void* two[1] = {Frame(0x4444)};
  for (int i = 0; i < 3; ++i) data.Add(3, one);
  data.Add(1, two);
  data.Stop();
  EXPECT_FALSE(data.enabled());

  const auto file = ReadCpuProfile(path);
  ASSERT_TRUE(file.valid);
  EXPECT_THAT(file.header, ElementsAre(0, 3, 0, 4000, 0));
  ASSERT_EQ(file.records.size(), 2u);
  std::map<std::vector<uintptr_t>, intptr_t> counts;
  for (const auto& record : file.records) counts[record.stack] = record.count;
  EXPECT_EQ((counts[{0x1111, 0x2222, 0x3333}]), 3);
  EXPECT_EQ((counts[{0x4444}]), 1);
  EXPECT_FALSE(file.map.empty());
  unlink(path.c_str());
}

TEST(ProfileDataTest, StartRemovesAnExistingFileAtOnce) {
  const std::string path = TempPath("existing");
  std::ofstream(path) << "old";
  ASSERT_TRUE(FileExists(path));
  ProfileData data;
  ASSERT_TRUE(data.Start(path.c_str(), Frequency(100)));
  EXPECT_FALSE(FileExists(path));
  data.Reset();  // discards: nothing is written
  EXPECT_FALSE(FileExists(path));
}

void LimitFileSize(rlim_t bytes) {
  struct rlimit limit;
  limit.rlim_cur = limit.rlim_max = bytes;
  setrlimit(RLIMIT_FSIZE, &limit);
}

TEST(ProfileDataTest, UnopenableOrUnwritableFilesLeaveNothing) {
  {
    ProfileData data;
    ASSERT_TRUE(data.Start("/nonexistent-dir/profile", Frequency(100)));
    data.Stop();
    EXPECT_FALSE(data.enabled());
  }
  // A write that fails half-way: the file size limit stops it.
  const std::string path = TempPath("limited");
  EXPECT_EXIT(
      {
        signal(SIGXFSZ, SIG_IGN);
        LimitFileSize(100);
        ProfileData data;
        data.Start(path.c_str(), Frequency(100));
        std::vector<const void*> stack(64, Frame(7));
        for (int i = 0; i < 200; ++i) {
          stack[0] = Frame(i + 1);
          data.Add(64, stack.data());
        }
        data.Stop();
        _exit(access(path.c_str(), F_OK) == 0 ? 1 : 0);
      },
      testing::ExitedWithCode(0), "");
}

TEST(ProfileDataTest, IdleStateIsAllZero) {
  ProfileData data;
  ProfileData::State state;
  memset(&state, 0x55, sizeof(state));
  data.GetCurrentState(&state);
  EXPECT_FALSE(state.enabled);
  EXPECT_EQ(state.start_time, 0);
  EXPECT_EQ(state.samples_gathered, 0);
  EXPECT_STREQ(state.profile_name, "");
  // Adding while idle does nothing.
  const void* stack[1] = {Frame(1)};
  data.Add(1, stack);
  EXPECT_EQ(data.StopCollecting(), nullptr);
}

}  // namespace
}  // namespace base
