#include "file/memfile/memfile.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "absl/log/capture_sink.h"
#include "absl/status/status.h"
#include "absl/strings/cord.h"
#include "absl/strings/match.h"
#include "file/base/file.h"
#include "file/base/filefactory.h"
#include "file/base/filesystem.h"
#include "file/base/operation.h"
#include "file/base/options.pb.h"
#include "file/base/set_stat_options.pb.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "testing/fresh_process.h"
#include "iobuffer/data_buffer.h"
#include "strings/memblock.h"
#include "tech/file/fs_statistics.pb.h"
#include "tech/file/options.pb.h"
#include "tech/file/stat.pb.h"
#include "util/task/status_matchers.h"

namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::util::testing::StatusIs;

constexpr char kTen[] = "0123456789";

File* OpenOrNull(absl::string_view path) {
  File* f = nullptr;
  if (!file::Open(path, "r", &f, file::Defaults()).ok()) return nullptr;
  return f;
}

std::string ReadAll(File* f) {
  absl::Cord out;
  EXPECT_OK(f->PRead(0, &out, f->Size(), file::Defaults()));
  return std::string(out);
}

bool AnyLineContains(const absl::CaptureLogSink& sink, absl::string_view text) {
  for (const std::string& m : sink.Messages()) {
    if (absl::StrContains(m, text)) return true;
  }
  return false;
}

TEST(MemFileTest, RegisteredFileReadsInSteps) {
  MemFileRegister("/memfile/t/ten", kTen, kDisallowMMap);
  File* f = OpenOrNull("/memfile/t/ten");
  ASSERT_NE(f, nullptr);
  char buf[4];
  EXPECT_EQ(f->Read(buf, 4), 4);
  EXPECT_EQ(f->Read(buf, 4), 4);
  EXPECT_EQ(f->Read(buf, 4), 2);
  EXPECT_EQ(std::string(buf, 2), "89");
  EXPECT_EQ(f->Read(buf, 4), 0);
  EXPECT_TRUE(f->eof());
  EXPECT_THAT(f->Seek(11, file::Defaults()),
              StatusIs(absl::StatusCode::kOutOfRange,
                       "Attempt to seek past eof."));
  EXPECT_THAT(f->Seek(-1, file::Defaults()),
              StatusIs(absl::StatusCode::kInvalidArgument,
                       "Seek position must be non-negative."));
  EXPECT_OK(f->Seek(10, file::Defaults()));
  EXPECT_OK(f->Close(file::Defaults()));
  EXPECT_TRUE(MemFileUnregister("/memfile/t/ten"));
}

// Every kind of in-memory file over the same ten bytes.
struct Kind {
  const char* name;
  bool mutable_kind;
};

class AllKindsTest : public ::testing::TestWithParam<Kind> {
 protected:
  void SetUp() override {
    buffer_.Append(kTen, 10);
    MemFileRegister("/memfile/kinds/buffered", kTen, kDisallowMMap);
    CordMemFileRegister("/memfile/kinds/cord", absl::Cord(kTen));
    const std::string kind = GetParam().name;
    if (kind == "string") f_ = StringFile("s", kTen, kDisallowMMap);
    if (kind == "memblock") {
      auto block = VANTRx_strings::MemBlock::New(10);
      memcpy(block->data(), kTen, 10);
      f_ = MemBlockFile("b", block.release(), TAKE_OWNERSHIP, kDisallowMMap);
    }
    if (kind == "cord") f_ = CordFile("c", absl::Cord(kTen));
    if (kind == "databuffer") f_ = DataBufferFile("d", &buffer_);
    if (kind == "registered") f_ = OpenOrNull("/memfile/kinds/buffered");
    if (kind == "registered-cord") f_ = OpenOrNull("/memfile/kinds/cord");
    if (kind == "mutable-string") {
      f_ = MutableStringFile("m", new std::string(kTen), TAKE_OWNERSHIP);
    }
    if (kind == "mutable-memory") {
      char* bytes = new char[10];
      memcpy(bytes, kTen, 10);
      f_ = MutableMemoryFile("a", bytes, 10, TAKE_OWNERSHIP);
    }
    ASSERT_NE(f_, nullptr);
    ASSERT_OK(f_->Seek(0, file::Defaults()));
  }
  void TearDown() override {
    EXPECT_OK(f_->Close(file::Defaults()));
    MemFileUnregister("/memfile/kinds/buffered");
    MemFileUnregister("/memfile/kinds/cord");
  }

  DataBuffer buffer_{1 << 16, 0, 4};
  File* f_ = nullptr;
};

TEST_P(AllKindsTest, ReadsAndBounds) {
  char buf[16];
  EXPECT_EQ(f_->Size(), 10);
  EXPECT_EQ(f_->PRead(10, buf, 5), 0);
  EXPECT_EQ(f_->PRead(11, buf, 5), GetParam().mutable_kind ? -1 : 0);
  EXPECT_EQ(f_->PRead(-1, buf, 5), -1);
  EXPECT_EQ(f_->PRead(7, buf, 5), 3);
  EXPECT_EQ(std::string(buf, 3), "789");
  EXPECT_EQ(f_->Read(buf, 4), 4);
  EXPECT_EQ(std::string(buf, 4), "0123");
  int64_t position = -1;
  EXPECT_OK(f_->Tell(&position, file::Defaults()));
  EXPECT_EQ(position, 4);

  absl::Cord cord;
  EXPECT_OK(f_->Read(&cord, 3, file::Defaults()));
  EXPECT_EQ(cord, "456");
  // A short read appends what there is and reports it.
  EXPECT_THAT(f_->Read(&cord, 5, file::Defaults()),
              StatusIs(absl::StatusCode::kOutOfRange));
  EXPECT_EQ(cord, "456789");
  EXPECT_TRUE(f_->eof());
  absl::Cord part;
  EXPECT_OK(f_->PRead(2, &part, 3, file::Defaults()));
  EXPECT_EQ(part, "234");
  EXPECT_OK(f_->Seek(10, file::Defaults()));
  EXPECT_FALSE(f_->Seek(11, file::Defaults()).ok());

  tech::file::StatProto stat;
  EXPECT_OK(f_->Stat(&stat, file::Defaults()));
  EXPECT_EQ(stat.length(), 10);
  EXPECT_EQ(stat.mode(), 438u);
  EXPECT_TRUE(f_->IsLocalFile());
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, AllKindsTest,
    ::testing::Values(Kind{"string", false}, Kind{"memblock", false},
                      Kind{"cord", false}, Kind{"databuffer", false},
                      Kind{"registered", false},
                      Kind{"registered-cord", false},
                      Kind{"mutable-string", true},
                      Kind{"mutable-memory", true}),
    [](const ::testing::TestParamInfo<Kind>& info) {
      std::string name = info.param.name;
      for (char& c : name) {
        if (c == '-') c = '_';
      }
      return name;
    });

TEST(MemFileTest, ReadOnlyKindsRefuseWrites) {
  File* f = StringFile("s", kTen, kDisallowMMap);
  EXPECT_EQ(f->Write("x", 1), -1);
  EXPECT_FALSE(f->Flush(file::Defaults()).ok());
  EXPECT_OK(f->Close(file::Defaults()));
}

TEST(MemFileTest, DataBufferFileRefusesPositionsBeyond32Bits) {
  DataBuffer buffer(1 << 16, 0, 4);
  buffer.Append(kTen, 10);
  File* f = DataBufferFile("d", &buffer);
  char byte;
  EXPECT_THAT(f->Seek(int64_t{1} << 31, file::Defaults()),
              StatusIs(absl::StatusCode::kOutOfRange,
                       "Attempt to seek past eof."));
  EXPECT_EQ(f->PRead(int64_t{1} << 31, &byte, 1), -1);
  EXPECT_EQ(f->PRead(0, &byte, int64_t{1} << 31), -1);
  EXPECT_EQ(f->Read(&byte, uint64_t{1} << 31), -1);
  EXPECT_OK(f->Close(file::Defaults()));
}

TEST(MemFileTest, OpenRefusesWritingModes) {
  MemFileRegister("/memfile/t/modes", kTen, kDisallowMMap);
  for (const char* mode : {"w", "r+"}) {
    File* f = nullptr;
    EXPECT_THAT(
        file::Open("/memfile/t/modes", mode, &f, file::Defaults()),
        StatusIs(absl::StatusCode::kInvalidArgument,
                 absl::StrCat("Invalid mode string: ", mode,
                              ", only read-only modes are supported.")));
    EXPECT_EQ(f, nullptr);
  }
  for (const char* mode : {"r", "rb", "rt"}) {
    File* f = nullptr;
    ASSERT_OK(file::Open("/memfile/t/modes", mode, &f, file::Defaults()));
    EXPECT_OK(f->Close(file::Defaults()));
  }
  EXPECT_EQ(mem_file_factory->Create("/memfile/t/modes", "rb"), nullptr);
  File* created = mem_file_factory->Create("/memfile/t//modes", "r");
  ASSERT_NE(created, nullptr);
  EXPECT_TRUE(created->Open());
  EXPECT_OK(created->Close(file::Defaults()));
  EXPECT_EQ(mem_file_factory->Create("/memfile/t/none", "r"), nullptr);
  EXPECT_TRUE(MemFileUnregister("/memfile/t/modes"));
}

TEST(MemFileTest, UncleanPathsOpenButTheFactoryStatTakesThemAsGiven) {
  MemFileRegister("/memfile/t/a/clean", kTen, kDisallowMMap);
  for (const char* path :
       {"/memfile/t//a/clean", "/memfile/t/./a/clean", "/memfile/t/b/../a/clean"}) {
    File* f = nullptr;
    ASSERT_OK(mem_file_factory->Open(path, "r", &f, file::Defaults())) << path;
    EXPECT_EQ(f->filename(), "/memfile/t/a/clean");
    EXPECT_EQ(ReadAll(f), kTen);
    EXPECT_OK(f->Close(file::Defaults()));
  }
  tech::file::StatProto stat;
  EXPECT_THAT(mem_file_factory->Stat("/memfile/t//a/clean", &stat,
                                     file::Defaults()),
              StatusIs(absl::StatusCode::kNotFound,
                       "/memfile/t//a/clean not found"));
  File* f = nullptr;
  EXPECT_THAT(file::Open("/memfile/t/missing", "r", &f, file::Defaults()),
              StatusIs(absl::StatusCode::kNotFound,
                       "File not found: /memfile/t/missing"));
  EXPECT_TRUE(MemFileUnregister("/memfile/t/a/clean"));
}

TEST(MemFileTest, MemoryBlocksPointIntoBytesOnlyWhenAllowed) {
  static const char kBytes[] = "mappable bytes";
  MemFileRegister("/memfile/t/mmap", kBytes, kAllowMMap);
  MemFileRegister("/memfile/t/nommap", kBytes, kDisallowMMap);
  File* mapped = OpenOrNull("/memfile/t/mmap");
  File* copied = OpenOrNull("/memfile/t/nommap");
  ASSERT_NE(mapped, nullptr);
  ASSERT_NE(copied, nullptr);

  std::unique_ptr<VANTRx_strings::MemBlock> block(mapped->TryMMap(2, 5));
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(block->data(), kBytes + 2);
  EXPECT_EQ(block->length(), 5u);
  EXPECT_EQ(mapped->TryMMap(10, 10), nullptr);
  EXPECT_EQ(mapped->TryMMap(-1, 1), nullptr);
  block.reset(mapped->GetMemBlock(0, 4, 0));
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(block->data(), kBytes);

  EXPECT_EQ(copied->TryMMap(0, 4), nullptr);
  block.reset(copied->GetMemBlock(0, 4, 0));
  ASSERT_NE(block, nullptr);
  EXPECT_NE(block->data(), kBytes);
  EXPECT_EQ(std::string(block->data(), block->length()), "mapp");

  EXPECT_OK(mapped->Close(file::Defaults()));
  EXPECT_OK(copied->Close(file::Defaults()));
  MemFileUnregister("/memfile/t/mmap");
  MemFileUnregister("/memfile/t/nommap");
}

TEST(MutableStrFileTest, StringGrowsAndArrayStaysWithinItsSize) {
  std::string text = "abc";
  File* s = MutableStringFile("s", &text, DO_NOT_TAKE_OWNERSHIP);
  int64_t position = 0;
  EXPECT_OK(s->Tell(&position, file::Defaults()));
  EXPECT_EQ(position, 3);
  int64_t written = 0;
  EXPECT_OK(s->Write(absl::Cord("de"), &written, file::Defaults()));
  EXPECT_EQ(written, 2);
  EXPECT_EQ(text, "abcde");
  EXPECT_EQ(s->PWrite(4, "XYZ", 3), 3);
  EXPECT_EQ(text, "abcdXYZ");
  EXPECT_EQ(s->PWrite(8, "!", 1), -1);
  EXPECT_THAT(s->Seek(8, file::Defaults()),
              StatusIs(absl::StatusCode::kOutOfRange, "Attempt to seek past eof"));
  EXPECT_THAT(s->Seek(-1, file::Defaults()),
              StatusIs(absl::StatusCode::kInvalidArgument,
                       "Seek position must be non-negative"));
  EXPECT_THAT(s->Truncate(9, file::Defaults()),
              StatusIs(absl::StatusCode::kOutOfRange,
                       "Cannot truncate beyond file contents"));
  EXPECT_TRUE(s->Truncate(int64_t{2}));
  EXPECT_EQ(text, "ab");
  EXPECT_OK(s->Tell(&position, file::Defaults()));
  EXPECT_EQ(position, 2);
  EXPECT_OK(s->Flush(file::Defaults()));
  EXPECT_OK(s->Close(file::Defaults()));
  EXPECT_EQ(text, "ab");  // not owned

  char bytes[4] = {};
  File* a = MutableMemoryFile("a", bytes, 4, DO_NOT_TAKE_OWNERSHIP);
  EXPECT_THAT(a->Write(absl::Cord("123456"), &written, file::Defaults()),
              StatusIs(absl::StatusCode::kOutOfRange, "File size exceeded"));
  EXPECT_EQ(written, 4);
  EXPECT_EQ(std::string(bytes, 4), "1234");
  EXPECT_OK(a->PWrite(1, absl::Cord("abcdef"), &written, file::PartialWrite()));
  EXPECT_EQ(written, 3);
  EXPECT_EQ(std::string(bytes, 4), "1abc");
  EXPECT_EQ(a->PWrite(2, "zzzz", 4), 2);
  EXPECT_THAT(a->Truncate(1, file::Defaults()),
              StatusIs(absl::StatusCode::kInternal,
                       "Not supported for char[] implementation"));
  EXPECT_OK(a->Close(file::Defaults()));

  File* empty = MutableMemoryFile("e", bytes, -5, DO_NOT_TAKE_OWNERSHIP);
  EXPECT_EQ(empty->Size(), 0);
  EXPECT_OK(empty->Close(file::Defaults()));
}

TEST(MemFileFactoryTest, StatusOverrides) {
  MemFileRegister("/memfile/t/stat", kTen, kDisallowMMap);
  tech::file::StatProto stat;
  ASSERT_OK(file::Stat("/memfile/t/stat", &stat, file::Defaults()));
  EXPECT_EQ(stat.mode(), 438u);
  EXPECT_EQ(stat.length(), 10);
  EXPECT_EQ(stat.version(), "0");
  EXPECT_EQ(stat.file_type(), tech::file::FILE);

  EXPECT_THAT(file::SetStat("/memfile/t/stat", tech::file::STAT_LENGTH, stat,
                            file::Defaults()),
              StatusIs(absl::StatusCode::kUnimplemented,
                       "Unsupported property requested in SetStat mask: 2"));
  tech::file::StatProto change;
  change.set_mode(0444);
  change.set_owner("ignored");
  ASSERT_OK(file::SetStat("/memfile/t/stat", tech::file::STAT_MODE, change,
                          file::Defaults()));
  ASSERT_OK(file::Stat("/memfile/t/stat", &stat, file::Defaults()));
  EXPECT_EQ(stat.mode(), 0444u);
  EXPECT_EQ(stat.owner(), "");
  EXPECT_THAT(mem_file_factory->SetStat("/memfile/t/none",
                                        tech::file::STAT_MODE, change,
                                        file::Defaults()),
              StatusIs(absl::StatusCode::kNotFound, "Path not found"));

  EXPECT_TRUE(mem_file_factory->SetMtime("/memfile/t/stat", 5));
  EXPECT_FALSE(mem_file_factory->SetMtime("/memfile/t/none", 5));
  ASSERT_OK(file::Stat("/memfile/t/stat", &stat, file::Defaults()));
  EXPECT_EQ(stat.mtime_nsecs(), 5000000000);

  // The legacy form: 65535 is the default mode.
  file::SetStatOptions options;
  options.set_mode(65535);
  options.set_owner("me");
  file::Operation op;
  EXPECT_TRUE(mem_file_factory->SetStatWithOp("/memfile/t/stat", options, &op));
  ASSERT_OK(file::Stat("/memfile/t/stat", &stat, file::Defaults()));
  EXPECT_EQ(stat.mode(), 438u);
  EXPECT_EQ(stat.owner(), "me");
  EXPECT_FALSE(mem_file_factory->SetStatWithOp("/memfile/t/none", options, &op));
  EXPECT_EQ(op.status().code(), absl::StatusCode::kNotFound);

  // Unregistering forgets the override.
  EXPECT_TRUE(MemFileUnregister("/memfile/t/stat"));
  MemFileRegister("/memfile/t/stat", kTen, kDisallowMMap);
  ASSERT_OK(file::Stat("/memfile/t/stat", &stat, file::Defaults()));
  EXPECT_EQ(stat.mode(), 438u);
  EXPECT_TRUE(MemFileUnregister("/memfile/t/stat"));
}

TEST(MemFileFactoryTest, CloseAppliesMutability) {
  MemFileRegister("/memfile/t/close", kTen, kDisallowMMap);
  File* f = OpenOrNull("/memfile/t/close");
  ASSERT_NE(f, nullptr);
  EXPECT_OK(f->Close(file::ImmutableAfterClose()));
  tech::file::StatProto stat;
  ASSERT_OK(file::Stat("/memfile/t/close", &stat, file::Defaults()));
  EXPECT_TRUE(stat.immutable());
  // The open file reports the path's status.
  f = OpenOrNull("/memfile/t/close");
  ASSERT_OK(f->Stat(&stat, file::Defaults()));
  EXPECT_TRUE(stat.immutable());
  file::Options mutable_options;
  mutable_options.mutable_close()->set_mutability(
      tech::file::CloseOptions::MUTABLE);
  EXPECT_OK(f->Close(mutable_options));
  ASSERT_OK(file::Stat("/memfile/t/close", &stat, file::Defaults()));
  EXPECT_FALSE(stat.immutable());
  EXPECT_THAT(
      file::memfile::FinalizeClose("/memfile/t/close", 7),
      StatusIs(absl::StatusCode::kInvalidArgument,
               "Unrecognized Close() mutability value: 7, for /memfile/t/close"));
  absl::CaptureLogSink sink;
  EXPECT_TRUE(MemFileUnregister("/memfile/t/close"));
  EXPECT_FALSE(AnyLineContains(sink, "still in use"));
}

TEST(MemFileFactoryTest, SpaceIsTheSumOfAllRegisteredSizes) {
  MemFileRegister("/memfile/t/space1", kTen, kDisallowMMap);
  CordMemFileRegister("/memfile/t/space2", absl::Cord(std::string(2000, 'x')));
  int64_t sum = 0;
  for (const std::string& path : ListMemFiles()) {
    tech::file::StatProto stat;
    ASSERT_OK(file::Stat(path, &stat, file::Defaults()));
    sum += stat.length();
  }
  tech::file::FSStat fs;
  ASSERT_OK(mem_file_factory->FSStat("/memfile/anything", &fs,
                                     file::Defaults()));
  EXPECT_EQ(fs.used_bytes().low(), static_cast<uint64_t>(sum));
  EXPECT_FALSE(fs.used_bytes().has_high());
  EXPECT_EQ(fs.total_bytes().low(), static_cast<uint64_t>(sum));
  EXPECT_EQ(fs.available_bytes().low(), 0u);
  int64_t total = -1, used = -1, available = -1;
  EXPECT_TRUE(mem_file_factory->Statfs("/memfile", &total, &used, &available));
  EXPECT_EQ(total, (sum + 1023) / 1024);
  EXPECT_EQ(used, (sum + 1023) / 1024);
  EXPECT_EQ(available, 0);
  MemFileUnregister("/memfile/t/space1");
  MemFileUnregister("/memfile/t/space2");
}

class MatchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : {"/memfile/m/b.txt", "/memfile/m/a.txt",
                             "/memfile/m/.hidden.txt", "/memfile/m/c.dat",
                             "/memfile/m/sub/d.txt"}) {
      MemFileRegister(name, kTen, kDisallowMMap);
    }
  }
  void TearDown() override {
    for (const std::string& path : ListMemFiles()) {
      if (absl::StartsWith(path, "/memfile/m/")) MemFileUnregister(path);
    }
  }

  std::vector<std::string> CallbackMatch(absl::string_view pattern,
                                         bool dot_files) {
    file::Options options;
    options.mutable_match()->set_match_dot_files(dot_files);
    std::vector<std::string> names;
    EXPECT_OK(mem_file_factory->Match(
        pattern,
        StatProtoMatchCallback(
            [&](absl::string_view name,
                const absl::StatusOr<tech::file::StatProto>& stat, bool*) {
              EXPECT_OK(stat.status());
              EXPECT_EQ(stat->length(), 10);
              names.emplace_back(name);
            }),
        options));
    return names;
  }
};

TEST_F(MatchTest, GlobsInOrderAndLeadingDotsOnlyOnRequest) {
  EXPECT_THAT(CallbackMatch("/memfile/m/*.txt", false),
              ElementsAre("/memfile/m/a.txt", "/memfile/m/b.txt"));
  EXPECT_THAT(CallbackMatch("/memfile/m/*.txt", true),
              ElementsAre("/memfile/m/.hidden.txt", "/memfile/m/a.txt",
                          "/memfile/m/b.txt"));
  EXPECT_THAT(CallbackMatch("/memfile/m/c.dat", false),
              ElementsAre("/memfile/m/c.dat"));
  EXPECT_THAT(CallbackMatch("/memfile/m/x.dat", false), ElementsAre());

  std::vector<std::string> names;
  ASSERT_TRUE(mem_file_factory->Match("/memfile/m/*", &names, 0));
  EXPECT_THAT(names, ElementsAre("/memfile/m/a.txt", "/memfile/m/b.txt",
                                 "/memfile/m/c.dat"));
  names.clear();
  ASSERT_TRUE(mem_file_factory->Match("/memfile/m/*/*.txt", &names, 1));
  EXPECT_THAT(names, ElementsAre("/memfile/m/sub/d.txt"));
  EXPECT_FALSE(mem_file_factory->Match(nullptr, &names, 0));
}

TEST_F(MatchTest, CallbackMayChangeTheRegistryAndStop) {
  std::vector<std::string> names;
  ASSERT_OK(mem_file_factory->Match(
      "/memfile/m/*",
      StatProtoMatchCallback(
          [&](absl::string_view name,
              const absl::StatusOr<tech::file::StatProto>&, bool*) {
            names.emplace_back(name);
            // Removes the file just reported and the next one.
            EXPECT_TRUE(MemFileUnregister(name));
            MemFileUnregister("/memfile/m/b.txt");
          }),
      file::Defaults()));
  EXPECT_THAT(names, ElementsAre("/memfile/m/a.txt", "/memfile/m/c.dat"));

  names.clear();
  file::Options no_stat;
  no_stat.mutable_stat()->set_stat_mask(0);
  ASSERT_OK(mem_file_factory->Match(
      "/memfile/m/*/*",
      StatProtoMatchCallback(
          [&](absl::string_view name,
              const absl::StatusOr<tech::file::StatProto>& stat, bool* stop) {
            EXPECT_FALSE(stat->has_length());
            names.emplace_back(name);
            *stop = true;
          }),
      no_stat));
  EXPECT_THAT(names, ElementsAre("/memfile/m/sub/d.txt"));
}

TEST(ReadOnlyFileFactoryTest, RefusesChanges) {
  EXPECT_THAT(file::Delete("/memfile/x", file::Defaults()),
              StatusIs(absl::StatusCode::kUnimplemented,
                       "Delete is not implemented for read-only filesystems: "
                       "/memfile/x"));
  EXPECT_THAT(mem_file_factory->Rename("/memfile/a", "/memfile/b",
                                       file::Defaults()),
              StatusIs(absl::StatusCode::kUnimplemented,
                       "Rename is not implemented for read-only filesystems: "
                       "/memfile/a"));
  EXPECT_THAT(mem_file_factory->CreateDir("/memfile/d", file::Defaults()),
              StatusIs(absl::StatusCode::kUnimplemented,
                       "CreateDir is not implemented for read-only "
                       "filesystems: /memfile/d"));
  std::vector<absl::Status> statuses(5);
  EXPECT_THAT(mem_file_factory->BulkDelete({"/memfile/a", "/memfile/b"},
                                           &statuses, file::Defaults()),
              StatusIs(absl::StatusCode::kUnimplemented,
                       "BulkDelete is not implemented for read-only "
                       "filesystems"));
  EXPECT_EQ(statuses.size(), 2u);
  EXPECT_THAT(mem_file_factory->BulkRename({"/memfile/a"}, {"/memfile/b"},
                                           &statuses, file::Defaults()),
              StatusIs(absl::StatusCode::kUnimplemented,
                       "BulkRename is not implemented for read-only "
                       "filesystems"));
  EXPECT_EQ(statuses.size(), 1u);
}

// ---- The registry.

TEST(MemFileRegistryTest, UnregisterWhileOpenKeepsTheOpenFileReading) {
  // The warning is written three times per process.
  lw_testing::ExpectInFreshProcess([] {
    MemFileRegister("/memfile/r/open", kTen, kDisallowMMap);
    File* f = OpenOrNull("/memfile/r/open");
    ASSERT_NE(f, nullptr);
    absl::CaptureLogSink sink;
    EXPECT_TRUE(MemFileUnregister("/memfile/r/open"));
    EXPECT_TRUE(AnyLineContains(
        sink,
        "MemFile still in use: /memfile/r/open. You should close your memfile "
        "before unregistering it."));
    EXPECT_EQ(ReadAll(f), kTen);
    File* again = nullptr;
    EXPECT_THAT(file::Open("/memfile/r/open", "r", &again, file::Defaults()),
                StatusIs(absl::StatusCode::kNotFound,
                         "File not found: /memfile/r/open"));
    EXPECT_OK(f->Close(file::Defaults()));
    EXPECT_FALSE(MemFileUnregister("/memfile/r/open"));
    EXPECT_FALSE(MemFileUnregister("/memfile/r/never"));
  });
}

TEST(MemFileRegistryTest, StillInUseIsLoggedAtMostThreeTimes) {
  lw_testing::ExpectInFreshProcess([] {
    absl::CaptureLogSink sink;
    for (int i = 0; i < 5; ++i) {
      MemFileRegister("/memfile/r/busy", kTen, kDisallowMMap);
      File* f = OpenOrNull("/memfile/r/busy");
      EXPECT_TRUE(MemFileUnregister("/memfile/r/busy"));
      EXPECT_OK(f->Close(file::Defaults()));
    }
    int logged = 0;
    for (const std::string& m : sink.Messages()) {
      if (absl::StrContains(m, "MemFile still in use")) ++logged;
    }
    EXPECT_EQ(logged, 3);
  });
}

TEST(MemFileRegistryTest, ReRegisteringServesNewBytesToNewFilesOnly) {
  MemFileRegister("/memfile/r/re", "old", kDisallowMMap);
  File* before = OpenOrNull("/memfile/r/re");
  CordMemFileRegister("/memfile/r//re", absl::Cord("newer"));
  File* after = OpenOrNull("/memfile/r/re");
  EXPECT_EQ(ReadAll(before), "old");
  EXPECT_EQ(ReadAll(after), "newer");
  EXPECT_OK(before->Close(file::Defaults()));
  EXPECT_OK(after->Close(file::Defaults()));
  EXPECT_THAT(ListMemFiles(), ::testing::Contains("/memfile/r/re"));
  EXPECT_TRUE(MemFileUnregister("/memfile/r/re"));
}

TEST(MemFileRegistryTest, ListIsInByteOrder) {
  MemFileRegister("/memfile/r/list/b", kTen, kDisallowMMap);
  MemFileRegister("/memfile/r/list/B", kTen, kDisallowMMap);
  MemFileRegister("/memfile/r/list/a", kTen, kDisallowMMap);
  std::vector<std::string> mine;
  for (const std::string& path : ListMemFiles()) {
    if (absl::StartsWith(path, "/memfile/r/list/")) mine.push_back(path);
  }
  EXPECT_THAT(mine, ElementsAre("/memfile/r/list/B", "/memfile/r/list/a",
                                "/memfile/r/list/b"));
  for (const std::string& path : mine) MemFileUnregister(path);
}

TEST(MemFileRegistryDeathTest, PathsOutsideMemfileAreFatal) {
  EXPECT_DEATH(MemFileRegister("/mem/x", kTen, kDisallowMMap),
               "without /memfile/ prefix");
}

TEST(MemFileRegistryDeathTest, SecondFactoryIsFatal) {
  EXPECT_DEATH(RegisterNewMemFileFactory(),
               "mem_file_factory already registered. Did you call InitQuillon "
               "already\\?");
}

}  // namespace
