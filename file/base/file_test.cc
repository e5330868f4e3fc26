#include "file/base/file.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "absl/flags/flag.h"
#include "absl/flags/reflection.h"
#include "absl/log/capture_sink.h"
#include "absl/status/status.h"
#include "absl/strings/cord.h"
#include "base/callback.h"
#include "base/commandlineflags.h"
#include "base/quillon_initializer.h"
#include "file/base/asyncio.h"
#include "file/base/deprecated.h"
#include "file/base/filefactory.h"
#include "file/base/options.pb.h"
#include "file/base/test_file_systems.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "stats/io/internal/expvar.h"
#include "stats/io/internal/expvar_state.h"
#include "strings/memblock.h"
#include "util/task/status_matchers.h"

DECLARE_MODULE_INITIALIZER(file);

namespace {

using ::file_testing::MutableMem;
using ::file_testing::StringTestFile;
using ::testing::HasSubstr;
using ::util::testing::StatusIs;

constexpr absl::StatusCode kOk = absl::StatusCode::kOk;
constexpr absl::StatusCode kInvalid = absl::StatusCode::kInvalidArgument;
constexpr absl::StatusCode kOutOfRange = absl::StatusCode::kOutOfRange;

struct ReadBoundsCase {
  int64_t offset;
  int64_t length;
  int64_t size;
  bool partial;
  absl::StatusCode code;
  int64_t to_read;
  const char* message;
};

TEST(ValidatePReadBoundsTest, Table) {
  const ReadBoundsCase cases[] = {
      {0, -1, 10, false, kInvalid, 0,
       "Number of bytes to be read must be nonnegative but was -1"},
      {-5, 0, 10, false, kOk, 0, ""},
      {99, 0, 10, false, kOk, 0, ""},
      {-1, 3, 10, false, kInvalid, 0,
       "Position from which to read must be nonnegative but was -1"},
      {10, 1, 10, false, kOutOfRange, 0,
       "Position from which to read 10 is greater than size 10"},
      {11, 1, 10, false, kOutOfRange, 0,
       "Position from which to read 11 is greater than size 10"},
      {5, 8, 10, false, kOutOfRange, 5,
       "8 bytes requested at position 5 but file size is only 10 bytes; 5 "
       "bytes have been read."},
      {5, 8, 10, true, kOk, 5, ""},
      {2, 8, 10, false, kOk, 8, ""},
  };
  for (const ReadBoundsCase& c : cases) {
    file::Options options;
    if (c.partial) options.mutable_read()->set_allow_partial_read(true);
    int64_t to_read = 77;
    EXPECT_THAT(File::ValidatePReadBounds(c.offset, c.length, c.size, &to_read,
                                          options),
                StatusIs(c.code, c.message))
        << c.offset << " " << c.length;
    EXPECT_EQ(to_read, c.to_read) << c.offset << " " << c.length;
  }
}

TEST(ValidatePWriteBoundsTest, Table) {
  int64_t written = 77;
  EXPECT_OK(File::ValidatePWriteBounds(-1, 10, absl::Cord(), &written,
                                       file::Defaults()));
  EXPECT_EQ(written, 0);
  EXPECT_OK(File::ValidatePWriteBounds(10, 10, absl::Cord("x"), &written,
                                       file::Defaults()));
  EXPECT_EQ(written, -1);
  EXPECT_THAT(File::ValidatePWriteBounds(11, 10, absl::Cord("x"), &written,
                                         file::Defaults()),
              StatusIs(kOutOfRange, "Write position must be <= size (10) but "
                                    "was 11"));
  EXPECT_THAT(File::ValidatePWriteBounds(-2, 10, absl::Cord("x"), nullptr,
                                         file::Defaults()),
              StatusIs(kInvalid, "Write position must be >= 0 but was -2"));
}

class FileHandleTest : public ::testing::Test {
 protected:
  void SetUp() override { MutableMem().Reset(); }
};

TEST_F(FileHandleTest, LegacyReadsAndWritesGoThroughTheCordOperations) {
  MutableMem().AddFile("/mmemfile/f", "0123456789");
  File* f = nullptr;
  ASSERT_OK(file::Open("/mmemfile/f", "a", &f, file::Defaults()));
  char buffer[16] = {};
  // A read that reaches the end returns the short count, not -1.
  EXPECT_EQ(f->PRead(6, buffer, 8), 4);
  EXPECT_EQ(std::string(buffer, 4), "6789");
  EXPECT_EQ(f->PRead(-1, buffer, 8), -1);
  EXPECT_EQ(f->Write("ab", 2), 2);
  EXPECT_EQ(f->PWrite(0, "Z", 1), 1);
  EXPECT_EQ(f->PWrite(99, "Z", 1), -1);
  ASSERT_OK(f->Seek(9, file::Defaults()));
  EXPECT_EQ(f->Read(buffer, sizeof(buffer)), 3);
  EXPECT_EQ(std::string(buffer, 3), "9ab");
  EXPECT_EQ(f->Size(), 12);
  EXPECT_TRUE(f->Truncate(4));
  EXPECT_EQ(f->SizeHint(), 4);
  ASSERT_OK(f->Close(file::Defaults()));
  EXPECT_EQ(MutableMem().Contents("/mmemfile/f"), "Z123");
}

TEST_F(FileHandleTest, WithOpWrappersRecordUnknownOnFailure) {
  MutableMem().AddFile("/mmemfile/f", "abc");
  File* f = nullptr;
  ASSERT_OK(file::Open("/mmemfile/f", "r", &f, file::Defaults()));
  file::Operation op;
  char buffer[4];
  EXPECT_EQ(f->PReadWithOp(0, buffer, 3, &op), 3);
  EXPECT_OK(op.status());
  // A read-only handle refuses writes; the wrapper adds no message.
  EXPECT_EQ(f->WriteWithOp("x", 1, &op), -1);
  EXPECT_THAT(op.status(), StatusIs(absl::StatusCode::kUnknown, ""));
  EXPECT_EQ(f->ReadWithOp(buffer, 1, &op), 1);
  EXPECT_OK(op.status());
  // The legacy Truncate logs what the current one reported.
  {
    absl::CaptureLogSink capture;
    EXPECT_FALSE(f->Truncate(1));
    EXPECT_THAT(capture.Messages(),
                testing::Contains(HasSubstr("is open for reading")));
  }
  EXPECT_FALSE(f->TruncateWithOp(1, &op));
  EXPECT_THAT(op.status(), StatusIs(absl::StatusCode::kPermissionDenied,
                                    HasSubstr("is open for reading")));
  EXPECT_TRUE(f->OpenWithOp(&op));
  EXPECT_OK(op.status());
  ASSERT_OK(f->Close(file::Defaults()));
}

TEST_F(FileHandleTest, StatDefaultsAskTheFileSystemByName) {
  MutableMem().AddFile("/mmemfile/f", "abcd");
  File* f = nullptr;
  ASSERT_OK(file::Open("/mmemfile/f", "r", &f, file::Defaults()));
  FileStat stat;
  EXPECT_OK(f->Stat(&stat, file::Defaults()));
  EXPECT_EQ(stat.length, 4);
  file::Operation op;
  EXPECT_TRUE(f->StatWithOp(&stat, &op));
  MutableMem().InjectFailure("Stat", "/mmemfile/f",
                             absl::DataLossError("broken"));
  EXPECT_EQ(f->Size(), -1);
  EXPECT_FALSE(f->StatWithOp(&stat, &op));
  EXPECT_THAT(op.status(), StatusIs(absl::StatusCode::kDataLoss, "broken"));
  // Deleting the open file by its name.
  EXPECT_TRUE(f->DeleteWithOp(&op));
  EXPECT_FALSE(MutableMem().Exists("/mmemfile/f"));
  EXPECT_FALSE(f->DeleteWithOp(&op));
  EXPECT_THAT(op.status(), StatusIs(absl::StatusCode::kNotFound, testing::_));
  ASSERT_OK(f->Close(file::Defaults()));
}

// Counts the mapping attempts and maps nothing.
class MapCountingFile : public StringTestFile {
 public:
  MapCountingFile(std::shared_ptr<std::string> data)
      : StringTestFile("/mmemfile/mapped", std::move(data), false) {}
  VANTRx_strings::MemBlock* TryMMap(int64_t position, int64_t size) override {
    ++mmap_calls;
    return nullptr;
  }
  int mmap_calls = 0;
};

TEST(FileMemBlockTest, LargeBlocksAreOfferedToTryMMapFirst) {
  auto data = std::make_shared<std::string>(40000, 'x');
  (*data)[32766] = 'y';
  auto* f = new MapCountingFile(data);
  std::unique_ptr<VANTRx_strings::MemBlock> block(f->GetMemBlock(0, 32767, 0));
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(f->mmap_calls, 0);
  EXPECT_EQ(block->length(), 32767u);
  EXPECT_EQ(block->data()[32766], 'y');
  block.reset(f->GetMemBlock(0, 32768, 0));
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(f->mmap_calls, 1);
  // Past the end, or negative, there is no block.
  EXPECT_EQ(f->GetMemBlock(39999, 2, 0), nullptr);
  EXPECT_EQ(f->GetMemBlock(-1, 2, 0), nullptr);
  EXPECT_EQ(f->GetMemBlock(0, -2, 0), nullptr);
  ASSERT_OK(f->Close(file::Defaults()));
}

TEST(FileDefaultsTest, ErrorQueriesAndAsyncCapabilities) {
  auto* f = new StringTestFile("/mmemfile/x", std::make_shared<std::string>(),
                               false);
  {
    absl::CaptureLogSink capture;
    EXPECT_EQ(f->GetCurrentErrorMessage(), "error messages not implemented");
    EXPECT_EQ(f->GetCurrentErrorCode(), 10);
    EXPECT_THAT(capture.Messages(),
                testing::ElementsAre("Not implemented for /mmemfile/x",
                                     "Not implemented for /mmemfile/x"));
  }
  EXPECT_FALSE(f->SupportsAsyncWrite());
  EXPECT_FALSE(f->SupportsAsyncRead());
  EXPECT_FALSE(f->SupportsAsyncOpen());
  EXPECT_FALSE(f->SupportsAsyncStat());
  EXPECT_TRUE(f->IsLocalFile());
  EXPECT_EQ(f->TryMMap(0, 1), nullptr);
  ASSERT_OK(f->Close(file::Defaults()));
}

TEST(FileDefaultsDeathTest, UnsupportedOperationsAreFatal) {
  StringTestFile f("/mmemfile/x", std::make_shared<std::string>(), false);
  EXPECT_DEATH(f.PReadAsync(0, 1, nullptr, nullptr, nullptr),
               "PReadAsync not supported on /mmemfile/x");
  EXPECT_DEATH(f.SyncAsync(nullptr), "SyncAsync not supported on /mmemfile/x");
  EXPECT_DEATH(f.Resize(1, nullptr), "Resize not supported on /mmemfile/x");
  EXPECT_DEATH(f.ClearError(), "Not implemented for /mmemfile/x");
}

// Prints the value of every list it is given.
class DatadirValuePrinter : public ExpVarFormatter {
 public:
  DatadirValuePrinter() : ExpVarFormatter(ExportedVariableList::kEmitValue) {}
  bool Add(ExportedVariableList* list) override {
    IOBuffer out(1024, 16, 0);
    list->PrintMe(&out);
    values.push_back(out.ToString());
    return true;
  }
  bool Add(const expvar::VariableProto*) override { return false; }
  void AddNotFound(const std::string&) override {}
  std::vector<std::string> values;
};

TEST(FileLibrarySettingsTest, ModuleInitializerExportsDatadir) {
  const std::string saved = absl::GetFlag(FLAGS_datadir);
  std::vector<std::string> not_found;
  DatadirValuePrinter dot;
  absl::SetFlag(&FLAGS_datadir, ".");
  EXPECT_EQ(expvar::internal::GetGlobalState()->SweepExportedVariableListNames(
                &dot, {"datadir"}, false, &not_found),
            1);
  DatadirValuePrinter blank;
  absl::SetFlag(&FLAGS_datadir, "/data dir");
  expvar::internal::GetGlobalState()->SweepExportedVariableListNames(
      &blank, {"datadir"}, false, &not_found);
  absl::SetFlag(&FLAGS_datadir, saved);
  EXPECT_THAT(dot.values, ::testing::ElementsAre("."));
  EXPECT_THAT(blank.values, ::testing::ElementsAre("\"/data dir\""));
}

TEST(FileLibrarySettingsTest, FlagsAndModuleInitializer) {
  EXPECT_STREQ(quillon_initializer_module_file.type(), "module");
  EXPECT_STREQ(quillon_initializer_module_file.name(), "file");
  CommandLineFlagInfo info;
  ASSERT_TRUE(GetCommandLineFlagInfo("datadir", &info));
  EXPECT_EQ(info.default_value, ".");
  ASSERT_TRUE(GetCommandLineFlagInfo("file_open_rejects_ambiguous_paths", &info));
  EXPECT_EQ(info.default_value, "true");
  // Retired: accepted, with no value to read.
  for (const char* name :
       {"file_attribute_cache_ttl", "file_attribute_gc_threshold"}) {
    const absl::CommandLineFlag* flag = absl::FindCommandLineFlag(name);
    ASSERT_NE(flag, nullptr) << name;
    EXPECT_TRUE(flag->IsRetired()) << name;
  }
  std::string value;
  EXPECT_FALSE(GetCommandLineOption("file_attribute_cache_ttl", &value));
}

// Reports its own deletion.
class DeletionFlag : public Callback1<bool> {
 public:
  explicit DeletionFlag(bool* deleted) : deleted_(deleted) {}
  ~DeletionFlag() override { *deleted_ = true; }
  void Run(bool) override {}

 private:
  bool* deleted_;
};

class NoopAsyncIO : public AsyncIO {
 public:
  void Finish(int error, int64_t bytes) override {}
};

TEST(AsyncIOTest, PlainCompletionDeletesTheAbandonCallbackAtOnce) {
  bool deleted = false;
  NoopAsyncIO done;
  done.SetAbandonCallback(new DeletionFlag(&deleted));
  EXPECT_TRUE(deleted);
  done.SetAbandonCallback(nullptr);
}

TEST(ThreadUserNameTest, IsPerThread) {
  file::SetCurrentThreadUserName("alice");
  EXPECT_EQ(file::GetCurrentThreadUserName(), "alice");
  std::string seen = "unset";
  std::thread([&seen] { seen = file::GetCurrentThreadUserName(); }).join();
  EXPECT_EQ(seen, "");
  std::thread([&seen] {
    file::SetCurrentThreadUserName("bob");
    seen = file::GetCurrentThreadUserName();
  }).join();
  EXPECT_EQ(seen, "bob");
  EXPECT_EQ(file::GetCurrentThreadUserName(), "alice");
  file::SetCurrentThreadUserName("");
}

}  // namespace
