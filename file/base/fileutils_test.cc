#include "file/base/fileutils.h"

#include <string>
#include <vector>

#include "file/base/file.h"
#include "file/base/filefactory.h"
#include "file/base/helpers.h"
#include "file/base/helpers_test_message.pb.h"
#include "file/base/operation.h"
#include "file/base/scripted_file_system_testing.h"
#include "file/base/test_file_systems.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "iobuffer/iobuffer.h"
#include "util/task/status_matchers.h"

namespace file {
namespace {

using ::file_testing::HelperTestMessage;
using ::file_testing::Scripted;
using ::testing::ElementsAre;

class FileUtilsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Scripted().Reset();
    file_testing::MutableMem().Reset();
  }
};

TEST_F(FileUtilsTest, ReadFileToIOBufferOfKnownAndUnknownSize) {
  const std::string contents(5000, 'q');
  Scripted().AddFile("/scripted/f", contents);
  IOBuffer buffer(1024, 16, 0);
  ASSERT_TRUE(ReadFileToIOBuffer("/scripted/f", &buffer));
  EXPECT_EQ(buffer.ToString(), contents);

  // The size is unknown: read until the end all the same.
  Scripted().MutableScript("/scripted/f")->reported_size = -1;
  ASSERT_TRUE(ReadFileToIOBuffer("/scripted/f", &buffer));
  EXPECT_EQ(buffer.ToString(), contents);

  Scripted().AddFile("/scripted/empty", "");
  ASSERT_TRUE(ReadFileToIOBuffer("/scripted/empty", &buffer));
  EXPECT_TRUE(buffer.IsEmpty());
}

TEST_F(FileUtilsTest, ReadFileToIOBufferRefusals) {
  IOBuffer buffer(1024, 16, 0);
  EXPECT_FALSE(ReadFileToIOBuffer("/scripted/none", &buffer));
  Scripted().AddFile("/scripted/huge", "x");
  Scripted().MutableScript("/scripted/huge")->reported_size = int64_t{1} << 31;
  EXPECT_FALSE(ReadFileToIOBuffer("/scripted/huge", &buffer));
  // Reported longer than it is: the missing bytes are an error.
  Scripted().MutableScript("/scripted/huge")->reported_size = 10;
  EXPECT_FALSE(ReadFileToIOBuffer("/scripted/huge", &buffer));
  EXPECT_DEATH(ReadFileToIOBufferOrDie("/scripted/none", &buffer),
               "ReadFileToIOBuffer\\(file_name, output\\).*file_name: "
               "/scripted/none");
}

TEST_F(FileUtilsTest, WrittenIOBuffersReadBackTheSame) {
  const std::string first(3000, 'a');
  IOBuffer buffer(1024, 16, 0);
  buffer.AppendRawBlock(first.data(), first.size());
  ASSERT_TRUE(WriteIOBufferToFile(&buffer, "/scripted/f"));
  EXPECT_TRUE(buffer.IsEmpty());
  buffer.AppendRawBlock("tail", 4);
  ASSERT_TRUE(AppendIOBufferToFile(&buffer, "/scripted/f"));
  IOBuffer read(1024, 16, 0);
  ASSERT_TRUE(ReadFileToIOBuffer("/scripted/f", &read));
  EXPECT_EQ(read.ToString(), first + "tail");

  buffer.AppendRawBlock(first.data(), first.size());
  ASSERT_TRUE(WriteIOBufferToFile(&buffer, "/mmemfile/f"));
  buffer.AppendRawBlock("tail", 4);
  ASSERT_TRUE(AppendIOBufferToFile(&buffer, "/mmemfile/f"));
  ASSERT_TRUE(ReadFileToIOBuffer("/mmemfile/f", &read));
  EXPECT_EQ(read.ToString(), first + "tail");

  Scripted().AddFile("/scripted/closing", "");
  Scripted().MutableScript("/scripted/closing")->close_status =
      absl::InternalError("close");
  buffer.AppendRawBlock("x", 1);
  EXPECT_FALSE(WriteIOBufferToFile(&buffer, "/scripted/closing"));
  Scripted().AddFile("/scripted/full", "");
  Scripted().MutableScript("/scripted/full")->write_status =
      absl::ResourceExhaustedError("full");
  buffer.AppendRawBlock("x", 1);
  EXPECT_FALSE(WriteIOBufferToFile(&buffer, "/scripted/full"));
}

TEST_F(FileUtilsTest, LegacyReadFileToString) {
  Scripted().AddFile("/scripted/f", "abc");
  File* file = nullptr;
  ASSERT_OK(Open("/scripted/f", "r", &file, Defaults()));
  std::string output = "old";
  EXPECT_TRUE(ReadFileToString(file, &output));
  EXPECT_EQ(output, "abc");
  ASSERT_OK(file->Close(Defaults()));
  Scripted().MutableScript("/scripted/f")->read_status =
      absl::DataLossError("bad");
  ASSERT_OK(Open("/scripted/f", "r", &file, Defaults()));
  EXPECT_FALSE(ReadFileToString(file, &output));
  ASSERT_OK(file->Close(Defaults()));
}

TEST_F(FileUtilsTest, ReadFileToProtoTakesTextOrWireFormat) {
  HelperTestMessage message;
  Scripted().AddFile("/scripted/text", "id: 4 name: \"four\"");
  ASSERT_TRUE(ReadFileToProto("/scripted/text", &message));
  EXPECT_EQ(message.name(), "four");
  HelperTestMessage wire;
  wire.set_id(5);
  Scripted().AddFile("/scripted/wire", wire.SerializeAsString());
  ASSERT_TRUE(ReadFileToProto("/scripted/wire", &message));
  EXPECT_EQ(message.id(), 5);
  Scripted().AddFile("/scripted/bad", "id: [");
  EXPECT_FALSE(ReadFileToProto("/scripted/bad", &message));
  EXPECT_FALSE(ReadFileToProto("/scripted/none", &message));
}

TEST(PathDepthTest, CountsComponents) {
  EXPECT_EQ(CountPathDepth("/a/../../b"), 1);
  EXPECT_EQ(CountPathDepth("./a/b/"), 2);
  EXPECT_EQ(CountPathDepth(""), 0);
  EXPECT_EQ(CountPathDepth("//a//b/./c"), 3);
}

TEST(PathDepthTest, BreadthFirstSplitGroupsByDepth) {
  std::vector<std::vector<std::string>> groups;
  BreadthFirstSplit({"a/b", "c", "d/e/f", "g/h"}, &groups);
  EXPECT_THAT(groups, ElementsAre(ElementsAre("c"), ElementsAre("a/b", "g/h"),
                                  ElementsAre("d/e/f")));
  std::vector<std::vector<int>> indices = {{9}};
  BreadthFirstSplitIndex({"x/y/z", "q", "r/s/t"}, &indices);
  EXPECT_THAT(indices, ElementsAre(ElementsAre(1), ElementsAre(0, 2)));
  BreadthFirstSplitIndex({}, &indices);
  EXPECT_TRUE(indices.empty());
}

}  // namespace
}  // namespace file
