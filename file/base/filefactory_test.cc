#include "file/base/filefactory.h"

#include <algorithm>
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "absl/flags/flag.h"
#include "absl/log/capture_sink.h"
#include "absl/status/status.h"
#include "file/base/compatibility.h"
#include "file/base/file.h"
#include "file/base/fileopenoptions.h"
#include "file/base/options.pb.h"
#include "file/base/test_file_systems.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "tech/file/stat.pb.h"
#include "util/task/status_matchers.h"

namespace {

using ::file_testing::MutableMem;
using ::file_testing::Recorder;
using ::file_testing::RecordingFileFactory;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::util::testing::StatusIs;

constexpr char kNoDefaultFactory[] =
    "FileFactory 'local_file' not found. The application has not been linked "
    "against the '//file/localfile' library or InitQuillon() has not been "
    "called yet.";

bool Logged(const absl::CaptureLogSink& capture, const std::string& text) {
  for (const std::string& message : capture.Messages()) {
    if (message.find(text) != std::string::npos) return true;
  }
  return false;
}

class FileFactoryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    MutableMem().Reset();
    Recorder().Reset();
  }

  // Other tests of this binary register the scripted file system once per
  // process: listings leave it out, so that a whole-binary run agrees with a
  // run of one test.
  static std::vector<std::string> WithoutScripted(
      std::vector<std::string> names) {
    names.erase(std::remove(names.begin(), names.end(), "/scripted/"),
                names.end());
    return names;
  }
};

TEST_F(FileFactoryTest, ComponentsResolveToNamedFactories) {
  for (const char* path : {"/mmemfile", "/mmemfile/", "/mmemfile/a/b"}) {
    FileFactory* factory = nullptr;
    size_t length = 0;
    ASSERT_OK(FileFactory::FindFactory(path, &factory, &length,
                                       file::Defaults()))
        << path;
    EXPECT_EQ(factory, &MutableMem()) << path;
    EXPECT_EQ(length, 9u) << path;
  }
  EXPECT_TRUE(MutableMem().used());
}

TEST_F(FileFactoryTest, UnservedPathsFallToTheMissingDefaultFactory) {
  for (const char* path : {"/memfiles/x", "memfile/x", "", "/tmp/x"}) {
    FileFactory* factory = &MutableMem();
    EXPECT_THAT(FileFactory::Find(path, &factory, file::Defaults()),
                StatusIs(absl::StatusCode::kFailedPrecondition,
                         kNoDefaultFactory))
        << path;
    EXPECT_EQ(factory, nullptr);
  }
  FileFactory* factory = nullptr;
  size_t length = 5;
  EXPECT_THAT(
      FileFactory::FindFactory("", &factory, &length, file::Defaults()),
      StatusIs(absl::StatusCode::kInvalidArgument,
               "Illegal empty path in call to FileFactory::FindFactory()"));
  EXPECT_EQ(length, 0u);
  EXPECT_THAT(
      FileFactory::FindFactory("/tmp/x", &factory, nullptr, file::Defaults()),
      StatusIs(absl::StatusCode::kNotFound,
               "No file factory found for path '/tmp/x'"));
  EXPECT_EQ(FileFactory::GetDefaultFactory(), nullptr);
  EXPECT_EQ(FindFactoryOrNull("/tmp/x"), nullptr);
}

TEST_F(FileFactoryTest, KnownComponentWithoutFactoryNamesItsLibrary) {
  FileFactory* factory = nullptr;
  EXPECT_THAT(
      FileFactory::Find("/remote/x", &factory, file::Defaults()),
      StatusIs(absl::StatusCode::kFailedPrecondition,
               "FileFactory 'ferrow-remote-file' not found while resolving "
               "path '/remote/x'. The application has not been linked against "
               "the 'file/localfile' library or InitQuillon() has not been "
               "called yet."));
  EXPECT_THAT(FileFactory::Find("/memfile/x", &factory, file::Defaults()),
              StatusIs(absl::StatusCode::kFailedPrecondition,
                       HasSubstr("'mem-file' not found while resolving path "
                                 "'/memfile/x'. The application has not been "
                                 "linked against the 'file/memfile' library")));
  absl::CaptureLogSink capture;
  EXPECT_EQ(FileFactory::Find("/remote/x"), nullptr);
  EXPECT_TRUE(Logged(capture, "FileFactory::Find failed for file '/remote/x'"));
}

TEST_F(FileFactoryTest, SharedPointerFindCanonicalisesAndNeverDeletes) {
  std::shared_ptr<FileFactory> factory =
      FileFactory::Find("localhost:/mmemfile//x");
  EXPECT_EQ(factory.get(), &MutableMem());
  factory.reset();
  EXPECT_EQ(FileFactory::Find("/mmemfile/x").get(), &MutableMem());
}

TEST_F(FileFactoryTest, FindFileFactoryNameNeedsASlashUnlessAsked) {
  size_t length = 99;
  EXPECT_STREQ(FindFileFactoryName("/memfile/a/b", false, &length), "mem-file");
  EXPECT_EQ(length, 8u);
  EXPECT_STREQ(FindFileFactoryName("/memfile", false, &length), "local-file");
  EXPECT_EQ(length, 0u);
  EXPECT_STREQ(FindFileFactoryName("/memfile", true, &length), "mem-file");
  EXPECT_STREQ(FindFileFactoryName("/inline/b64/x", false, nullptr),
               "inline-file");
  EXPECT_STREQ(FindFileFactoryName("memfile/x", true, nullptr), "local-file");
}

TEST_F(FileFactoryTest, RegisteringATakenNameIsFatal) {
  EXPECT_DEATH(FileFactory::RegisterFactory(new RecordingFileFactory,
                                            FileFactory::mutable_mem_file),
               "There already exists a FileFactory registered with the name: "
               "mutable-mem-file");
}

TEST_F(FileFactoryTest, PrefixesAreCompletedMatchedAndUnregistered) {
  auto* data = new RecordingFileFactory;
  {
    absl::CaptureLogSink capture;
    ASSERT_TRUE(FileFactory::RegisterFactoryPrefix(data, "/data"));
    EXPECT_TRUE(Logged(capture, "RegisterFactoryPrefix() invoked with "
                                "unterminated path = '/data'"));
  }
  FileFactory* factory = nullptr;
  size_t length = 0;
  ASSERT_OK(
      FileFactory::FindFactory("/data", &factory, &length, file::Defaults()));
  EXPECT_EQ(factory, data);
  EXPECT_EQ(length, 5u);
  ASSERT_OK(FileFactory::FindFactory("/data/x/y", &factory, &length,
                                     file::Defaults()));
  EXPECT_EQ(factory, data);
  EXPECT_EQ(length, 5u);
  EXPECT_THAT(FileFactory::FindFactory("/database/x", &factory, &length,
                                       file::Defaults()),
              StatusIs(absl::StatusCode::kNotFound, testing::_));
  EXPECT_THAT(WithoutScripted(FileFactory::AllRegisteredPrefixes()),
              ElementsAre("/mmemfile/", "/data/", "/rec/"));

  // Taken prefixes and prefixes under a component are refused.
  {
    absl::CaptureLogSink capture;
    RecordingFileFactory other;
    EXPECT_FALSE(
        FileFactory::RegisterFactoryPrefixWithoutDeleteOnFail(&other, "/data/"));
    EXPECT_FALSE(FileFactory::RegisterFactoryPrefixWithoutDeleteOnFail(
        &other, "/memfile/x/"));
    EXPECT_THAT(
        capture.Messages(),
        ElementsAre(
            "There already exists a FileFactory registered with the name: "
            "/data/",
            "There already exists a FileFactory registered with the name: "
            "/memfile/x/"));
  }

  EXPECT_EQ(FileFactory::UnRegisterFactoryPrefix("/nothing/"), nullptr);
  FileFactory* removed = FileFactory::UnRegisterFactoryPrefix("/data/");
  EXPECT_EQ(removed, data);
  EXPECT_EQ(FindFactoryOrNull("/data/x"), nullptr);
  delete removed;  // still ours: unregistering did not delete it
}

TEST_F(FileFactoryTest, UsageReports) {
  auto* unused = new RecordingFileFactory;
  ASSERT_TRUE(FileFactory::RegisterFactoryPrefix(unused, "/unused/"));
  ASSERT_NE(FindFactoryOrNull("/rec/x"), nullptr);
  ASSERT_NE(FindFactoryOrNull("/mmemfile/x"), nullptr);
  EXPECT_THAT(WithoutScripted(FileFactory::UnusedPrefixFactories()),
              ElementsAre("/unused/"));
  EXPECT_THAT(FileFactory::UnusedFactories(), ElementsAre());
  std::vector<std::string> names;
  std::vector<bool> used;
  for (const FileFactory::FactoryUsed& entry : FileFactory::FactoryUsage()) {
    if (entry.name == "/scripted/") continue;
    names.push_back(entry.name);
    used.push_back(entry.used);
  }
  EXPECT_THAT(names, ElementsAre("mutable-mem-file", "/rec/", "/unused/"));
  EXPECT_THAT(used, ElementsAre(true, true, false));
  delete FileFactory::UnRegisterFactoryPrefix("/unused/");
}

TEST_F(FileFactoryTest, LookupShortCircuitOverridesEveryLookup) {
  FileFactory::RegisterLookupShortCircuit(
      [](absl::string_view path, FileFactory** factory, size_t* length) {
        if (path == "/mmemfile/none") {
          *factory = nullptr;
          return true;
        }
        if (path == "/anything/x") {
          *factory = &Recorder();
          *length = 9;
          return true;
        }
        return false;
      });
  FileFactory* factory = nullptr;
  size_t length = 0;
  EXPECT_OK(FileFactory::FindFactory("/anything/x", &factory, &length,
                                     file::Defaults()));
  EXPECT_EQ(factory, &Recorder());
  EXPECT_EQ(length, 9u);
  EXPECT_THAT(FileFactory::FindFactory("/mmemfile/none", &factory, &length,
                                       file::Defaults()),
              StatusIs(absl::StatusCode::kNotFound,
                       "FileFactory global lookup overridden"));
  EXPECT_EQ(FindFactoryOrNull("/mmemfile/other"), &MutableMem());
  FileFactory::RegisterLookupShortCircuit(nullptr);
}

TEST_F(FileFactoryTest, OpenUsesTheCallersNameAndRefusesEscapes) {
  MutableMem().AddFile("/mmemfile/b", "x");
  File* f = nullptr;
  ASSERT_OK(file::Open("/mmemfile/a/../b", "r", &f, file::Defaults()));
  EXPECT_EQ(f->filename(), "/mmemfile/a/../b");
  ASSERT_OK(f->Close(file::Defaults()));

  EXPECT_THAT(
      file::Open("/mmemfile/../rec/x", "r", &f, file::Defaults()),
      StatusIs(absl::StatusCode::kInvalidArgument,
               "Path \"/mmemfile/../rec/x\" is indefinite: the /../ in the "
               "path escapes a file factory. (This check can be temporarily "
               "disabled with --nofile_open_rejects_ambiguous_paths.)"));
  EXPECT_EQ(f, nullptr);
  EXPECT_THAT(Recorder().calls(), ElementsAre());

  absl::SetFlag(&FLAGS_file_open_rejects_ambiguous_paths, false);
  ASSERT_OK(file::Open("/mmemfile/../rec/x", "r", &f, file::Defaults()));
  absl::SetFlag(&FLAGS_file_open_rejects_ambiguous_paths, true);
  ASSERT_EQ(Recorder().calls().size(), 1u);
  EXPECT_THAT(Recorder().calls()[0].paths, ElementsAre("/mmemfile/../rec/x"));
  ASSERT_OK(f->Close(file::Defaults()));

  EXPECT_THAT(file::Open("relative", "r", &f, file::Defaults()),
              StatusIs(absl::StatusCode::kFailedPrecondition,
                       kNoDefaultFactory));
}

TEST_F(FileFactoryTest, OpenRefusesEveryEscapeIntoAnotherFileSystem) {
  MutableMem().AddFile("/mmemfile/b", "x");
  for (const char* path :
       {"/mmemfile/a/../../rec/x", "/mmemfile/../../rec/x",
        "/rec/../mmemfile/b", "/rec/x/../../../mmemfile/b"}) {
    File* f = nullptr;
    EXPECT_THAT(file::Open(path, "r", &f, file::Defaults()),
                StatusIs(absl::StatusCode::kInvalidArgument,
                         HasSubstr("is indefinite")))
        << path;
    EXPECT_EQ(f, nullptr) << path;
  }
  EXPECT_THAT(Recorder().calls(), ElementsAre());

  // Relative names never reach a registered file system.
  File* f = nullptr;
  EXPECT_THAT(file::Open("../rec/x", "r", &f, file::Defaults()),
              StatusIs(absl::StatusCode::kFailedPrecondition,
                       kNoDefaultFactory));
  // Leaving and re-entering the same file system is no escape.
  ASSERT_OK(file::Open("/mmemfile/a/../../mmemfile/b", "r", &f,
                       file::Defaults()));
  EXPECT_EQ(f->filename(), "/mmemfile/a/../../mmemfile/b");
  ASSERT_OK(f->Close(file::Defaults()));
  EXPECT_THAT(Recorder().calls(), ElementsAre());
}

TEST_F(FileFactoryTest, OpenChecksTheFactorysContract) {
  File* f = nullptr;
  Recorder().SetOpenReply(RecordingFileFactory::OpenReply::kNeverHandle);
  EXPECT_THAT(file::Open("/rec/x", "r", &f, file::Defaults()),
              StatusIs(absl::StatusCode::kInternal,
                       "Open OK but f is null: /rec/x"));

  Recorder().SetOpenReply(RecordingFileFactory::OpenReply::kAlwaysHandle);
  Recorder().SetStatus("Open", absl::NotFoundError("gone"));
  EXPECT_THAT(file::Open("/rec/x", "r", &f, file::Defaults()),
              StatusIs(absl::StatusCode::kInternal,
                       HasSubstr("Open not OK but f is not null: /rec/x; ")));
  EXPECT_EQ(f, nullptr);
  // Left unclosed by Open; the test closes it.
  File* stray = Recorder().TakeStrayHandle();
  ASSERT_NE(stray, nullptr);
  ASSERT_OK(stray->Close(file::Defaults()));
}

TEST_F(FileFactoryTest, OpenOrDieOfAMissingFileDies) {
  EXPECT_DEATH(file::OpenOrDie("/mmemfile/missing", "r", file::Defaults()),
               "Open of '/mmemfile/missing' with mode 'r' failed.");
}

TEST_F(FileFactoryTest, CurrentBulkDefaultsKeepInputOrder) {
  Recorder().SetStatus("Delete", absl::PermissionDeniedError("no"));
  std::vector<absl::Status> statuses = {absl::OkStatus()};
  EXPECT_THAT(Recorder().BulkDelete({"/rec/a", "/rec/b"}, &statuses,
                                    file::Defaults()),
              StatusIs(absl::StatusCode::kPermissionDenied, "no"));
  ASSERT_EQ(statuses.size(), 2u);
  EXPECT_THAT(statuses[1], StatusIs(absl::StatusCode::kPermissionDenied, "no"));
  EXPECT_THAT(Recorder().methods(), ElementsAre("Delete", "Delete"));

  MutableMem().AddFile("/mmemfile/a", "xy");
  std::vector<FileStat> stats;
  EXPECT_THAT(MutableMem().BulkStat({"/mmemfile/missing", "/mmemfile/a"},
                                    &statuses, &stats, file::Defaults()),
              StatusIs(absl::StatusCode::kNotFound, "/mmemfile/missing"));
  ASSERT_EQ(stats.size(), 2u);
  EXPECT_OK(statuses[1]);
  EXPECT_EQ(stats[1].length, 2);

  std::vector<File*> files;
  EXPECT_THAT(MutableMem().BulkOpen({"/mmemfile/a", "/mmemfile/nothing"}, "r",
                                    &statuses, &files, file::Defaults()),
              StatusIs(absl::StatusCode::kNotFound, testing::_));
  ASSERT_EQ(files.size(), 2u);
  ASSERT_NE(files[0], nullptr);
  EXPECT_EQ(files[1], nullptr);
  ASSERT_OK(files[0]->Close(file::Defaults()));

  tech::file::StatProto mode;
  mode.set_mode(0600);
  EXPECT_OK(MutableMem().BulkSetStat({"/mmemfile/a"}, tech::file::STAT_MODE,
                                     mode, &statuses, file::Defaults()));
  EXPECT_EQ(MutableMem().StatOf("/mmemfile/a").mode, 0x8180);
}

TEST_F(FileFactoryTest, BulkRenameOfUnequalListsRenamesNothing) {
  std::vector<absl::Status> statuses;
  const auto mismatch =
      StatusIs(absl::StatusCode::kInvalidArgument,
               "Rename: Number of sources and destinations not equal (srcs: "
               "3; dests: 2)");
  EXPECT_THAT(Recorder().BulkRename({"/rec/a", "/rec/b", "/rec/c"},
                                    {"/rec/x", "/rec/y"}, &statuses,
                                    file::Defaults()),
              mismatch);
  EXPECT_THAT(statuses, ElementsAre(mismatch, mismatch, mismatch));
  EXPECT_THAT(Recorder().calls(), ElementsAre());
  EXPECT_OK(Recorder().BulkRename({"/rec/a"}, {"/rec/x"}, &statuses,
                                  file::Defaults()));
  EXPECT_THAT(Recorder().methods(), ElementsAre("Rename"));
}

TEST_F(FileFactoryTest, LegacySetDefaults) {
  {
    absl::CaptureLogSink capture;
    EXPECT_TRUE(Recorder().SetGroupWithOp("/rec/a", "", nullptr));
    EXPECT_TRUE(Recorder().SetAttributes("/rec/a", 0x7FFFFFFF));
    EXPECT_THAT(capture.Messages(),
                ElementsAre("Ignored attempts to set \"/rec/a\" to default group",
                            "Ignored attempts to set \"/rec/a\" to default  "
                            "attributes"));
  }
  EXPECT_THAT(Recorder().calls(), ElementsAre());
  EXPECT_TRUE(Recorder().SetGroup("/rec/a", "staff"));
  EXPECT_TRUE(Recorder().SetOwner("/rec/a", "alice"));
  EXPECT_TRUE(Recorder().SetMtime("/rec/a", 3));
  EXPECT_TRUE(Recorder().SetAttributes("/rec/a", 0x2A));
  std::vector<int64_t> masks;
  for (const RecordingFileFactory::Call& call : Recorder().calls()) {
    masks.push_back(call.options.stat().stat_mask());
  }
  EXPECT_THAT(masks, ElementsAre(128, 64, 16384, 56));

  Recorder().SetStatus("SetStat", absl::PermissionDeniedError("read-only"));
  file::Operation op;
  EXPECT_FALSE(Recorder().SetModeWithOp("/rec/a", 0600, &op));
  EXPECT_THAT(op.status(),
              StatusIs(absl::StatusCode::kPermissionDenied, "read-only"));
  absl::CaptureLogSink capture;
  EXPECT_FALSE(Recorder().SetMode("/rec/a", 0600));
  EXPECT_TRUE(Logged(capture, "read-only"));
}

TEST_F(FileFactoryTest, UnimplementedDefaults) {
  EXPECT_THAT(Recorder().FileFactory::Rename("/rec/a", "/rec/b",
                                             file::Defaults()),
              StatusIs(absl::StatusCode::kUnimplemented,
                       "New Rename API unimplemented"));
  EXPECT_THAT(Recorder().FileFactory::CreateDir("/rec/a", file::Defaults()),
              StatusIs(absl::StatusCode::kUnimplemented,
                       "New CreateDir API unimplemented for: /rec/a"));
  EXPECT_THAT(MutableMem().Snapshot("/mmemfile/a", "/mmemfile/b",
                                    file::Defaults()),
              StatusIs(absl::StatusCode::kUnimplemented,
                       "New-style Snapshot() not implemented for /mmemfile/a"));
  EXPECT_THAT(
      MutableMem().Match("/mmemfile/*",
                         StatProtoMatchCallback(
                             [](absl::string_view,
                                const absl::StatusOr<tech::file::StatProto>&,
                                bool*) {}),
                         file::Defaults()),
      StatusIs(absl::StatusCode::kUnimplemented,
               "StatProto Match() unimplemented for: /mmemfile/*"));
  // Creation with settings the file system cannot carry.
  absl::CaptureLogSink capture;
  EXPECT_EQ(MutableMem().CreateFullySpecified("/mmemfile/n", "w", 2, 0xFFFF,
                                              nullptr),
            nullptr);
  EXPECT_TRUE(Logged(capture, "Cannot set group or attributes/permissions for "
                              "file \"/mmemfile/n\""));
  File* f = MutableMem().CreateFullySpecified("/mmemfile/n", "w", 0x7FFFFFFF,
                                              0xFFFF, "");
  ASSERT_NE(f, nullptr);
  ASSERT_OK(f->Close(file::Defaults()));
}

TEST_F(FileFactoryTest, MatchWithCallbackStatsAndStops) {
  MutableMem().AddFile("/mmemfile/d/a", "1");
  MutableMem().AddFile("/mmemfile/d/b", "22");
  MutableMem().AddDirectory("/mmemfile/d/c");
  std::vector<std::string> names;
  std::vector<int64_t> lengths;
  EXPECT_OK(MutableMem().Match(
      "/mmemfile/d/*",
      FileStatMatchCallback([&](absl::string_view name, FileStat* stat,
                                bool* stop) {
        names.emplace_back(name);
        lengths.push_back(stat->length);
        *stop = name == "/mmemfile/d/b";
      }),
      file::Defaults()));
  EXPECT_THAT(names, ElementsAre("/mmemfile/d/a", "/mmemfile/d/b"));
  EXPECT_THAT(lengths, ElementsAre(1, 2));

  // Without a stat mask the records stay empty.
  file::Options no_stat;
  no_stat.mutable_stat()->set_stat_mask(0);
  lengths.clear();
  EXPECT_OK(MutableMem().Match(
      "/mmemfile/d/*",
      FileStatMatchCallback([&](absl::string_view, FileStat* stat, bool*) {
        lengths.push_back(stat->length);
      }),
      no_stat));
  EXPECT_THAT(lengths, ElementsAre(-1, -1, -1));

  MutableMem().InjectFailure("Match", "/mmemfile/d/*",
                             absl::UnknownError("ignored"));
  EXPECT_THAT(MutableMem().Match("/mmemfile/d/*",
                                 FileStatMatchCallback(
                                     [](absl::string_view, FileStat*, bool*) {}),
                                 file::Defaults()),
              StatusIs(absl::StatusCode::kUnknown, ""));
}

TEST_F(FileFactoryTest, LegacyCreateReportsThroughTheOptionsOperation) {
  file::Operation op;
  FileOpenOptions options;
  options.set_operation(&op);
  EXPECT_EQ(FileFactory::LegacyCreateWithOptions(nullptr, "w", options),
            nullptr);
  EXPECT_THAT(op.status(),
              StatusIs(absl::StatusCode::kInvalidArgument,
                       "CreateWithOptions called with nullptr filename"));
  EXPECT_EQ(FileFactory::LegacyCreateWithOptions("/nowhere/x", "w", options),
            nullptr);
  EXPECT_THAT(op.status(), StatusIs(absl::StatusCode::kFailedPrecondition,
                                    kNoDefaultFactory));
  File* f = FileFactory::LegacyCreateFullySpecified("/mmemfile//new", "w",
                                                    0x7FFFFFFF, 0xFFFF, nullptr);
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->filename(), "/mmemfile/new");
  ASSERT_OK(f->Close(file::Defaults()));
  EXPECT_TRUE(MutableMem().Exists("/mmemfile/new"));
}

}  // namespace
