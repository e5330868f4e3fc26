#include "file/base/readonlyfile.h"

#include <cstdint>
#include <string>

#include "absl/status/status.h"
#include "absl/strings/cord.h"
#include "file/base/filestat.h"
#include "file/base/operation.h"
#include "file/base/test_file_systems.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "tech/file/stat.pb.h"
#include "util/task/status_matchers.h"

namespace {

using ::file_testing::MutableMem;
using ::file_testing::StringReadOnlyFile;
using ::util::testing::StatusIs;

class ReadOnlyFileTest : public ::testing::Test {
 protected:
  void SetUp() override { MutableMem().Reset(); }
  void TearDown() override { ASSERT_OK(file_->Close(file::Defaults())); }

  File* file_ = new StringReadOnlyFile("/mmemfile/ro", "0123456789");
};

TEST_F(ReadOnlyFileTest, CordWritesRefuseAndReportMinusOne) {
  const absl::Cord data("abc");
  EXPECT_THAT(file_->Write(data, nullptr, file::Defaults()),
              StatusIs(absl::StatusCode::kUnimplemented,
                       "File::Write is unimplemented for ReadOnlyFile"));
  EXPECT_THAT(file_->PWrite(0, data, nullptr, file::Defaults()),
              StatusIs(absl::StatusCode::kUnimplemented,
                       "File::PWrite is unimplemented for ReadOnlyFile"));
  int64_t written = 7;
  EXPECT_FALSE(file_->Write(data, &written, file::Defaults()).ok());
  EXPECT_EQ(written, -1);
  written = 7;
  EXPECT_FALSE(file_->PWrite(2, data, &written, file::Defaults()).ok());
  EXPECT_EQ(written, -1);
  EXPECT_THAT(file_->Flush(file::Defaults()),
              StatusIs(absl::StatusCode::kUnimplemented,
                       "File::Flush is unimplemented for ReadOnlyFile"));
  EXPECT_THAT(file_->Truncate(0, file::Defaults()),
              StatusIs(absl::StatusCode::kUnimplemented,
                       "File::Truncate is unimplemented for ReadOnlyFile"));
}

TEST_F(ReadOnlyFileTest, RawWritesFailAndLeaveTheDataAlone) {
  EXPECT_EQ(file_->Write("abc", 3), -1);
  EXPECT_EQ(file_->PWrite(0, "abc", 3), -1);
  EXPECT_FALSE(file_->Truncate(int64_t{0}));
  absl::Cord contents;
  ASSERT_OK(file_->PRead(0, &contents, 10, file::Defaults()));
  EXPECT_EQ(contents, "0123456789");
}

TEST_F(ReadOnlyFileTest, WithOpFormsMarkOnlyAnOperationWithoutError) {
  file::Operation op;
  EXPECT_EQ(file_->WriteWithOp("abc", 3, &op), -1);
  EXPECT_THAT(op.status(), StatusIs(absl::StatusCode::kUnimplemented,
                                    "file is readonly"));

  file::Operation pwrite_op;
  EXPECT_EQ(file_->PWriteWithOp(0, "abc", 3, &pwrite_op), -1);
  EXPECT_THAT(pwrite_op.status(),
              StatusIs(absl::StatusCode::kUnimplemented, "file is readonly"));

  file::Operation failed;
  failed.set_status(absl::DataLossError("earlier"));
  EXPECT_FALSE(file_->TruncateWithOp(0, &failed));
  EXPECT_THAT(failed.status(),
              StatusIs(absl::StatusCode::kDataLoss, "earlier"));

  EXPECT_EQ(file_->WriteWithOp("abc", 3, nullptr), -1);
  EXPECT_EQ(file_->PWriteWithOp(0, "abc", 3, nullptr), -1);
  EXPECT_FALSE(file_->TruncateWithOp(0, nullptr));
}

TEST_F(ReadOnlyFileTest, KeepsTheFileDefaultsOfStatAndLocality) {
  EXPECT_TRUE(file_->IsLocalFile());
  // The status comes from the file system that serves the name.
  FileStat stat;
  EXPECT_THAT(file_->Stat(&stat, file::Defaults()),
              StatusIs(absl::StatusCode::kNotFound));
  MutableMem().AddFile("/mmemfile/ro", "abcd");
  ASSERT_OK(file_->Stat(&stat, file::Defaults()));
  EXPECT_EQ(stat.length, 4);
  tech::file::StatProto proto;
  ASSERT_OK(file_->Stat(&proto, file::Defaults()));
  EXPECT_EQ(proto.length(), 4);
}

}  // namespace
