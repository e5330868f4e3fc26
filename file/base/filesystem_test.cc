#include "file/base/filesystem.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "absl/status/status.h"
#include "file/base/file.h"
#include "file/base/filefactory.h"
#include "file/base/helpers.h"
#include "file/base/options.pb.h"
#include "file/base/test_file_systems.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "tech/file/stat.pb.h"
#include "util/task/status_matchers.h"

namespace file {
namespace {

using ::file_testing::MutableMem;
using ::file_testing::Recorder;
using ::testing::ElementsAre;
using ::util::testing::IsOkAndHolds;
using ::util::testing::StatusIs;

class FileSystemTest : public ::testing::Test {
 protected:
  void SetUp() override {
    MutableMem().Reset();
    Recorder().Reset();
  }
};

TEST_F(FileSystemTest, StatChoosesByTheCleanedPathAndPassesTheCallers) {
  MutableMem().AddFile("/mmemfile/f", "abcd");
  tech::file::StatProto proto;
  ASSERT_OK(Stat("/mmemfile/x/../f", &proto, Defaults()));
  EXPECT_EQ(proto.length(), 4);
  EXPECT_THAT(Stat("/mmemfile/f", Defaults()),
              IsOkAndHolds(testing::Property(&tech::file::StatProto::length, 4)));
  FileStat stat;
  ASSERT_OK(Stat("/mmemfile/f", &stat, Defaults()));
  EXPECT_EQ(stat.length, 4);

  ASSERT_OK(Stat("/rec//a", &proto, Defaults()));
  EXPECT_THAT(Recorder().calls()[0].paths, ElementsAre("/rec//a"));
  EXPECT_THAT(Stat("/nowhere//x", &stat, Defaults()),
              StatusIs(absl::StatusCode::kInvalidArgument,
                       "FileFactory not found for file: /nowhere/x"));
  EXPECT_THAT(Stat("/nowhere/x", Defaults()),
              StatusIs(absl::StatusCode::kInvalidArgument, testing::_));
}

TEST_F(FileSystemTest, SetStatAndDeleteGoToTheFactory) {
  MutableMem().AddFile("/mmemfile/f", "");
  tech::file::StatProto owner;
  owner.set_owner("alice");
  ASSERT_OK(SetStat("/mmemfile/f", tech::file::STAT_OWNER, owner, Defaults()));
  EXPECT_EQ(MutableMem().StatOf("/mmemfile/f").owner, "alice");
  ASSERT_OK(Delete("/mmemfile/f", Defaults()));
  EXPECT_THAT(Delete("/mmemfile/f", Defaults()),
              StatusIs(absl::StatusCode::kNotFound, "/mmemfile/f"));
  EXPECT_THAT(Delete("/nowhere/x", Defaults()),
              StatusIs(absl::StatusCode::kInvalidArgument,
                       "FileFactory not found for file: /nowhere/x"));
  EXPECT_THAT(SetStat("/nowhere/x", tech::file::STAT_OWNER, owner, Defaults()),
              StatusIs(absl::StatusCode::kInvalidArgument,
                       "FileFactory not found for file: /nowhere/x"));
}

TEST_F(FileSystemTest, MatchAndStatAppendsSortedMatches) {
  MutableMem().AddFile("/mmemfile/d/b", "22");
  MutableMem().AddFile("/mmemfile/d/a", "1");
  std::vector<std::pair<std::string, FileStat>> matches(1);
  matches[0].first = "zz-before";
  ASSERT_OK(MatchAndStat("/mmemfile/d/*", &matches, Defaults()));
  ASSERT_EQ(matches.size(), 3u);
  EXPECT_EQ(matches[0].first, "zz-before");
  EXPECT_EQ(matches[1].first, "/mmemfile/d/a");
  EXPECT_EQ(matches[1].second.length, 1);
  EXPECT_EQ(matches[2].first, "/mmemfile/d/b");
  EXPECT_EQ(matches[2].second.length, 2);
  EXPECT_THAT(MatchAndStat("/nowhere/*", &matches, Defaults()),
              StatusIs(absl::StatusCode::kInvalidArgument,
                       "FileFactory not found for pattern: /nowhere/*"));
}

TEST_F(FileSystemTest, ForEachMatchStopsWhenAsked) {
  MutableMem().AddFile("/mmemfile/d/a", "");
  MutableMem().AddFile("/mmemfile/d/b", "");
  std::vector<std::string> names;
  ASSERT_OK(ForEachMatch(
      "/mmemfile/d/*", Defaults(),
      std::function<void(absl::string_view, FileStat*, bool*)>(
          [&names](absl::string_view name, FileStat*, bool* stop) {
            names.emplace_back(name);
            *stop = true;
          })));
  EXPECT_THAT(names, ElementsAre("/mmemfile/d/a"));
  EXPECT_THAT(
      ForEachMatch("/mmemfile/d/*", Defaults(),
                   std::function<void(absl::string_view,
                                      const absl::StatusOr<tech::file::StatProto>&,
                                      bool*)>(
                       [](absl::string_view,
                          const absl::StatusOr<tech::file::StatProto>&,
                          bool*) {})),
      StatusIs(absl::StatusCode::kUnimplemented, testing::_));
}

TEST_F(FileSystemTest, GetSizeOfAnOpenFile) {
  MutableMem().AddFile("/mmemfile/f", "12345");
  File* f = nullptr;
  ASSERT_OK(Open("/mmemfile/f", "r", &f, Defaults()));
  int64_t size = 0;
  ASSERT_OK(GetSize(f, &size, Defaults()));
  EXPECT_EQ(size, 5);
  EXPECT_THAT(GetSize(f, Defaults()), IsOkAndHolds(5));
  MutableMem().InjectFailure("Stat", "/mmemfile/f",
                             absl::UnavailableError("later"));
  EXPECT_THAT(GetSize(f, &size, Defaults()),
              StatusIs(absl::StatusCode::kUnavailable, "later"));
  EXPECT_EQ(size, -1);
  EXPECT_THAT(GetSize(f, Defaults()),
              StatusIs(absl::StatusCode::kUnavailable, "later"));
  ASSERT_OK(f->Close(Defaults()));
}

}  // namespace
}  // namespace file
