#include "file/base/wrappedfile.h"

#include <cstdint>
#include <memory>
#include <string>

#include "absl/status/status.h"
#include "absl/strings/cord.h"
#include "file/base/file.h"
#include "file/base/filefactory.h"
#include "file/base/filestat.h"
#include "file/base/test_file_systems.h"
#include "gtest/gtest.h"
#include "util/task/status_matchers.h"

namespace {

// Counts its closes in *closes.
class CloseCountingFile : public file_testing::StringTestFile {
 public:
  CloseCountingFile(std::string contents, int* closes, absl::Status status)
      : StringTestFile("/counted", std::make_shared<std::string>(contents),
                       false),
        closes_(closes) {
    set_close_status(std::move(status));
  }
  absl::Status Close(const file::Options& options) override {
    ++*closes_;
    return StringTestFile::Close(options);
  }

 private:
  int* const closes_;
};

class WrappedFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    file_testing::MutableMem().Reset();
    file_testing::MutableMem().AddFile("/mmemfile/w", "0123456789");
  }
  static File* OpenW() {
    File* f = nullptr;
    EXPECT_OK(file::Open("/mmemfile/w", "r", &f, file::Defaults()));
    return f;
  }
};

TEST_F(WrappedFileTest, ForwardsEverything) {
  File* plain = OpenW();
  auto* wrapper = new WrappedFile(OpenW());
  EXPECT_EQ(wrapper->filename(), "/mmemfile/w");
  for (const int64_t position : {3, 10, 11, -1}) {
    EXPECT_EQ(wrapper->Seek(position, file::Defaults()),
              plain->Seek(position, file::Defaults()))
        << position;
  }
  ASSERT_OK(wrapper->Seek(2, file::Defaults()));
  ASSERT_OK(plain->Seek(2, file::Defaults()));
  absl::Cord from_wrapper;
  absl::Cord from_plain;
  EXPECT_EQ(wrapper->Read(&from_wrapper, 20, file::Defaults()),
            plain->Read(&from_plain, 20, file::Defaults()));
  EXPECT_EQ(from_wrapper, "23456789");
  EXPECT_EQ(from_wrapper, from_plain);
  EXPECT_EQ(wrapper->eof(), plain->eof());
  char bytes[4];
  EXPECT_EQ(wrapper->PRead(1, bytes, 4), 4);
  EXPECT_EQ(std::string(bytes, 4), "1234");
  FileStat stat_wrapper;
  FileStat stat_plain;
  ASSERT_OK(wrapper->Stat(&stat_wrapper, file::Defaults()));
  ASSERT_OK(plain->Stat(&stat_plain, file::Defaults()));
  EXPECT_EQ(stat_wrapper.length, 10);
  EXPECT_EQ(stat_wrapper.length, stat_plain.length);
  EXPECT_EQ(wrapper->Size(), 10);
  // Writes are the read-only file's refusal.
  int64_t written = 0;
  EXPECT_EQ(wrapper->Write(absl::Cord("x"), &written, file::Defaults()),
            plain->Write(absl::Cord("x"), &written, file::Defaults()));
  EXPECT_OK(wrapper->Close(file::Defaults()));
  EXPECT_OK(plain->Close(file::Defaults()));
}

TEST_F(WrappedFileTest, AnOwningWrapperClosesOnce) {
  int closes = 0;
  auto* wrapper = new WrappedFile(
      new CloseCountingFile("abc", &closes, absl::DataLossError("lost")));
  EXPECT_EQ(wrapper->filename(), "/counted");
  EXPECT_EQ(wrapper->Close(file::Defaults()), absl::DataLossError("lost"));
  EXPECT_EQ(closes, 1);

  int deleted_closes = 0;
  delete new WrappedFile(new CloseCountingFile("abc", &deleted_closes,
                                               absl::DataLossError("lost")));
  EXPECT_EQ(deleted_closes, 1);
}

TEST_F(WrappedFileTest, ANonOwningWrapperLeavesTheFileOpen) {
  int closes = 0;
  File* inner = new CloseCountingFile("abc", &closes, absl::OkStatus());
  auto* wrapper = new WrappedFile(inner, "/other/name", DO_NOT_TAKE_OWNERSHIP);
  EXPECT_EQ(wrapper->filename(), "/other/name");
  EXPECT_OK(wrapper->Close(file::Defaults()));
  delete new WrappedFile(inner, "/third", DO_NOT_TAKE_OWNERSHIP);
  EXPECT_EQ(closes, 0);
  absl::Cord read;
  EXPECT_OK(inner->Read(&read, 3, file::Defaults()));
  EXPECT_EQ(read, "abc");
  EXPECT_OK(inner->Close(file::Defaults()));
  EXPECT_EQ(closes, 1);
}

TEST(WrappedFileDeathTest, NeedsAFile) {
  EXPECT_DEATH(WrappedFile(nullptr), "Check failed: 'f' Must be non-null");
  EXPECT_DEATH(WrappedFile(nullptr, "x", TAKE_OWNERSHIP),
               "Check failed: 'f' Must be non-null");
}

}  // namespace
