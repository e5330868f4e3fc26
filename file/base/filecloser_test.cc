#include "file/base/filecloser.h"

#include <string>
#include <utility>
#include <vector>

#include "absl/status/status.h"
#include "file/base/file.h"
#include "file/base/filebytestream.h"
#include "file/base/filefactory.h"
#include "file/base/operation.h"
#include "file/base/scripted_file_system_testing.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "strings/bytestream.h"
#include "util/task/status_matchers.h"

namespace file {
namespace {

using ::file_testing::Scripted;
using ::testing::ElementsAre;
using ::util::testing::StatusIs;

class FileCloserTest : public ::testing::Test {
 protected:
  void SetUp() override { Scripted().Reset(); }

  static File* OpenScripted(const std::string& path,
                            const char* mode = "r") {
    File* file = nullptr;
    EXPECT_OK(Open(path, mode, &file, Defaults()));
    return file;
  }
  static std::vector<std::string> CloseAndDeleteCalls() {
    std::vector<std::string> calls;
    for (const auto& call : Scripted().calls()) {
      if (call.method == "Close" || call.method == "Delete") {
        calls.push_back(call.method + " " + call.path);
      }
    }
    return calls;
  }
};

TEST_F(FileCloserTest, AnEmptyCloserHoldsNothing) {
  FileCloser closer;
  EXPECT_TRUE(closer == nullptr);
  EXPECT_TRUE(nullptr == closer);
  EXPECT_FALSE(closer != nullptr);
  EXPECT_FALSE(static_cast<bool>(closer));
  EXPECT_TRUE(!closer);
  EXPECT_TRUE(closer.Close());
  EXPECT_OK(closer.Close(Defaults()));
}

TEST_F(FileCloserTest, ClosesWhenItGoesOutOfScope) {
  Scripted().AddFile("/scripted/a", "");
  {
    FileCloser closer(OpenScripted("/scripted/a"));
    EXPECT_TRUE(closer != nullptr);
    EXPECT_EQ(closer->filename(), "/scripted/a");
  }
  EXPECT_THAT(CloseAndDeleteCalls(), ElementsAre("Close /scripted/a"));
}

TEST_F(FileCloserTest, ResetHoldsTheNewHandleEvenWhenTheCloseFails) {
  Scripted().AddFile("/scripted/a", "");
  Scripted().AddFile("/scripted/b", "");
  Scripted().MutableScript("/scripted/a")->close_status =
      absl::InternalError("close");
  FileCloser closer(OpenScripted("/scripted/a"));
  File* b = OpenScripted("/scripted/b");
  EXPECT_FALSE(closer.reset(b));
  EXPECT_EQ(closer.get(), b);
  EXPECT_OK(closer.reset(nullptr, Defaults()));
  EXPECT_TRUE(closer == nullptr);
}

TEST_F(FileCloserTest, ReleaseAndMoveHandOverTheHandle) {
  Scripted().AddFile("/scripted/a", "");
  Scripted().AddFile("/scripted/b", "");
  FileCloser first(OpenScripted("/scripted/a"));
  FileCloser second(std::move(first));
  EXPECT_TRUE(first == nullptr);
  FileCloser third(OpenScripted("/scripted/b"));
  third = std::move(second);  // closes b
  EXPECT_THAT(CloseAndDeleteCalls(), ElementsAre("Close /scripted/b"));
  File* released = third.release();
  EXPECT_TRUE(third == nullptr);
  EXPECT_EQ(released->filename(), "/scripted/a");
  ASSERT_OK(released->Close(Defaults()));
}

TEST_F(FileCloserTest, MakeFileCloserClosesWithTheDefaults) {
  Scripted().AddFile("/scripted/a", "");
  Options open_options;
  open_options.set_priority(3);
  {
    absl::StatusOr<FileCloser> closer =
        MakeFileCloser("/scripted/a", "r", open_options);
    ASSERT_OK(closer.status());
  }
  const auto calls = Scripted().calls();
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].options.priority(), 3);
  EXPECT_EQ(calls[1].method, "Close");
  EXPECT_EQ(calls[1].options.SerializeAsString(),
            Defaults().SerializeAsString());
  EXPECT_THAT(MakeFileCloser("/scripted/none", "r", Defaults()).status(),
              StatusIs(absl::StatusCode::kNotFound));
}

TEST_F(FileCloserTest, RemoverDeletesEvenWhenTheCloseFails) {
  Scripted().AddFile("/scripted/a", "");
  Scripted().MutableScript("/scripted/a")->close_status =
      absl::InternalError("close");
  FileRemover remover(OpenScripted("/scripted/a"));
  EXPECT_THAT(remover.Remove(Defaults()),
              StatusIs(absl::StatusCode::kInternal, "close"));
  EXPECT_FALSE(Scripted().Exists("/scripted/a"));
  EXPECT_TRUE(remover == nullptr);
  EXPECT_THAT(CloseAndDeleteCalls(),
              ElementsAre("Close /scripted/a", "Delete /scripted/a"));

  Scripted().AddFile("/scripted/b", "");
  { FileRemover scoped(OpenScripted("/scripted/b")); }
  EXPECT_FALSE(Scripted().Exists("/scripted/b"));
  FileRemover empty;
  EXPECT_OK(empty.Remove(Defaults()));
}

TEST_F(FileCloserTest, ByteSourceOverAnEmptyFile) {
  Scripted().AddFile("/scripted/empty", "");
  File* file = OpenScripted("/scripted/empty");
  absl::Status status = absl::UnknownError("not yet");
  FileByteSource source(file, 4, &status, Defaults());
  EXPECT_EQ(source.Available(), 0u);
  EXPECT_TRUE(source.Peek().empty());
  EXPECT_OK(status);
  ASSERT_OK(file->Close(Defaults()));
}

TEST_F(FileCloserTest, ByteSourceDeliversEveryChunk) {
  Scripted().AddFile("/scripted/ten", "0123456789");
  File* file = OpenScripted("/scripted/ten");
  std::unique_ptr<FileByteSource> source(NewFileByteSource(file, 4));
  EXPECT_EQ(source->Available(), 10u);
  std::string read;
  while (!source->Peek().empty()) {
    const absl::string_view piece = source->Peek();
    EXPECT_LE(piece.size(), 4u);
    read.append(piece.data(), piece.size());
    source->Skip(piece.size());
  }
  EXPECT_EQ(read, "0123456789");
  EXPECT_EQ(source->Available(), 0u);
  ASSERT_OK(file->Close(Defaults()));
}

TEST_F(FileCloserTest, ByteSourceSkipsAcrossChunks) {
  Scripted().AddFile("/scripted/ten", "0123456789");
  File* file = OpenScripted("/scripted/ten");
  std::unique_ptr<FileByteSource> source(NewFileByteSource(file, 4));
  source->Skip(6);
  EXPECT_EQ(source->Peek(), "67");
  EXPECT_EQ(source->Available(), 4u);
  source->Skip(100);
  EXPECT_TRUE(source->Peek().empty());
  ASSERT_OK(file->Close(Defaults()));
}

TEST_F(FileCloserTest, ByteSinkKeepsTheFirstFailure) {
  Scripted().AddFile("/scripted/out", "");
  File* file = OpenScripted("/scripted/out", "w");
  absl::Status status;
  {
    std::unique_ptr<FileByteSink> sink(
        NewFileByteSink(file, &status, Defaults()));
    sink->Append("abc", 3);
    sink->Flush();
    EXPECT_OK(status);
    EXPECT_EQ(Scripted().Contents("/scripted/out"), "abc");
    Scripted().MutableScript("/scripted/out")->write_status =
        absl::ResourceExhaustedError("full");
    Scripted().MutableScript("/scripted/out")->flush_status =
        absl::InternalError("flush");
    sink->Append("def", 3);
    sink->Flush();
  }
  EXPECT_THAT(status, StatusIs(absl::StatusCode::kResourceExhausted,
                               "full; writing to file"));
  ASSERT_OK(file->Close(Defaults()));
}

}  // namespace
}  // namespace file
