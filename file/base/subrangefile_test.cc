#include "file/base/subrangefile.h"

#include <cstdint>
#include <memory>
#include <string>

#include "absl/status/status.h"
#include "absl/strings/cord.h"
#include "file/base/file.h"
#include "file/base/filestat.h"
#include "file/base/operation.h"
#include "file/base/test_file_systems.h"
#include "gtest/gtest.h"
#include "tech/file/stat.pb.h"
#include "util/task/status_matchers.h"

namespace {

using ::util::testing::StatusIs;
// 200 bytes; the sub-range files show [50, 150).
std::string TwoHundredBytes() {
  std::string data;
  for (int i = 0; i < 200; ++i) data.push_back(static_cast<char>('!' + i % 90));
  return data;
}

class SubRangeFileTest : public ::testing::Test {
 protected:
  SubRangeFileTest() : data_(std::make_shared<std::string>(TwoHundredBytes())) {}
  File* Underlying() {
    return new file_testing::StringTestFile("/under", data_, true);
  }
  File* ReadOnly() {
    return SubRangeFile("/subrange/ro", Underlying(), 50, 100, TAKE_OWNERSHIP);
  }
  File* ReadWrite() {
    return ReadWriteSubRangeFile("/subrange/rw", Underlying(), 50, 100,
                                 TAKE_OWNERSHIP);
  }
  std::shared_ptr<std::string> data_;
};

TEST_F(SubRangeFileTest, ReadsInsideTheRange) {
  File* f = ReadOnly();
  EXPECT_EQ(f->filename(), "/subrange/ro");
  EXPECT_EQ(f->Size(), 100);
  char buffer[32];
  EXPECT_EQ(f->PRead(90, buffer, 20), 10);
  EXPECT_EQ(std::string(buffer, 10), data_->substr(140, 10));
  EXPECT_EQ(f->PRead(100, buffer, 20), 0);
  EXPECT_EQ(f->PRead(101, buffer, 20), 0);
  EXPECT_EQ(f->PRead(-1, buffer, 20), -1);
  EXPECT_EQ(f->PRead(0, buffer, -1), -1);

  absl::Cord cord;
  EXPECT_OK(f->PRead(0, &cord, 5, file::Defaults()));
  EXPECT_EQ(std::string(cord), data_->substr(50, 5));
  cord.Clear();
  EXPECT_THAT(f->PRead(95, &cord, 10, file::Defaults()),
              StatusIs(absl::StatusCode::kOutOfRange));
  EXPECT_EQ(std::string(cord), data_->substr(145, 5));

  // Sequential reads advance the position by what they got.
  ASSERT_OK(f->Seek(98, file::Defaults()));
  cord.Clear();
  EXPECT_FALSE(f->Read(&cord, 5, file::Defaults()).ok());
  EXPECT_EQ(std::string(cord), data_->substr(148, 2));
  int64_t position = 0;
  ASSERT_OK(f->Tell(&position, file::Defaults()));
  EXPECT_EQ(position, 100);
  ASSERT_OK(f->Seek(1, file::Defaults()));
  EXPECT_EQ(f->Read(buffer, 3), 3);
  EXPECT_EQ(std::string(buffer, 3), data_->substr(51, 3));
  ASSERT_OK(f->Tell(&position, file::Defaults()));
  EXPECT_EQ(position, 4);

  tech::file::StatProto stat;
  ASSERT_OK(f->Stat(&stat, file::Defaults()));
  EXPECT_EQ(stat.length(), 100);
  EXPECT_EQ(stat.file_type(), tech::file::FILE);
  EXPECT_OK(f->Close(file::Defaults()));
}

TEST_F(SubRangeFileTest, SeeksUpToTheEnd) {
  File* f = ReadOnly();
  ASSERT_OK(f->Seek(100, file::Defaults()));
  EXPECT_TRUE(f->eof());
  EXPECT_THAT(f->Seek(101, file::Defaults()),
              StatusIs(absl::StatusCode::kOutOfRange,
                       "attempt to seek past eof"));
  EXPECT_THAT(f->Seek(-1, file::Defaults()),
              StatusIs(absl::StatusCode::kInvalidArgument,
                       "seek position must be non-negative"));
  ASSERT_OK(f->Seek(99, file::Defaults()));
  EXPECT_FALSE(f->eof());
  EXPECT_OK(f->Close(file::Defaults()));
}

TEST_F(SubRangeFileTest, ReadOnlyRefusesChanges) {
  File* f = ReadOnly();
  int64_t written = 0;
  EXPECT_THAT(f->Write(absl::Cord("x"), &written, file::Defaults()),
              StatusIs(absl::StatusCode::kUnimplemented,
                       "Write is unimplemented"));
  EXPECT_EQ(written, -1);
  EXPECT_THAT(f->PWrite(0, absl::Cord("x"), nullptr, file::Defaults()),
              StatusIs(absl::StatusCode::kUnimplemented,
                       "PWrite is unimplemented"));
  EXPECT_THAT(f->Flush(file::Defaults()),
              StatusIs(absl::StatusCode::kUnimplemented,
                       "Flush is unimplemented"));
  EXPECT_THAT(f->Truncate(100, file::Defaults()),
              StatusIs(absl::StatusCode::kUnimplemented,
                       "File::Truncate is unimplemented for read-only Subrange "
                       "files"));
  EXPECT_EQ(f->Write("x", 1), -1);
  EXPECT_EQ(f->PWrite(0, "x", 1), -1);
  EXPECT_FALSE(f->Truncate(100));
  EXPECT_FALSE(f->SupportsAsyncWrite());
  file::Operation op;
  EXPECT_EQ(f->PWriteWithOp(0, "x", 1, &op), -1);
  EXPECT_THAT(op.status(), StatusIs(absl::StatusCode::kUnimplemented,
                                    "Not Implemented"));
  EXPECT_EQ(*data_, TwoHundredBytes());
  EXPECT_OK(f->Close(file::Defaults()));
}

TEST_F(SubRangeFileTest, ReadWriteKeepsItsSize) {
  File* f = ReadWrite();
  EXPECT_THAT(f->PWrite(95, absl::Cord("0123456789"), nullptr,
                        file::Defaults()),
              StatusIs(absl::StatusCode::kInvalidArgument,
                       "Cannot change the size of a SubRangeFile -- attempted "
                       "write of 10 bytes at position 95 versus size 100 in "
                       "file /subrange/rw"));
  int64_t written = 0;
  ASSERT_OK(f->PWrite(95, absl::Cord("abcde"), &written, file::Defaults()));
  EXPECT_EQ(written, 5);
  EXPECT_EQ(data_->substr(145, 5), "abcde");
  EXPECT_EQ(f->PWrite(99, "xy", 2), -1);
  EXPECT_EQ(f->PWrite(-1, "xy", 2), -1);
  EXPECT_EQ(f->PWrite(0, "AB", 2), 2);
  EXPECT_EQ(data_->substr(50, 2), "AB");

  // Sequential writes advance the position.
  ASSERT_OK(f->Seek(10, file::Defaults()));
  ASSERT_OK(f->Write(absl::Cord("pq"), &written, file::Defaults()));
  EXPECT_EQ(f->Write("rs", 2), 2);
  EXPECT_EQ(data_->substr(60, 4), "pqrs");
  int64_t position = 0;
  ASSERT_OK(f->Tell(&position, file::Defaults()));
  EXPECT_EQ(position, 14);

  EXPECT_OK(f->Truncate(100, file::Defaults()));
  EXPECT_THAT(f->Truncate(10, file::Defaults()),
              StatusIs(absl::StatusCode::kFailedPrecondition,
                       "File::Truncate can not change the size of SubRange "
                       "files -- attempted to truncate to 10 bytes in file "
                       "/subrange/rw"));
  EXPECT_TRUE(f->Truncate(100));
  EXPECT_FALSE(f->Truncate(99));
  EXPECT_TRUE(f->Resize(100, nullptr));
  EXPECT_FALSE(f->Resize(101, nullptr));
  EXPECT_EQ(data_->size(), 200u);
  EXPECT_OK(f->Close(file::Defaults()));
}

TEST_F(SubRangeFileTest, ClosesWhatItOwnsOnly) {
  auto* under = new file_testing::StringTestFile("/under", data_, false);
  under->set_close_status(absl::DataLossError("close"));
  EXPECT_THAT(SubRangeFile("/subrange/a", under, 0, 10, TAKE_OWNERSHIP)
                  ->Close(file::Defaults()),
              StatusIs(absl::StatusCode::kDataLoss));

  File* kept = Underlying();
  EXPECT_OK(SubRangeFile("/subrange/b", kept, 0, 10, DO_NOT_TAKE_OWNERSHIP)
                ->Close(file::Defaults()));
  char byte;
  EXPECT_EQ(kept->PRead(0, &byte, 1), 1);  // still open
  delete SubRangeFile("/subrange/c", kept, 0, 10, TAKE_OWNERSHIP);
}

TEST(SubRangeFileNameTest, NamesAreLabelsOnly) {
  file_testing::RecordingFileFactory& recorder = file_testing::Recorder();
  recorder.Reset();
  auto data = std::make_shared<std::string>("0123456789");
  File* f = SubRangeFile(
      "/subrange/rec/x",
      new file_testing::StringTestFile("/under", data, false), 0, 5,
      TAKE_OWNERSHIP);
  EXPECT_OK(f->Close(file::Defaults()));
  EXPECT_TRUE(recorder.calls().empty());

  // An existing name is only logged; a name no file system serves (as the
  // checkpoint reader gives) goes through.
  for (const char* name : {"/rec/exists", "bulk_data_x"}) {
    File* labelled = SubRangeFile(
        name, new file_testing::StringTestFile("/under", data, false), 2, 5,
        TAKE_OWNERSHIP);
    ASSERT_NE(labelled, nullptr);
    EXPECT_EQ(labelled->filename(), name);
    EXPECT_EQ(labelled->Size(), 5);
    EXPECT_OK(labelled->Close(file::Defaults()));
  }
  EXPECT_FALSE(recorder.calls().empty());
}

}  // namespace
