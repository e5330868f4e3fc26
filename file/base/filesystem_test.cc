#include "file/base/filesystem.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "absl/status/status.h"
#include "absl/strings/str_cat.h"
#include "file/bandwidthlimit/bandwidthlimit.h"
#include "file/base/errorcode.h"
#include "file/base/file.h"
#include "file/base/file_properties.pb.h"
#include "file/base/filefactory.h"
#include "file/base/helpers.h"
#include "file/base/options.pb.h"
#include "file/base/scripted_file_system_testing.h"
#include "file/base/test_file_systems.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "proto2/bridge/message_set.pb.h"
#include "tech/file/options.pb.h"
#include "tech/file/stat.pb.h"
#include "util/task/status.h"
#include "util/task/status_conversions.h"
#include "util/task/status_matchers.h"

namespace file {
namespace {

using ::file_testing::MutableMem;
using ::file_testing::Recorder;
using ::file_testing::Scripted;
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

TEST_F(FileSystemTest, ExistsAsksWithTheEmptyMask) {
  MutableMem().AddFile("/mmemfile/f", "x");
  EXPECT_OK(Exists("/mmemfile/f", Defaults()));
  EXPECT_THAT(Exists("/mmemfile/never", Defaults()),
              StatusIs(absl::StatusCode::kNotFound));
  EXPECT_THAT(Exists("/tmp/x", Defaults()),
              StatusIs(absl::StatusCode::kInvalidArgument,
                       "FileFactory not found for file: /tmp/x"));
  ASSERT_OK(Exists("/rec/a", Defaults()));
  EXPECT_EQ(Recorder().calls()[0].options.stat().stat_mask(), 0);
}

TEST_F(FileSystemTest, GetSizeOfFilesAndDirectories) {
  MutableMem().AddFile("/mmemfile/f", "abcd");
  MutableMem().AddDirectory("/mmemfile/d");
  int64_t size = 0;
  ASSERT_OK(GetSize("/mmemfile/f", &size, Defaults()));
  EXPECT_EQ(size, 4);
  EXPECT_THAT(GetSize("/mmemfile/f", Defaults()), IsOkAndHolds(4));
  EXPECT_THAT(GetSize("/mmemfile/d", &size, Defaults()),
              StatusIs(absl::StatusCode::kFailedPrecondition,
                       "/mmemfile/d is a directory."));
  EXPECT_EQ(size, -1);
  size = 7;
  EXPECT_THAT(GetSize("/mmemfile/none", &size, Defaults()),
              StatusIs(absl::StatusCode::kNotFound));
  EXPECT_EQ(size, -1);
  ASSERT_OK(GetSize("/rec/a", Defaults()));
  EXPECT_EQ(Recorder().calls()[0].options.stat().stat_mask(),
            tech::file::STAT_LENGTH | tech::file::STAT_FILE_TYPE);
}

TEST_F(FileSystemTest, IsDirectoryKnowsRootsWithoutAsking) {
  MutableMem().InjectFailure("Stat", "/mmemfile/",
                             absl::InternalError("asked"));
  MutableMem().InjectFailure("Stat", "/mmemfile",
                             absl::InternalError("asked"));
  EXPECT_OK(IsDirectory("/mmemfile/", Defaults()));
  EXPECT_OK(IsDirectory("/rec/", Defaults()));
  EXPECT_TRUE(Recorder().calls().empty());

  MutableMem().AddFile("/mmemfile/f", "");
  MutableMem().AddDirectory("/mmemfile/d");
  EXPECT_OK(IsDirectory("/mmemfile/d", Defaults()));
  EXPECT_THAT(IsDirectory("/mmemfile/f", Defaults()),
              StatusIs(absl::StatusCode::kFailedPrecondition,
                       "/mmemfile/f exists, but is not a directory"));
  EXPECT_THAT(IsDirectory("/mmemfile/none", Defaults()),
              StatusIs(absl::StatusCode::kNotFound));
}

TEST_F(FileSystemTest, ReadableKeepsNotFoundAndExplainsOtherRefusals) {
  MutableMem().AddFile("/mmemfile/f", "x");
  EXPECT_OK(Readable("/mmemfile/f", Defaults()));
  EXPECT_THAT(Readable("/mmemfile/none", Defaults()),
              StatusIs(absl::StatusCode::kNotFound));
  MutableMem().InjectFailure("Open", "/mmemfile/locked",
                             absl::PermissionDeniedError("locked"));
  EXPECT_THAT(Readable("/mmemfile/locked", Defaults()),
              StatusIs(absl::StatusCode::kFailedPrecondition,
                       "File is not readable: locked"));
  // A failure of the file error space counts by its file code.
  const absl::Status gone =
      util::MakeStatus(ErrorSpace(), NOT_FOUND, "gone");
  MutableMem().InjectFailure("Open", "/mmemfile/gone", gone);
  EXPECT_EQ(Readable("/mmemfile/gone", Defaults()), gone);
  MutableMem().InjectFailure(
      "Open", "/mmemfile/denied",
      util::MakeStatus(ErrorSpace(), PERMISSION_DENIED, "no"));
  EXPECT_THAT(Readable("/mmemfile/denied", Defaults()),
              StatusIs(absl::StatusCode::kFailedPrecondition,
                       "File is not readable: no"));
}

TEST_F(FileSystemTest, MatchSortsOnlyTheNewNames) {
  MutableMem().AddFile("/mmemfile/m/b", "");
  MutableMem().AddFile("/mmemfile/m/a", "");
  std::vector<std::string> names = {"zz", "aa"};
  ASSERT_OK(Match("/mmemfile/m/*", &names, Defaults()));
  EXPECT_THAT(names, ElementsAre("zz", "aa", "/mmemfile/m/a", "/mmemfile/m/b"));
  EXPECT_THAT(Match("/mmemfile/m/*", Defaults()),
              IsOkAndHolds(ElementsAre("/mmemfile/m/a", "/mmemfile/m/b")));
  EXPECT_THAT(Match("/nowhere/*", Defaults()),
              StatusIs(absl::StatusCode::kInvalidArgument,
                       "FileFactory not found for pattern: /nowhere/*"));
}

TEST_F(FileSystemTest, DeleteMatchingAndRename) {
  MutableMem().AddFile("/mmemfile/m/a", "1");
  MutableMem().AddFile("/mmemfile/m/b", "2");
  MutableMem().AddFile("/mmemfile/keep", "3");
  ASSERT_OK(DeleteMatching("/mmemfile/m/*", Defaults()));
  EXPECT_FALSE(MutableMem().Exists("/mmemfile/m/a"));
  EXPECT_FALSE(MutableMem().Exists("/mmemfile/m/b"));
  ASSERT_OK(Rename("/mmemfile/keep", "/mmemfile/kept", Defaults()));
  EXPECT_EQ(MutableMem().Contents("/mmemfile/kept"), "3");
  EXPECT_THAT(Rename("/tmp/a", "/tmp/b", Defaults()),
              StatusIs(absl::StatusCode::kInvalidArgument,
                       "FileFactory not found for file: /tmp/a"));
}

TEST_F(FileSystemTest, RecursivelyDeleteFindsTheFactoryFirst) {
  MutableMem().AddFile("/mmemfile/t/a/b", "1");
  int files_left = -1, dirs_left = -1;
  ASSERT_OK(RecursivelyDelete("/mmemfile/t", &files_left, &dirs_left,
                              Defaults()));
  EXPECT_FALSE(MutableMem().Exists("/mmemfile/t"));
  EXPECT_EQ(files_left, 0);
  EXPECT_EQ(dirs_left, 0);
  EXPECT_FALSE(RecursivelyDelete("/tmp/t", Defaults()).ok());
}

TEST_F(FileSystemTest, CreateDirRefusesTheCurrentDirectoryAndRoots) {
  EXPECT_THAT(CreateDir("", Defaults()),
              StatusIs(absl::StatusCode::kAlreadyExists,
                       "Current directory . already exists"));
  EXPECT_THAT(CreateDir("/mmemfile/", Defaults()),
              StatusIs(absl::StatusCode::kAlreadyExists,
                       "Path /mmemfile/ is a file factory root directory"));
  // Only a default factory would serve the relative ".".
  EXPECT_THAT(CreateDir(".", Defaults()),
              StatusIs(absl::StatusCode::kInvalidArgument,
                       "FileFactory not found for file: ."));
  EXPECT_OK(RecursivelyCreateDir("", Defaults()));
  EXPECT_OK(RecursivelyCreateDir("/mmemfile/", Defaults()));
  EXPECT_THAT(RecursivelyCreateDir(".", Defaults()),
              StatusIs(absl::StatusCode::kInvalidArgument,
                       "FileFactory not found for file: ."));
  ASSERT_OK(CreateDir("/mmemfile/d", Defaults()));
  EXPECT_OK(IsDirectory("/mmemfile/d", Defaults()));
}

TEST_F(FileSystemTest, RecursiveCreationMakesTheMissingParentsTopDown) {
  Scripted().Reset();
  Scripted().AddDirectory("/scripted/a");
  ASSERT_OK(RecursivelyCreateDir("/scripted/a/b/c", Defaults()));
  std::vector<std::string> paths;
  for (const auto& call : Scripted().calls()) {
    EXPECT_EQ(call.method, "CreateDir");
    EXPECT_TRUE(call.options.create_dir().recursive());
    paths.push_back(call.path);
  }
  EXPECT_THAT(paths, ElementsAre("/scripted/a/b/c", "/scripted/a/b",
                                 "/scripted/a/b/c"));
  // An existing directory is no error; an existing file is.
  EXPECT_OK(RecursivelyCreateDir("/scripted/a/b", Defaults()));
  Scripted().AddFile("/scripted/f", "");
  EXPECT_THAT(RecursivelyCreateDir("/scripted/f", Defaults()),
              StatusIs(absl::StatusCode::kFailedPrecondition,
                       "/scripted/f exists, but is not a directory"));
}

TEST_F(FileSystemTest, RecursiveCreationStopsAtTheRoot) {
  Recorder().SetStatus("CreateDir", absl::NotFoundError("no parent"));
  EXPECT_THAT(RecursivelyCreateDir("/rec/a/b", Defaults()),
              StatusIs(absl::StatusCode::kNotFound, "no parent"));
  EXPECT_THAT(Recorder().methods(), ElementsAre("CreateDir", "CreateDir"));
}

TEST_F(FileSystemTest, RecursiveCreationDropsItsOwnPayload) {
  proto2::bridge::MessageSet payloads;
  payloads.MutableExtension(CreateDirRecursed::message_set_extension);
  payloads.MutableExtension(DeleteRecursed::message_set_extension)
      ->set_files_not_deleted(3);
  Recorder().SetStatus(
      "CreateDir", util::MakeStatus(util::CanonicalErrorSpace(),
                                    static_cast<int>(absl::StatusCode::kAborted),
                                    "partly", &payloads));
  const absl::Status status = RecursivelyCreateDir("/rec/a", Defaults());
  EXPECT_THAT(status, StatusIs(absl::StatusCode::kAborted, "partly"));
  EXPECT_FALSE(util::HasPayloadWithType(
      status, CreateDirRecursed::message_set_extension));
  EXPECT_TRUE(
      util::HasPayloadWithType(status, DeleteRecursed::message_set_extension));
}

TEST_F(FileSystemTest, SnapshotFileRefusesDirectoriesOnly) {
  MutableMem().AddDirectory("/mmemfile/d");
  EXPECT_THAT(SnapshotFile("/mmemfile/d", "/mmemfile/e", Defaults()),
              StatusIs(absl::StatusCode::kFailedPrecondition,
                       "/mmemfile/d is a directory"));
  EXPECT_THAT(legacy::SnapshotFile("/mmemfile/d", "/mmemfile/e", Defaults()),
              StatusIs(absl::StatusCode::kFailedPrecondition,
                       "/mmemfile/d is a directory"));
  // A missing source is no directory: the factory is asked.
  EXPECT_THAT(SnapshotFile("/rec/none", "/rec/copy", Defaults()),
              StatusIs(absl::StatusCode::kUnimplemented));
  EXPECT_FALSE(legacy::Snapshot("/rec/none", "/rec/copy", Defaults()).ok());
}

class CopyTest : public FileSystemTest {
 protected:
  void SetUp() override {
    FileSystemTest::SetUp();
    Scripted().Reset();
    Scripted().AddFile("/scripted/from", "abcdef");
  }

  static Options CopyOptions(bool overwrite, bool append) {
    Options options;
    if (overwrite) options.mutable_copy()->set_overwrite(true);
    if (append) options.mutable_copy()->set_append(true);
    return options;
  }

  // The mode of the destination's open, "" when it was not opened.
  static std::string DestinationMode() {
    for (const auto& call : Scripted().calls()) {
      if (call.method == "Open" && call.path == "/scripted/to") {
        return call.mode;
      }
    }
    return "";
  }
};

TEST_F(CopyTest, CopiesToANewFile) {
  ASSERT_OK(Copy("/scripted/from", "/scripted/to", nullptr, Defaults()));
  EXPECT_EQ(Scripted().Contents("/scripted/to"), "abcdef");
  EXPECT_EQ(DestinationMode(), "w");
}

TEST_F(CopyTest, CopiesOnTheWritableTestFileSystem) {
  MutableMem().AddFile("/mmemfile/from", "abcdef");
  ASSERT_OK(Copy("/mmemfile/from", "/mmemfile/to", nullptr, Defaults()));
  EXPECT_EQ(MutableMem().Contents("/mmemfile/to"), "abcdef");
  MutableMem().AddFile("/mmemfile/to", "xyz");
  ASSERT_OK(Copy("/mmemfile/from", "/mmemfile/to", nullptr,
                 CopyOptions(false, true)));
  EXPECT_EQ(MutableMem().Contents("/mmemfile/to"), "xyzdef");
}

TEST_F(CopyTest, AnExistingDestinationNeedsOverwriteOrAppend) {
  Scripted().AddFile("/scripted/to", "old");
  EXPECT_THAT(Copy("/scripted/from", "/scripted/to", nullptr, Defaults()),
              StatusIs(absl::StatusCode::kAlreadyExists,
                       "destination file /scripted/to already exists"));
  EXPECT_EQ(Scripted().Contents("/scripted/to"), "old");
  EXPECT_EQ(DestinationMode(), "");

  ASSERT_OK(Copy("/scripted/from", "/scripted/to", nullptr,
                 CopyOptions(true, false)));
  EXPECT_EQ(Scripted().Contents("/scripted/to"), "abcdef");
}

TEST_F(CopyTest, AppendCopiesOnlyTheMissingTail) {
  Scripted().AddFile("/scripted/to", "xyz");
  ASSERT_OK(Copy("/scripted/from", "/scripted/to", nullptr,
                 CopyOptions(false, true)));
  EXPECT_EQ(Scripted().Contents("/scripted/to"), "xyzdef");
  EXPECT_EQ(DestinationMode(), "a");

  Scripted().AddFile("/scripted/to", "0123456789");
  ASSERT_OK(Copy("/scripted/from", "/scripted/to", nullptr,
                 CopyOptions(false, true)));
  EXPECT_EQ(Scripted().Contents("/scripted/to"), "0123456789");
}

TEST_F(CopyTest, OverwriteWithAppendRewritesTheWholeFile) {
  Scripted().AddFile("/scripted/to", "xyz");
  ASSERT_OK(Copy("/scripted/from", "/scripted/to", nullptr,
                 CopyOptions(true, true)));
  EXPECT_EQ(DestinationMode(), "w");
  EXPECT_EQ(Scripted().Contents("/scripted/to"), "abcdef");
}

TEST_F(CopyTest, AFailedCloseIsAddedToTheCopyFailure) {
  Scripted().MutableScript("/scripted/from")->read_status =
      absl::DataLossError("bad sector");
  Scripted().AddFile("/scripted/to", "");
  const absl::Status close_failure = absl::InternalError("disk gone");
  Scripted().MutableScript("/scripted/to")->close_status = close_failure;
  EXPECT_THAT(
      Copy("/scripted/from", "/scripted/to", nullptr, CopyOptions(true, false)),
      StatusIs(absl::StatusCode::kDataLoss,
               absl::StrCat("bad sector; failed to close destination: ",
                            util::StatusToString(close_failure))));
  // Without a copy failure the close failure is the result.
  Scripted().MutableScript("/scripted/from")->read_status = absl::OkStatus();
  EXPECT_EQ(
      Copy("/scripted/from", "/scripted/to", nullptr, CopyOptions(true, false)),
      close_failure);
}

TEST_F(CopyTest, ImmutabilityIsAskedForAtClose) {
  Options options = CopyOptions(true, false);
  options.mutable_open_file()->mutable_stat()->set_immutable(true);
  ASSERT_OK(Copy("/scripted/from", "/scripted/to", nullptr, options));
  bool closed = false;
  for (const auto& call : Scripted().calls()) {
    if (call.path != "/scripted/to") continue;
    if (call.method == "Open") {
      EXPECT_FALSE(call.options.open_file().stat().has_immutable());
    }
    if (call.method == "Close") {
      closed = true;
      EXPECT_EQ(call.options.close().mutability(),
                tech::file::CloseOptions::IMMUTABLE);
    }
  }
  EXPECT_TRUE(closed);
}

// Sees every Throttle and event of a copy.
class RecordingLimit : public BandwidthLimit {
 public:
  double Throttle(int64_t delta) override {
    throttled.push_back(delta);
    return 0;
  }
  void AddEvent(EventContext context, EventType type, int64_t bytes) override {
    events.push_back(absl::StrCat(context, ":", type, ":", bytes));
  }
  int64_t bandwidth() const override { return 1; }
  std::vector<int64_t> throttled;
  std::vector<std::string> events;
};

TEST_F(CopyTest, TheLimitSeesEveryPiece) {
  RecordingLimit limit;
  Options options;
  options.mutable_copy()->set_bytes_to_copy_at_a_time(4);
  ASSERT_OK(Copy("/scripted/from", "/scripted/to", &limit, options));
  EXPECT_EQ(Scripted().Contents("/scripted/to"), "abcdef");
  EXPECT_THAT(limit.throttled, ElementsAre(0, 4, 2));
  EXPECT_THAT(limit.events,
              ElementsAre("1:0:0", "1:1:4", "1:3:4", "1:3:2"));
}

}  // namespace
}  // namespace file
