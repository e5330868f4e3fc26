#include "file/base/helpers.h"

#include <cstdint>
#include <string>
#include <vector>

#include "absl/status/status.h"
#include "absl/strings/cord.h"
#include "file/base/file.h"
#include "file/base/filefactory.h"
#include "file/base/helpers_test_message.pb.h"
#include "file/base/operation.h"
#include "file/base/options.pb.h"
#include "file/base/scripted_file_system_testing.h"
#include "file/base/test_file_systems.h"
#include "file/base/text_helpers.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "tech/file/options.pb.h"
#include "util/task/status_matchers.h"

namespace file {
namespace {

using ::file_testing::HelperTestMessage;
using ::file_testing::MutableMem;
using ::file_testing::Scripted;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::StartsWith;
using ::util::testing::IsOkAndHolds;
using ::util::testing::StatusIs;

class HelpersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    MutableMem().Reset();
    Scripted().Reset();
  }

  static File* OpenScripted(const std::string& path, const char* mode = "r") {
    File* file = nullptr;
    EXPECT_OK(Open(path, mode, &file, Defaults()));
    return file;
  }

  // Writes of the calls to `path`.
  static int Writes(const std::string& path) {
    int writes = 0;
    for (const auto& call : Scripted().calls()) {
      writes += call.method == "Write" && call.path == path;
    }
    return writes;
  }
};

TEST_F(HelpersTest, GetContentsReadsWholeFiles) {
  MutableMem().AddFile("/mmemfile/f", "contents");
  EXPECT_THAT(GetContents("/mmemfile/f", Defaults()),
              IsOkAndHolds("contents"));
  absl::Cord cord;
  ASSERT_OK(GetContents("/mmemfile/f", &cord, Defaults()));
  EXPECT_EQ(cord, "contents");

  // A path no factory serves gives the open's status and leaves the output
  // as it was.
  std::string output = "earlier";
  File* unopened = nullptr;
  const absl::Status open_status =
      Open("/tmp/none", "r", &unopened, Defaults());
  ASSERT_FALSE(open_status.ok());
  EXPECT_EQ(GetContents("/tmp/none", &output, Defaults()), open_status);
  EXPECT_EQ(output, "earlier");
  EXPECT_THAT(GetContents("/mmemfile/none", &output, Defaults()),
              StatusIs(absl::StatusCode::kNotFound));
  EXPECT_EQ(output, "earlier");
}

TEST_F(HelpersTest, WholeFilesRoundTripOnTheWritableTestFileSystem) {
  ASSERT_OK(SetContents("/mmemfile/w", "first", Defaults()));
  EXPECT_THAT(GetContents("/mmemfile/w", Defaults()), IsOkAndHolds("first"));
  ASSERT_OK(AppendStringToFile("/mmemfile/created", "new", Defaults()));
  EXPECT_EQ(MutableMem().Contents("/mmemfile/created"), "new");
  HelperTestMessage message;
  message.set_id(11);
  ASSERT_OK(SetBinaryProto("/mmemfile/m", message, Defaults()));
  HelperTestMessage read;
  ASSERT_OK(GetBinaryProto("/mmemfile/m", &read, Defaults()));
  EXPECT_EQ(read.id(), 11);
}

TEST_F(HelpersTest, GetContentsOfAFileShorterThanItsReportedSize) {
  Scripted().AddFile("/scripted/f", "abc");
  Scripted().MutableScript("/scripted/f")->reported_size = 10;
  EXPECT_THAT(GetContents("/scripted/f", Defaults()), IsOkAndHolds("abc"));
  absl::Cord cord;
  ASSERT_OK(GetContents("/scripted/f", &cord, Defaults()));
  EXPECT_EQ(cord, "abc");
}

TEST_F(HelpersTest, FilesOfUnknownSizeAreReadInChunks) {
  const std::string big(10000, 'x');
  Scripted().AddFile("/scripted/f", big);
  Scripted().MutableScript("/scripted/f")->reported_size = -1;
  EXPECT_THAT(GetContents("/scripted/f", Defaults()), IsOkAndHolds(big));
  absl::Cord cord;
  ASSERT_OK(GetContents("/scripted/f", &cord, Defaults()));
  EXPECT_EQ(cord, big);
}

TEST_F(HelpersTest, ACordReadThatMakesNoProgressEnds) {
  Scripted().AddFile("/scripted/f", "abc");
  Scripted().MutableScript("/scripted/f")->reported_size = -1;
  Scripted().MutableScript("/scripted/f")->stalled_reads = true;
  absl::Cord cord("old");
  ASSERT_OK(GetContents("/scripted/f", &cord, Defaults()));
  EXPECT_EQ(cord, "");
}

TEST_F(HelpersTest, ReadStringAtTheEnd) {
  Scripted().AddFile("/scripted/f", "abc");
  File* file = OpenScripted("/scripted/f");
  EXPECT_THAT(ReadString(file, 2, Defaults()), IsOkAndHolds("ab"));
  EXPECT_THAT(ReadString(file, 5, Defaults()), IsOkAndHolds("c"));
  EXPECT_THAT(ReadString(file, 5, Defaults()),
              StatusIs(absl::StatusCode::kOutOfRange));
  std::string appended = ">";
  ASSERT_OK(file->Seek(0, Defaults()));
  EXPECT_THAT(ReadString(file, &appended, 5, Defaults()),
              StatusIs(absl::StatusCode::kOutOfRange));
  EXPECT_EQ(appended, ">abc");
  ASSERT_OK(file->Close(Defaults()));
}

TEST_F(HelpersTest, ReadToBufferNeedsACountForPartialReads) {
  Scripted().AddFile("/scripted/f", "abcdef");
  File* file = OpenScripted("/scripted/f");
  char buffer[8] = {};
  EXPECT_THAT(ReadToBuffer(file, buffer, 4, nullptr, PartialRead()),
              StatusIs(absl::StatusCode::kInvalidArgument,
                       "bytes_read must be non-null if partial reads are "
                       "requested"));
  int64_t position = -1;
  ASSERT_OK(file->Tell(&position, Defaults()));
  EXPECT_EQ(position, 0);
  ASSERT_OK(ReadToBuffer(file, buffer, 4, nullptr, Defaults()));
  EXPECT_EQ(std::string(buffer, 4), "abcd");
  int64_t count = 0;
  EXPECT_THAT(ReadToBuffer(file, buffer, 4, &count, Defaults()),
              StatusIs(absl::StatusCode::kOutOfRange));
  EXPECT_EQ(count, 2);
  EXPECT_EQ(std::string(buffer, 2), "ef");
  ASSERT_OK(PReadToBuffer(file, 1, buffer, 3, &count, Defaults()));
  EXPECT_EQ(count, 3);
  EXPECT_EQ(std::string(buffer, 3), "bcd");
  ASSERT_OK(file->Close(Defaults()));
}

TEST_F(HelpersTest, SetContentsWritesOnlyData) {
  ASSERT_OK(SetContents("/scripted/f", "", Defaults()));
  EXPECT_TRUE(Scripted().Exists("/scripted/f"));
  EXPECT_EQ(Writes("/scripted/f"), 0);
  Scripted().AddFile("/scripted/g", "old contents");
  ASSERT_OK(SetContents("/scripted/g", "", Defaults()));
  EXPECT_EQ(Scripted().Contents("/scripted/g"), "");
  EXPECT_EQ(Writes("/scripted/g"), 0);
  ASSERT_OK(SetContents("/scripted/g", absl::Cord("new"), Defaults()));
  EXPECT_EQ(Scripted().Contents("/scripted/g"), "new");
  for (const auto& call : Scripted().calls()) {
    EXPECT_FALSE(call.options.write().allow_partial_write());
  }
}

TEST_F(HelpersTest, SetContentsAsksForImmutabilityAfterTheWrite) {
  Options immutable;
  immutable.mutable_open_file()->mutable_stat()->set_immutable(true);
  ASSERT_OK(SetContents("/scripted/f", "data", immutable));
  std::vector<std::string> seen;
  for (const auto& call : Scripted().calls()) {
    seen.push_back(call.method);
    if (call.method == "Open") {
      EXPECT_FALSE(call.options.open_file().stat().has_immutable());
    }
    if (call.method == "Close") {
      EXPECT_EQ(call.options.close().mutability(),
                tech::file::CloseOptions::IMMUTABLE);
    }
  }
  EXPECT_THAT(seen, ElementsAre("Open", "Write", "Close"));

  // A failed write keeps the file mutable and is the result.
  Scripted().Reset();
  Scripted().AddFile("/scripted/f", "");
  Scripted().MutableScript("/scripted/f")->write_status =
      absl::ResourceExhaustedError("full");
  EXPECT_THAT(SetContents("/scripted/f", "data", immutable),
              StatusIs(absl::StatusCode::kResourceExhausted, "full"));
  for (const auto& call : Scripted().calls()) {
    if (call.method == "Close") EXPECT_FALSE(call.options.has_close());
  }
}

TEST_F(HelpersTest, AppendStringToFile) {
  ASSERT_OK(AppendStringToFile("/scripted/f", "one", Defaults()));
  ASSERT_OK(AppendStringToFile("/scripted/f", "two", Defaults()));
  EXPECT_EQ(Scripted().Contents("/scripted/f"), "onetwo");
  std::vector<std::string> modes;
  for (const auto& call : Scripted().calls()) {
    if (call.method == "Open" && call.mode != "r") modes.push_back(call.mode);
  }
  EXPECT_THAT(modes, ElementsAre("w", "r+"));
}

TEST_F(HelpersTest, BinaryMessages) {
  HelperTestMessage message;
  EXPECT_THAT(SetBinaryProto("/scripted/m", message, Defaults()),
              StatusIs(absl::StatusCode::kFailedPrecondition,
                       "Cannot serialize proto, missing required field id"));
  message.set_id(7);
  message.set_name("seven");
  ASSERT_OK(SetBinaryProto("/scripted/m", message, Defaults()));
  HelperTestMessage read;
  ASSERT_OK(GetBinaryProto("/scripted/m", &read, Defaults()));
  EXPECT_EQ(read.id(), 7);
  EXPECT_EQ(read.name(), "seven");

  Scripted().AddFile("/scripted/garbage", "\xff\xff\xff");
  EXPECT_THAT(GetBinaryProto("/scripted/garbage", &read, Defaults()),
              StatusIs(absl::StatusCode::kFailedPrecondition,
                       "Could not parse file contents of /scripted/garbage as "
                       "wire-format protobuf of type "
                       "file_testing.HelperTestMessage"));
  Scripted().AddFile("/scripted/noid", "\x12\x01x");  // name "x" only
  EXPECT_THAT(GetBinaryProto("/scripted/noid", &read, Defaults()),
              StatusIs(absl::StatusCode::kFailedPrecondition,
                       "Could not parse file contents of /scripted/noid, "
                       "result uninitialized: id"));
}

TEST_F(HelpersTest, TextMessages) {
  HelperTestMessage message;
  EXPECT_THAT(SetTextProto("/scripted/t", message, Defaults()),
              StatusIs(absl::StatusCode::kFailedPrecondition,
                       "Cannot serialize proto, missing required field id"));
  message.set_id(3);
  ASSERT_OK(SetTextProto("/scripted/t", message, Defaults()));
  HelperTestMessage read;
  ASSERT_OK(GetTextProto("/scripted/t", &read, Defaults()));
  EXPECT_EQ(read.id(), 3);

  Scripted().AddFile("/scripted/bad", "id: 1\nname: \"a\"\nbogus: 2\nmore: 3\n");
  EXPECT_THAT(
      GetTextProto("/scripted/bad", &read, Defaults()),
      StatusIs(absl::StatusCode::kFailedPrecondition,
               StartsWith("Failed to parse file_testing.HelperTestMessage "
                          "proto from text.  First failure is at line 2 "
                          "column 5 in file '/scripted/bad'.  Proto parser "
                          "error:\n")));
}

TEST_F(HelpersTest, CopyBytesChecksItsArguments) {
  Scripted().AddFile("/scripted/from", "abc");
  File* from = OpenScripted("/scripted/from");
  File* to = OpenScripted("/scripted/to", "w");
  EXPECT_THAT(CopyBytes(nullptr, to, 1, nullptr, Defaults()),
              StatusIs(absl::StatusCode::kInvalidArgument, "from"));
  EXPECT_THAT(CopyBytes(from, nullptr, 1, nullptr, Defaults()),
              StatusIs(absl::StatusCode::kInvalidArgument, "to"));
  EXPECT_THAT(CopyBytes(from, to, -1, nullptr, Defaults()),
              StatusIs(absl::StatusCode::kInvalidArgument, "nbytes"));
  EXPECT_THAT(CopyBytesToEnd(nullptr, to, nullptr, Defaults()),
              StatusIs(absl::StatusCode::kInvalidArgument, "from"));
  EXPECT_THAT(CopyBytesToEnd(from, nullptr, nullptr, Defaults()),
              StatusIs(absl::StatusCode::kInvalidArgument, "to"));
  EXPECT_EQ(Writes("/scripted/to"), 0);
  ASSERT_OK(from->Close(Defaults()));
  ASSERT_OK(to->Close(Defaults()));
}

TEST_F(HelpersTest, CopyBytesCopiesExactlyTheCount) {
  Scripted().AddFile("/scripted/from", "abcdef");
  File* from = OpenScripted("/scripted/from");
  File* to = OpenScripted("/scripted/to", "w");
  ASSERT_OK(CopyBytes(from, to, 4, nullptr, Defaults()));
  EXPECT_EQ(Scripted().Contents("/scripted/to"), "abcd");
  EXPECT_THAT(CopyBytes(from, to, 5, nullptr, Defaults()),
              StatusIs(absl::StatusCode::kOutOfRange));
  ASSERT_OK(from->Seek(0, Defaults()));
  ASSERT_OK(CopyBytesToEnd(from, to, nullptr, Defaults()));
  EXPECT_EQ(Scripted().Contents("/scripted/to"), "abcdabcdef");
  ASSERT_OK(from->Close(Defaults()));
  ASSERT_OK(to->Close(Defaults()));
}

TEST_F(HelpersTest, CopiesEndWhenTheSourceMakesNoProgress) {
  Scripted().AddFile("/scripted/from", "abcdef");
  Scripted().MutableScript("/scripted/from")->stalled_reads = true;
  File* from = OpenScripted("/scripted/from");
  File* to = OpenScripted("/scripted/to", "w");
  ASSERT_OK(CopyBytesToEnd(from, to, nullptr, Defaults()));
  EXPECT_THAT(CopyBytes(from, to, 5, nullptr, Defaults()),
              StatusIs(absl::StatusCode::kOutOfRange,
                       HasSubstr("Copied 0 of 5 bytes")));
  ASSERT_OK(from->Close(Defaults()));
  ASSERT_OK(to->Close(Defaults()));
}

TEST_F(HelpersTest, CopiesFlushFromTheMachineOncePerInterval) {
  Scripted().AddFile("/scripted/from", std::string(40, 'x'));
  File* from = OpenScripted("/scripted/from");
  File* to = OpenScripted("/scripted/to", "w");
  Options options;
  options.mutable_copy()->set_bytes_to_copy_at_a_time(4);
  options.mutable_copy()->set_bytes_to_flush_at_a_time(8);
  ASSERT_OK(CopyBytesToEnd(from, to, nullptr, options));
  EXPECT_EQ(Scripted().Contents("/scripted/to"), std::string(40, 'x'));
  int flushes = 0;
  for (const auto& call : Scripted().calls()) {
    if (call.method != "Flush") continue;
    ++flushes;
    EXPECT_EQ(call.options.SerializeAsString(),
              FromMachine().SerializeAsString());
  }
  // After 12, 24 and 36 bytes.
  EXPECT_EQ(flushes, 3);
  ASSERT_OK(from->Close(Defaults()));
  ASSERT_OK(to->Close(Defaults()));
}

TEST_F(HelpersTest, CopiesStopAtAFailedWrite) {
  Scripted().AddFile("/scripted/from", "abc");
  Scripted().AddFile("/scripted/to", "");
  Scripted().MutableScript("/scripted/to")->write_status =
      absl::ResourceExhaustedError("full");
  File* from = OpenScripted("/scripted/from");
  File* to = OpenScripted("/scripted/to", "w");
  EXPECT_THAT(CopyBytesToEnd(from, to, nullptr, Defaults()),
              StatusIs(absl::StatusCode::kResourceExhausted, "full"));
  ASSERT_OK(from->Close(Defaults()));
  ASSERT_OK(to->Close(Defaults()));
}

}  // namespace
}  // namespace file
