#include "file/base/walk.h"

#include <glob.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "absl/log/capture_sink.h"
#include "absl/status/status.h"
#include "absl/strings/match.h"
#include "file/base/file.h"
#include "file/base/file_properties.pb.h"
#include "file/base/filestat.h"
#include "file/base/filefactory.h"
#include "file/base/options.pb.h"
#include "file/base/test_file_systems.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "proto2/bridge/message_set.pb.h"
#include "tech/file/stat.pb.h"
#include "util/task/status.h"
#include "util/task/status_conversions.h"
#include "util/task/status_matchers.h"

namespace {

using ::file_testing::MutableMem;
using ::file_testing::Recorder;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::util::testing::StatusIs;

class WalkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    MutableMem().Reset();
    Recorder().Reset();
  }

  // /mmemfile/t/{f1, a/{f2, b/{f3}}, c/{.dot}}
  void AddTree() {
    MutableMem().AddFile("/mmemfile/t/f1", "1");
    MutableMem().AddFile("/mmemfile/t/a/f2", "22");
    MutableMem().AddFile("/mmemfile/t/a/b/f3", "333");
    MutableMem().AddFile("/mmemfile/t/c/.dot", "");
  }
};

TEST_F(WalkTest, ListingPutsEachDirectoryAfterItsContents) {
  AddTree();
  std::vector<std::string> files, directories;
  int errors = 0;
  File::DFListFileAndDir("/mmemfile/t/", 1, &files, &directories, &errors);
  EXPECT_THAT(files, ElementsAre("/mmemfile/t/a/b/f3", "/mmemfile/t/a/f2",
                                 "/mmemfile/t/c/.dot", "/mmemfile/t/f1"));
  EXPECT_THAT(directories, ElementsAre("/mmemfile/t/a/b", "/mmemfile/t/a",
                                       "/mmemfile/t/c", "/mmemfile/t"));
  EXPECT_EQ(errors, 0);

  // Without the dot flag the dot file stays hidden; only directories.
  directories.clear();
  File::DFListFileAndDir("/mmemfile/t/c", 0, nullptr, &directories, &errors);
  EXPECT_THAT(directories, ElementsAre("/mmemfile/t/c"));
  EXPECT_EQ(errors, 0);
}

TEST_F(WalkTest, ListingCountsUnreadableEntries) {
  AddTree();
  MutableMem().InjectFailure("Stat", "/mmemfile/t/a/f2",
                             absl::DataLossError("bad"));
  std::vector<std::string> files;
  int errors = 0;
  file::Operation op;
  File::DFListFileAndDirWithOp("/mmemfile/t", 0, &files, nullptr, &errors,
                               &op);
  EXPECT_EQ(errors, 1);
  EXPECT_THAT(op.status(), StatusIs(absl::StatusCode::kUnknown,
                                    "Error trying to stat '/mmemfile/t/a/f2'"));
  EXPECT_THAT(files, ElementsAre("/mmemfile/t/a/b/f3", "/mmemfile/t/f1"));

  // An operation that already failed keeps its cause.
  file::Operation failed;
  failed.set_status(absl::AbortedError("earlier"));
  File::DFListFileAndDirWithOp("/mmemfile/t/a/f2", 0, nullptr, nullptr,
                               &errors, &failed);
  EXPECT_EQ(errors, 2);
  EXPECT_THAT(failed.status(), StatusIs(absl::StatusCode::kAborted, "earlier"));

  MutableMem().InjectFailure("Match", "/mmemfile/t/c/*",
                             absl::UnknownError("x"));
  file::Operation match_op;
  File::DFListFileAndDirWithOp("/mmemfile/t/c", 0, nullptr, nullptr, nullptr,
                               &match_op);
  EXPECT_THAT(match_op.status(),
              StatusIs(absl::StatusCode::kUnknown,
                       "Error in ExtendedMatch '/mmemfile/t/c/*' on dir "
                       "'/mmemfile/t/c'"));
}

TEST(MatchFilterTest, DotAndRecoveryFiles) {
  EXPECT_FALSE(FileFactory::MatchDotFiles("/d/*", 0));
  EXPECT_TRUE(FileFactory::MatchDotFiles("/d/*", 1));
  EXPECT_TRUE(FileFactory::MatchDotFiles("/d/.*", 0));
  EXPECT_FALSE(FileFactory::MatchDotFiles("/d/?x", 0));
  EXPECT_TRUE(FileFactory::MatchDotFiles("/d/", 0));
  EXPECT_FALSE(FileFactory::MatchRecoveryFiles("/d/*", 0));
  EXPECT_TRUE(FileFactory::MatchRecoveryFiles("/d/*", 2));
  EXPECT_TRUE(FileFactory::MatchRecoveryFiles("/d/x~", 0));
  EXPECT_TRUE(FileFactory::MatchRecoveryFiles("", 0));

  std::vector<std::string> names = {"/keep", "/d/.", "/d/..", "/d/.x",
                                    "/d/y~", "/d/z"};
  FileFactory::FilterMatches("/d/*", &names, 0, 1);
  EXPECT_THAT(names, ElementsAre("/keep", "/d/z"));
  names = {"/d/.", "/d/.x", "/d/y~"};
  FileFactory::FilterMatches("/d/*", &names, 3, 0);
  EXPECT_THAT(names, ElementsAre("/d/.x", "/d/y~"));
  EXPECT_TRUE(IsDotOrDotDot("/a/.."));
  EXPECT_FALSE(IsDotOrDotDot("/a/..."));
}

TEST_F(WalkTest, MatchFileAndDirsSortsMatches) {
  AddTree();
  std::vector<std::string> files, directories;
  EXPECT_TRUE(MatchFileAndDirs(&MutableMem(), "/mmemfile/t/*", &files,
                               &directories, nullptr));
  EXPECT_THAT(files, ElementsAre("/mmemfile/t/f1"));
  EXPECT_THAT(directories, ElementsAre("/mmemfile/t/a", "/mmemfile/t/c"));
}

TEST_F(WalkTest, LegacyDeletionRemovesFilesThenDirectoriesDeepestFirst) {
  AddTree();
  int dirs_left = -1, files_left = -1;
  file::Operation op;
  File::DeleteRecursivelyWithOp("/mmemfile/t", &dirs_left, &files_left, &op);
  EXPECT_EQ(dirs_left, 0);
  EXPECT_EQ(files_left, 0);
  EXPECT_OK(op.status());
  EXPECT_THAT(MutableMem().deleted(),
              ElementsAre("/mmemfile/t/f1", "/mmemfile/t/a/f2",
                          "/mmemfile/t/c/.dot", "/mmemfile/t/a/b/f3",
                          "/mmemfile/t/a/b", "/mmemfile/t/c", "/mmemfile/t/a",
                          "/mmemfile/t"));

  // A missing path, or one no file system serves: nothing to delete, one
  // file "not deleted".
  File::DeleteRecursively("/mmemfile/t", &dirs_left, &files_left);
  EXPECT_EQ(dirs_left, 0);
  EXPECT_EQ(files_left, 1);
  dirs_left = files_left = -1;
  File::DeleteRecursivelyWithOp("/nowhere/t", &dirs_left, &files_left, &op);
  EXPECT_EQ(dirs_left, 0);
  EXPECT_EQ(files_left, 1);
  EXPECT_THAT(op.status(),
              StatusIs(absl::StatusCode::kFailedPrecondition, testing::_));
}

TEST_F(WalkTest, LegacyDeletionReportsWhatStayed) {
  AddTree();
  MutableMem().InjectFailure("Delete", "/mmemfile/t/a/f2",
                             absl::PermissionDeniedError("locked"));
  int dirs_left = -1, files_left = -1;
  file::Operation op;
  absl::CaptureLogSink capture;
  File::DeleteRecursivelyWithOp("/mmemfile/t", &dirs_left, &files_left, &op);
  EXPECT_EQ(files_left, 1);
  // /mmemfile/t/a and /mmemfile/t stay, not empty; only the file counts as
  // a file failure, the directories as directory failures.
  EXPECT_EQ(dirs_left, 2);
  EXPECT_THAT(op.status(),
              StatusIs(absl::StatusCode::kPermissionDenied,
                       "Deletion failed, 1 files could not be deleted "
                       "(permissions) and 2 directories could not be deleted "
                       "(notempty or permissions)"));
  EXPECT_TRUE(MutableMem().Exists("/mmemfile/t/a/f2"));
  EXPECT_FALSE(MutableMem().Exists("/mmemfile/t/a/b"));
  EXPECT_THAT(capture.Messages(),
              testing::Contains(
                  "Delete recursively /mmemfile/t: #files-deleted=3 "
                  "#dirs-deleted=2 #bad-filenames=0 #delete-file-failures=1 "
                  "#delete-dir-failures=2 #other-failures=0"));
}

TEST_F(WalkTest, LegacyDeletionOfOneUndeletableFile) {
  MutableMem().AddFile("/mmemfile/only", "");
  MutableMem().InjectFailure("Delete", "/mmemfile/only",
                             absl::PermissionDeniedError("locked"));
  int dirs_left = -1, files_left = -1;
  file::Operation op;
  File::DeleteRecursivelyWithOp("/mmemfile/only", &dirs_left, &files_left,
                                &op);
  EXPECT_EQ(files_left, 1);
  EXPECT_EQ(dirs_left, 0);
  EXPECT_THAT(op.status(),
              StatusIs(absl::StatusCode::kPermissionDenied,
                       "Deletion failed, 1 files could not be deleted "
                       "(permissions) and 0 directories could not be deleted "
                       "(notempty or permissions)"));
}

TEST_F(WalkTest, CurrentDeletionTakesCountsFromThePayload) {
  proto2::bridge::MessageSet payloads;
  file::DeleteRecursed* counts =
      payloads.MutableExtension(file::DeleteRecursed::message_set_extension);
  counts->set_dirs_not_deleted(2);
  counts->set_files_not_deleted(5);
  payloads.MutableExtension(file::CreateDirRecursed::message_set_extension);
  Recorder().SetStatus(
      "Delete", util::MakeStatus(util::CanonicalErrorSpace(),
                                 static_cast<int>(absl::StatusCode::kAborted),
                                 "partly", &payloads));
  int dirs_left = -1, files_left = -1;
  const absl::Status status = file::RecursivelyDeleteWithFactory(
      &Recorder(), "/rec/t", &dirs_left, &files_left, file::Defaults());
  EXPECT_THAT(status, StatusIs(absl::StatusCode::kAborted, "partly"));
  EXPECT_EQ(dirs_left, 2);
  EXPECT_EQ(files_left, 5);
  EXPECT_FALSE(util::HasPayloadWithType(
      status, file::DeleteRecursed::message_set_extension));
  EXPECT_TRUE(util::HasPayloadWithType(
      status, file::CreateDirRecursed::message_set_extension));
  ASSERT_EQ(Recorder().calls().size(), 1u);
  EXPECT_TRUE(Recorder().calls()[0].options.delete_().recursive());
}

TEST_F(WalkTest, CurrentDeletionFallsBackToTheSlowPath) {
  AddTree();
  int dirs_left = -1, files_left = -1;
  EXPECT_OK(file::RecursivelyDeleteWithFactory(&MutableMem(), "/mmemfile/t",
                                               &dirs_left, &files_left,
                                               file::Defaults()));
  EXPECT_EQ(dirs_left, 0);
  EXPECT_EQ(files_left, 0);
  EXPECT_FALSE(MutableMem().Exists("/mmemfile/t"));
  // The recursive Delete was refused first; then files level by level, then
  // directories deepest first. One level is one bulk delete, whose paths run
  // concurrently.
  const std::vector<std::string> deleted = MutableMem().deleted();
  ASSERT_EQ(deleted.size(), 8u);
  EXPECT_EQ(deleted[0], "/mmemfile/t/f1");
  EXPECT_THAT(std::vector<std::string>(deleted.begin() + 1,
                                       deleted.begin() + 3),
              testing::UnorderedElementsAre("/mmemfile/t/a/f2",
                                            "/mmemfile/t/c/.dot"));
  EXPECT_EQ(deleted[3], "/mmemfile/t/a/b/f3");
  EXPECT_EQ(deleted[4], "/mmemfile/t/a/b");
  EXPECT_THAT(std::vector<std::string>(deleted.begin() + 5,
                                       deleted.begin() + 7),
              testing::UnorderedElementsAre("/mmemfile/t/a", "/mmemfile/t/c"));
  EXPECT_EQ(deleted[7], "/mmemfile/t");

  EXPECT_THAT(file::RecursivelyDeleteWithFactory(&MutableMem(), "/mmemfile/t",
                                                 &dirs_left, &files_left,
                                                 file::Defaults()),
              StatusIs(absl::StatusCode::kNotFound, "/mmemfile/t"));
  EXPECT_EQ(files_left, 0);
}

TEST_F(WalkTest, SlowDeletionCountsFailures) {
  AddTree();
  MutableMem().InjectFailure("Delete", "/mmemfile/t/a/b/f3",
                             absl::PermissionDeniedError("locked"));
  int dirs_left = -1, files_left = -1;
  EXPECT_THAT(file::RecursivelyDeleteSlow(&MutableMem(), "/mmemfile/t",
                                          &dirs_left, &files_left,
                                          file::Defaults()),
              StatusIs(absl::StatusCode::kPermissionDenied, "locked"));
  EXPECT_EQ(files_left, 1);
  EXPECT_EQ(dirs_left, 3);  // b, a and t are not empty
  EXPECT_TRUE(MutableMem().Exists("/mmemfile/t/a/b/f3"));
  EXPECT_FALSE(MutableMem().Exists("/mmemfile/t/c"));
}

// /mmemfile/t/{f1, link -> /mmemfile/keep, a/{f2, up -> /mmemfile/t}} beside
// /mmemfile/keep/{k1, deep/k2}. A walk that descended into a link would
// delete the kept tree (or loop through "up").
class WalkWithLinksTest : public WalkTest {
 protected:
  void SetUp() override {
    WalkTest::SetUp();
    MutableMem().AddFile("/mmemfile/t/f1", "1");
    MutableMem().AddFile("/mmemfile/t/a/f2", "2");
    MutableMem().AddSymlink("/mmemfile/t/link", "/mmemfile/keep");
    MutableMem().AddSymlink("/mmemfile/t/a/up", "/mmemfile/t");
    MutableMem().AddFile("/mmemfile/keep/k1", "k");
    MutableMem().AddFile("/mmemfile/keep/deep/k2", "k");
    // The file system does show the kept tree through the link.
    std::vector<std::string> through_link;
    ASSERT_TRUE(File::Match("/mmemfile/t/link/*", &through_link));
    ASSERT_THAT(through_link, ElementsAre("/mmemfile/t/link/deep",
                                          "/mmemfile/t/link/k1"));
  }

  void ExpectKeptTreeIntact() {
    EXPECT_TRUE(MutableMem().Exists("/mmemfile/keep/k1"));
    EXPECT_TRUE(MutableMem().Exists("/mmemfile/keep/deep/k2"));
    for (const std::string& path : MutableMem().deleted()) {
      EXPECT_FALSE(absl::StartsWith(path, "/mmemfile/keep")) << path;
    }
  }
};

TEST_F(WalkWithLinksTest, ListingTakesLinksAsFiles) {
  std::vector<std::string> files, directories;
  int errors = 0;
  File::DFListFileAndDir("/mmemfile/t", 0, &files, &directories, &errors);
  EXPECT_THAT(files, ElementsAre("/mmemfile/t/a/f2", "/mmemfile/t/a/up",
                                 "/mmemfile/t/f1", "/mmemfile/t/link"));
  EXPECT_THAT(directories, ElementsAre("/mmemfile/t/a", "/mmemfile/t"));
  EXPECT_EQ(errors, 0);
}

TEST_F(WalkWithLinksTest, LegacyDeletionRemovesLinksNotTheirTargets) {
  int dirs_left = -1, files_left = -1;
  File::DeleteRecursively("/mmemfile/t", &dirs_left, &files_left);
  EXPECT_EQ(dirs_left, 0);
  EXPECT_EQ(files_left, 0);
  EXPECT_FALSE(MutableMem().Exists("/mmemfile/t"));
  ExpectKeptTreeIntact();
}

TEST_F(WalkWithLinksTest, CurrentDeletionRemovesLinksNotTheirTargets) {
  int dirs_left = -1, files_left = -1;
  EXPECT_OK(file::RecursivelyDeleteWithFactory(&MutableMem(), "/mmemfile/t",
                                               &dirs_left, &files_left,
                                               file::Defaults()));
  EXPECT_EQ(dirs_left, 0);
  EXPECT_EQ(files_left, 0);
  EXPECT_FALSE(MutableMem().Exists("/mmemfile/t"));
  ExpectKeptTreeIntact();
}

TEST_F(WalkWithLinksTest, DeletingALinkItselfKeepsItsTarget) {
  int dirs_left = -1, files_left = -1;
  File::DeleteRecursively("/mmemfile/t/link", &dirs_left, &files_left);
  EXPECT_EQ(files_left, 0);
  EXPECT_OK(file::RecursivelyDeleteSlow(&MutableMem(), "/mmemfile/t/a/up",
                                        &dirs_left, &files_left,
                                        file::Defaults()));
  EXPECT_FALSE(MutableMem().Exists("/mmemfile/t/link"));
  EXPECT_FALSE(MutableMem().Exists("/mmemfile/t/a/up"));
  EXPECT_TRUE(MutableMem().Exists("/mmemfile/t/f1"));
  ExpectKeptTreeIntact();
}

// The default file system is the real disk, where links are followed by
// the status query and by globbing. Registering it cannot be undone, so the
// scenario runs in a child process.
class DiskFileSystem : public FileFactory {
 public:
  using FileFactory::Match;
  using FileFactory::Stat;

  absl::Status Open(absl::string_view, absl::string_view, File** f,
                    const file::Options&) override {
    *f = nullptr;
    return absl::UnimplementedError("Open");
  }
  File* Create(const char*, const char*) override { return nullptr; }
  absl::Status Rename(absl::string_view, absl::string_view,
                      const file::Options&) override {
    return absl::UnimplementedError("Rename");
  }
  bool Match(const char* pattern, std::vector<std::string>* results,
             file::MatchType type) override {
    glob_t found;
    const int rc = glob(pattern, (type & 1) ? GLOB_PERIOD : 0, nullptr, &found);
    if (rc == 0) {
      for (size_t i = 0; i < found.gl_pathc; ++i) {
        results->push_back(found.gl_pathv[i]);
      }
    }
    globfree(&found);
    if (rc != 0 && rc != GLOB_NOMATCH) return false;
    FilterMatches(pattern, results, type, 0);
    return true;
  }
  absl::Status Stat(absl::string_view path, tech::file::StatProto* stat,
                    const file::Options&) override {
    struct stat st;
    if (::stat(std::string(path).c_str(), &st) != 0) {
      return absl::NotFoundError(path);
    }
    FileStat record;
    record.mode = static_cast<uint16_t>(st.st_mode);
    record.length = st.st_size;
    if (stat != nullptr) file::ConvertFileStatToStatProto(record, stat);
    return absl::OkStatus();
  }
  absl::Status FSStat(absl::string_view, tech::file::FSStat*,
                      const file::Options&) override {
    return absl::UnimplementedError("FSStat");
  }
  absl::Status Delete(absl::string_view path, const file::Options&) override {
    if (::remove(std::string(path).c_str()) == 0) return absl::OkStatus();
    return errno == ENOENT ? absl::NotFoundError(path)
                           : absl::FailedPreconditionError(path);
  }
};

// Exits 0 when the listing ends despite a link cycle and the deletion
// removes the links instead of what they point to.
void RunDiskLinkScenario() {
  namespace fs = std::filesystem;
  const char* tmp = std::getenv("TEST_TMPDIR");
  std::string root = fs::path(tmp != nullptr ? tmp : "/tmp") /
                     "walk_test_links.XXXXXX";
  if (mkdtemp(root.data()) == nullptr) std::exit(10);
  const fs::path t = fs::path(root) / "t";
  const fs::path keep = fs::path(root) / "keep";
  fs::create_directories(t);
  fs::create_directories(keep);
  std::ofstream(t / "f") << "f";
  std::ofstream(keep / "k") << "k";
  fs::create_directory_symlink(keep, t / "link");
  fs::create_directory_symlink(t, t / "loop");
  FileFactory::RegisterFactory(new DiskFileSystem, FileFactory::local_file);

  std::vector<std::string> files, directories;
  int errors = 0;
  File::DFListFileAndDir(t.string(), 0, &files, &directories, &errors);
  const std::vector<std::string> want_files = {(t / "f").string(),
                                               (t / "link" / "k").string()};
  const std::vector<std::string> want_directories = {
      (t / "link").string(), (t / "loop").string(), t.string()};
  const bool listed = errors == 0 && files == want_files &&
                      directories == want_directories;

  int dirs_left = -1, files_left = -1;
  const absl::Status deleted = file::RecursivelyDeleteSlow(
      FileFactory::GetDefaultFactory(), t.string(), &dirs_left, &files_left,
      file::Defaults());
  const bool kept = fs::exists(keep / "k");
  const bool gone = !fs::exists(fs::symlink_status(t));
  fs::remove_all(root);
  if (!listed) std::exit(11);
  if (!deleted.ok() || dirs_left != 0 || files_left != 0) std::exit(12);
  if (!kept) std::exit(13);
  if (!gone) std::exit(14);
  std::exit(0);
}

TEST(WalkDiskTest, DefaultFileSystemLinksAreNotFollowedWhenDeleting) {
  // The deletion runs on fibers: a plain forked child has no workers when an
  // earlier test of the process started them, and waits for ever.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(RunDiskLinkScenario(), ::testing::ExitedWithCode(0), "");
}

}  // namespace
