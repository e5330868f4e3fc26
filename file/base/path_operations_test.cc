#include "file/base/path_operations.h"

#include <unistd.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "absl/log/capture_sink.h"
#include "absl/status/status.h"
#include "absl/strings/str_cat.h"
#include "file/base/file.h"
#include "file/base/filefactory.h"
#include "file/base/options.pb.h"
#include "file/base/set_stat_options.pb.h"
#include "file/base/test_file_systems.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "util/task/status_matchers.h"

namespace {

using ::file_testing::MutableMem;
using ::file_testing::Recorder;
using ::file_testing::RecordingFileFactory;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::util::testing::StatusIs;

std::string HostName() {
  char buffer[256];
  if (gethostname(buffer, sizeof(buffer)) != 0) return "localhost";
  buffer[sizeof(buffer) - 1] = '\0';
  return buffer;
}

int CountLogged(const absl::CaptureLogSink& capture, const std::string& text) {
  int n = 0;
  for (const std::string& message : capture.Messages()) {
    if (message.find(text) != std::string::npos) ++n;
  }
  return n;
}

TEST(CanonicalizeFileNameTest, Table) {
  const std::string host = HostName();
  const std::pair<std::string, std::string> cases[] = {
      {"localhost:/memfile//a/./b", "/memfile/a/b"},
      {"a//", "a/"},
      {"/x/../y", "/x/../y"},
      {"/x/./.hidden/..//y/.", "/x/.hidden/../y/."},
      {"localhost:", ""},
      {"localhost", "localhost"},
      {host + ":/a//b", "/a/b"},
      {"/remote/" + host, ""},
      {"//remote/" + host + "/x", "/x"},
      {"/remote//" + host + "//x", "/x"},
      {"/remote/other-host-" + host + "/a//b",
       "/remote/other-host-" + host + "/a/b"},
      {"", ""},
  };
  for (const auto& [name, want] : cases) {
    EXPECT_EQ(File::CanonicalizeFileName(name), want) << name;
  }
}

TEST(AttributesTest, CompareByMeaningfulBits) {
  EXPECT_TRUE(file::AttributesEqual(2, 3));
  EXPECT_TRUE(file::AttributesEqual(0x7FFFFFFF, 0x7FFFFFFF));
  EXPECT_FALSE(file::AttributesEqual(0x7FFFFFFF, 0));
  EXPECT_FALSE(file::AttributesEqual(2, 8));
}

class PathOperationsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    MutableMem().Reset();
    Recorder().Reset();
  }
};

TEST_F(PathOperationsTest, SetAttributesRefusesUnsupportedBits) {
  file::Operation op;
  EXPECT_FALSE(File::SetAttributesWithOp("/rec/a", 1, &op));
  EXPECT_THAT(op.status(),
              StatusIs(absl::StatusCode::kInvalidArgument,
                       "Cannot set \"/rec/a\" with unsupported attributes: 1"));
  EXPECT_TRUE(File::SetAttributes("/rec//a", 0x2A));
  ASSERT_EQ(Recorder().calls().size(), 1u);
  EXPECT_THAT(Recorder().calls()[0].paths, ElementsAre("/rec/a"));
  EXPECT_EQ(Recorder().calls()[0].options.stat().stat_mask(), 56);
}

TEST_F(PathOperationsTest, UnservedPathsAreReported) {
  absl::CaptureLogSink capture;
  file::Operation op;
  FileStat stat;
  EXPECT_FALSE(File::StatWithOp("/nowhere/x", &stat, &op));
  EXPECT_THAT(op.status(),
              StatusIs(absl::StatusCode::kUnknown,
                       "/nowhere/x does not map to a valid FileFactory"));
  EXPECT_EQ(CountLogged(capture,
                        "File '/nowhere/x' is unsupported.  Either "
                        "InitQuillon() has not yet been called"),
            1);
  std::vector<std::string> matches;
  EXPECT_FALSE(File::ExtendedMatchWithOp("/nowhere/*", &matches, 0, &op));
  EXPECT_THAT(op.status(),
              StatusIs(absl::StatusCode::kUnknown,
                       "/nowhere/* does not map to a valid FileFactory"));
  EXPECT_FALSE(File::SetModeWithOp("/nowhere/x", 0600, &op));
  EXPECT_THAT(op.status(), StatusIs(absl::StatusCode::kFailedPrecondition,
                                    HasSubstr("'local_file' not found")));
  // These fail without a word.
  capture.Clear();
  EXPECT_FALSE(File::SetOwner("/nowhere/x", "alice"));
  EXPECT_FALSE(File::SetMtime("/nowhere/x", 1));
  int64_t total = 0;
  EXPECT_FALSE(File::Statfs("/nowhere/x", &total, &total, &total));
  EXPECT_THAT(capture.Messages(), ElementsAre());
}

TEST_F(PathOperationsTest, ForwardsCanonicalPaths) {
  MutableMem().AddFile("/mmemfile/d/f", "abc");
  file::Operation op;
  FileStat stat;
  EXPECT_TRUE(File::StatWithOp("localhost:/mmemfile//d/f", &stat, &op));
  EXPECT_EQ(stat.length, 3);
  EXPECT_TRUE(File::ExistsWithOp("/mmemfile/d/f", &op));
  EXPECT_FALSE(File::ExistsWithOp("/mmemfile/d/g", &op));
  EXPECT_TRUE(File::SetGroupWithOp("/mmemfile/d//f", "staff", &op));
  EXPECT_TRUE(File::SetOwner("/mmemfile/d/f", "alice"));
  EXPECT_TRUE(File::SetMtime("/mmemfile/d/f", 7));
  EXPECT_TRUE(File::SetMode("/mmemfile/d/f", 0640));
  file::SetStatOptions options;
  options.set_attributes(8);
  EXPECT_TRUE(File::SetStatWithOp("/mmemfile/d/f", options, &op));
  stat = MutableMem().StatOf("/mmemfile/d/f");
  EXPECT_EQ(stat.group, "staff");
  EXPECT_EQ(stat.owner, "alice");
  EXPECT_EQ(stat.mtime, 7);
  EXPECT_EQ(stat.mode, 0x81A0);
  EXPECT_EQ(stat.attributes, 8u);
  int64_t total, used, available;
  EXPECT_TRUE(File::Statfs("/mmemfile/", &total, &used, &available));
  EXPECT_EQ(total, 1024);
  EXPECT_EQ(used, 1);
  EXPECT_EQ(available, 1024);

  std::vector<std::string> matches;
  EXPECT_TRUE(File::Match("/mmemfile/d/*", &matches));
  EXPECT_THAT(matches, ElementsAre("/mmemfile/d/f"));
  std::vector<std::string> names;
  std::vector<FileStat> stats;
  EXPECT_TRUE(File::MatchStatWithOp("/mmemfile/*", &names, &stats, 0,
                                    tech::file::STAT_FILE_TYPE, &op));
  EXPECT_THAT(names, ElementsAre("/mmemfile/d"));
  ASSERT_EQ(stats.size(), 1u);
  EXPECT_TRUE(stats[0].IsDirectory());

  EXPECT_FALSE(File::SnapshotFile("/mmemfile/d", "/mmemfile/e", 0644));
  {
    absl::CaptureLogSink capture;
    EXPECT_FALSE(File::SnapshotFileWithOp("/mmemfile/d/f", "/mmemfile/e", 0644,
                                          &op));
    EXPECT_EQ(CountLogged(capture, "Snapshot() not implemented for "
                                   "/mmemfile/d/f"),
              1);
  }
  EXPECT_TRUE(File::DeleteDirWithOp("/mmemfile/d//f", &op));
  EXPECT_THAT(MutableMem().deleted(), ElementsAre("/mmemfile/d/f"));
}

TEST_F(PathOperationsTest, BulkDeleteCallsEachFactoryOnceInCallersOrder) {
  MutableMem().AddFile("/mmemfile/x", "");
  Recorder().SetStatus("Delete", absl::PermissionDeniedError("kept"));
  std::vector<bool> results = {true, true};
  file::Operation op;
  EXPECT_FALSE(File::BulkDeleteWithOp(
      {"/rec/b", "/mmemfile/x", "/rec//a", "/nowhere/z"}, &results, &op));
  EXPECT_THAT(results, ElementsAre(false, true, false, false));
  // The first failure, in partition order.
  EXPECT_THAT(op.status(), StatusIs(absl::StatusCode::kPermissionDenied,
                                    "kept"));
  std::vector<RecordingFileFactory::Call> calls = Recorder().calls();
  ASSERT_GE(calls.size(), 1u);
  EXPECT_EQ(calls[0].method, "BulkDeleteWithOp");
  EXPECT_THAT(calls[0].paths, ElementsAre("/rec/b", "/rec/a"));
  EXPECT_EQ(std::count_if(calls.begin(), calls.end(),
                          [](const RecordingFileFactory::Call& call) {
                            return call.method == "BulkDeleteWithOp";
                          }),
            1);
  EXPECT_FALSE(MutableMem().Exists("/mmemfile/x"));

  absl::CaptureLogSink capture;
  file::Operation unsupported;
  EXPECT_FALSE(File::BulkDeleteWithOp({"/nowhere/a", "/nowhere/b"}, nullptr,
                                      &unsupported));
  EXPECT_THAT(unsupported.status(),
              StatusIs(absl::StatusCode::kInvalidArgument,
                       "BulkDeleteWithOp ignored 2 unsupported files."));
  EXPECT_EQ(CountLogged(capture, "File '/nowhere/a' is unsupported."), 1);
  EXPECT_TRUE(File::BulkDeleteWithOp({}, nullptr, nullptr));
}

TEST_F(PathOperationsTest, ListOperationsFallBackToSerialAcrossFactories) {
  MutableMem().AddFile("/mmemfile/a", "");
  MutableMem().AddFile("/mmemfile/b", "");
  {
    absl::CaptureLogSink capture;
    std::vector<bool> results;
    EXPECT_TRUE(File::BulkSetMode({"/mmemfile/a", "/rec/x", "/mmemfile/b"},
                                  0600, &results));
    EXPECT_THAT(results, ElementsAre(true, true, true));
    EXPECT_EQ(CountLogged(capture,
                          "File::BulkSetMode falls back to slow serial "
                          "operations for files from different factories."),
              1);
    EXPECT_THAT(Recorder().methods(), ElementsAre("SetStat"));
    EXPECT_EQ(MutableMem().StatOf("/mmemfile/b").mode, 0x8180);
  }
  // One factory: one list call, no warning.
  {
    absl::CaptureLogSink capture;
    EXPECT_TRUE(File::BulkSetGroup({"/rec/x", "/rec/y"}, "staff", nullptr));
    EXPECT_THAT(capture.Messages(), ElementsAre());
  }
  file::Operation op;
  std::vector<bool> results;
  MutableMem().InjectFailure("SetStat", "/mmemfile/b",
                             absl::PermissionDeniedError("b is locked"));
  EXPECT_FALSE(File::BulkSetAttributesWithOp(
      {"/mmemfile/a", "/rec/x", "/mmemfile/b"}, 8, &results, &op));
  EXPECT_THAT(results, ElementsAre(true, true, false));
  EXPECT_THAT(op.status(),
              StatusIs(absl::StatusCode::kPermissionDenied, "b is locked"));
  EXPECT_TRUE(File::BulkSetOwner({}, "alice", nullptr));
}

TEST_F(PathOperationsTest, DeleteMatchingFilesKeepsDirectories) {
  MutableMem().AddFile("/mmemfile/d/a", "");
  MutableMem().AddFile("/mmemfile/d/b", "");
  MutableMem().AddDirectory("/mmemfile/d/sub");
  EXPECT_TRUE(File::DeleteMatchingFiles("/mmemfile/d/*"));
  // One bulk delete: its paths run concurrently.
  EXPECT_THAT(MutableMem().deleted(),
              testing::UnorderedElementsAre("/mmemfile/d/a", "/mmemfile/d/b"));
  EXPECT_TRUE(MutableMem().Exists("/mmemfile/d/sub"));
  EXPECT_TRUE(File::DeleteMatchingFiles("/mmemfile/none/*"));

  file::Operation op;
  MutableMem().AddFile("/mmemfile/e/a", "");
  EXPECT_TRUE(File::DeleteMatchingFilesWithOp("/mmemfile/e/*", &op));
  EXPECT_FALSE(MutableMem().Exists("/mmemfile/e/a"));
}

}  // namespace
