#include "file/base/shardedfile.h"

#include <string>
#include <vector>

#include "absl/status/status.h"
#include "file/base/operation.h"
#include "file/base/test_file_systems.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "util/task/status_matchers.h"

namespace {

using ::util::testing::StatusIs;
using ::testing::ElementsAre;

TEST(ShardedFileNamesTest, Generates) {
  EXPECT_EQ(file::ExtensionWithDot(""), "");
  EXPECT_EQ(file::ExtensionWithDot("txt"), ".txt");
  EXPECT_EQ(file::GenerateShardedFileSpec("out", 3, "txt"), "out@3.txt");
  EXPECT_EQ(file::GenerateShardedFileSpec("out", 0, "txt"), "out@*.txt");
  EXPECT_EQ(file::GenerateShardedFileSpec("out", 7), "out@7");
  EXPECT_EQ(file::GenerateShardedFilename("out", 2, 10, "txt"),
            "out-00002-of-00010.txt");
  EXPECT_EQ(file::GenerateShardedFilename("out", 7, 123456, "txt"),
            "out-000007-of-123456.txt");
  EXPECT_EQ(file::GenerateShardedFilename("out", 7, 999999999),
            "out-000000007-of-999999999");
  EXPECT_EQ(file::GenerateShardedFilePattern("out", 10, "txt",
                                             file::Defaults()),
            "out-?????" "-of-00010.txt");
  EXPECT_EQ(file::GenerateShardedFilePattern("out", 200000, "txt",
                                             file::Defaults()),
            "out-?????*-of-200000.txt");
  EXPECT_THAT(file::GenerateShardedFilenames("out", 2, "gz"),
              ElementsAre("out-00000-of-00002.gz", "out-00001-of-00002.gz"));
  EXPECT_TRUE(file::GenerateShardedFilenames("out", 0).empty());
  EXPECT_TRUE(file::GenerateShardedFilenames(file::ParsedShardedFileSpec{
      "out", absl::nullopt, ""}).empty());

  std::vector<std::string> names = {"kept"};
  EXPECT_FALSE(file::GenerateShardedFilenames("out@0", &names,
                                              file::Defaults()));
  EXPECT_THAT(names, ElementsAre("kept"));
  ASSERT_TRUE(file::GenerateShardedFilenames("/d/out@2.txt", &names,
                                             file::Defaults()));
  EXPECT_THAT(names, ElementsAre("/d/out-00000-of-00002.txt",
                                 "/d/out-00001-of-00002.txt"));
}

TEST(ShardedFileNamesDeathTest, CountWithoutRoomInTheName) {
  EXPECT_DEATH(file::GenerateShardedFilename("out", 0, 1000000000),
               "num_shards == 1000000000: Unsupported");
}

TEST(ShardedFileNamesTest, ParsesSpecs) {
  ASSERT_OK_AND_ASSIGN(file::ParsedShardedFileSpec spec,
                       file::ParseShardedFileSpec("/a/out@010.tar.gz",
                                                  file::Defaults()));
  EXPECT_EQ(spec.base, "/a/out");
  EXPECT_EQ(spec.num_shards, 10);
  EXPECT_EQ(spec.extension, ".tar.gz");

  for (const char* bad : {"out@0", "out@00", "out", "out@", "out@-3",
                          "out@3x"}) {
    EXPECT_THAT(file::ParseShardedFileSpec(bad, file::Defaults()).status(),
                StatusIs(absl::StatusCode::kInvalidArgument,
                         std::string("'") + bad +
                             "' is not a valid sharded file spec."));
  }
  // Counts no shard name has room for are refused here, not stopped on
  // later.
  for (const char* count : {"99999999999", "1500000000", "1000000000"}) {
    const std::string text = std::string("out@") + count;
    EXPECT_THAT(file::ParseShardedFileSpec(text, file::Defaults()).status(),
                StatusIs(absl::StatusCode::kOutOfRange,
                         "'" + text +
                             "' is not a valid sharded file spec. '" + count +
                             "' is too large to represent as an integer."));
  }
  EXPECT_EQ(file::ParseShardedFileSpec("out@999999999", file::Defaults())
                ->num_shards,
            999999999);

  std::string base = "x", ext = "x";
  int n = -1;
  ASSERT_TRUE(file::ParseShardedFileSpec("out@3.txt", &base, &n, &ext,
                                         file::Defaults()));
  EXPECT_EQ(base, "out");
  EXPECT_EQ(n, 3);
  EXPECT_EQ(ext, "txt");
  ASSERT_TRUE(file::ParseShardedFileSpec("o@4", nullptr, &n, &ext,
                                         file::Defaults()));
  EXPECT_EQ(n, 4);
  EXPECT_EQ(ext, "");
  EXPECT_FALSE(file::ParseShardedFileSpec("o@0", &base, &n, file::Defaults()));

  EXPECT_EQ(file::NormalizeToShardedFilePattern("out@3.txt", file::Defaults()),
            "out-?????" "-of-00003.txt");
  EXPECT_EQ(file::NormalizeToShardedFilePattern("plain.txt", file::Defaults()),
            "plain.txt");
}

TEST(ShardedFileNamesTest, ParsesShardNames) {
  std::string base, ext;
  int shard = -1, n = -1;
  ASSERT_TRUE(file::ParseShardedFilename("out-00009-of-00010.gz", &base,
                                         &shard, &n, &ext));
  EXPECT_EQ(base, "out");
  EXPECT_EQ(shard, 9);
  EXPECT_EQ(n, 10);
  EXPECT_EQ(ext, "gz");
  ASSERT_TRUE(file::ParseShardedFilename("a-b-1-of-2", &base, &shard, nullptr,
                                         &ext));
  EXPECT_EQ(base, "a-b");
  EXPECT_EQ(shard, 1);
  EXPECT_EQ(ext, "");
  for (const char* bad : {"out-00010-of-00010", "out-00000-of-00000",
                          "out-00001-of-99999999999", "out-x-of-00002",
                          "out-00001-of-00002.", "out-00001-of-1000000000",
                          "out-00001-of-2147483647"}) {
    EXPECT_FALSE(
        file::ParseShardedFilename(bad, nullptr, nullptr, nullptr, nullptr))
        << bad;
  }
  // The largest count parses, and what parses generates back.
  ASSERT_TRUE(file::ParseShardedFilename("out-000000001-of-999999999", &base,
                                         &shard, &n, &ext));
  EXPECT_EQ(file::GenerateShardedFilename(base, shard, n, ext),
            "out-000000001-of-999999999");

  EXPECT_EQ(file::ShardedBasename("/a/b/out-00001-of-00003.rio"), "out");
  EXPECT_EQ(file::ShardedBasename("/a/b/plain.txt"), "plain.txt");
  EXPECT_EQ(file::ShardedBasename("/a/b/out-0001-of-00003"),
            "out-0001-of-00003");
  ASSERT_EQ(file::ShardedBasenameWithNumShards("out-000002-of-123456", &shard,
                                               &n),
            "out");
  EXPECT_EQ(shard, 2);
  EXPECT_EQ(n, 123456);
  file::ShardedBasenameWithNumShards("/x/plain", &shard, &n);
  EXPECT_EQ(shard, 0);
  EXPECT_EQ(n, 0);
}

class ShardDetectionTest : public ::testing::Test {
 protected:
  void SetUp() override { file_testing::MutableMem().Reset(); }
  static void Add(const char* path) {
    file_testing::MutableMem().AddFile(path, "");
  }
};

TEST_F(ShardDetectionTest, FindsTheCountOfTheFirstShard) {
  Add("/mmemfile/d/out-00000-of-00003.txt");
  Add("/mmemfile/d/out-00001-of-00003.txt");
  Add("/mmemfile/d/out-00000-of-00003.gz");
  // The zero run is longer than the count: not a first shard.
  Add("/mmemfile/d/out-000000-of-00007.txt");
  int n = 0;
  ASSERT_TRUE(file::DetectNumberOfShards("/mmemfile//d/out", ".txt", &n,
                                         file::Defaults()));
  EXPECT_EQ(n, 3);
  ASSERT_OK_AND_ASSIGN(file::ParsedShardedFileSpec spec,
                       file::ParseShardedFileSpec("/mmemfile/d/out@*.txt",
                                                  file::Defaults()));
  EXPECT_EQ(spec.num_shards, 3);
  EXPECT_EQ(file::GenerateShardedFilePattern("/mmemfile/d/out", 0, "txt",
                                             file::Defaults()),
            "/mmemfile/d/out-?????" "-of-00003.txt");
  EXPECT_FALSE(file::DetectNumberOfShards("/mmemfile/d/none", &n,
                                          file::Defaults()));
}

TEST_F(ShardDetectionTest, TwoFirstShardsLeaveTheCountUnknown) {
  Add("/mmemfile/d/out-00000-of-00002");
  Add("/mmemfile/d/out-00000-of-00003");
  int n = 0;
  EXPECT_FALSE(file::DetectNumberOfShards("/mmemfile/d/out", &n,
                                          file::Defaults()));
  ASSERT_OK_AND_ASSIGN(
      file::ParsedShardedFileSpec spec,
      file::ParseShardedFileSpec("/mmemfile/d/out@*", file::Defaults()));
  EXPECT_FALSE(spec.num_shards.has_value());
  EXPECT_EQ(file::GenerateShardedFilePattern(spec, file::Defaults()),
            "/mmemfile/d/out-?????*-of-?????*");
  EXPECT_FALSE(file::ParseShardedFileSpec("/mmemfile/d/out@*", nullptr, &n,
                                          file::Defaults()));
  EXPECT_EQ(file::NormalizeToShardedFilePattern("/mmemfile/d/out@*",
                                                file::Defaults()),
            "/mmemfile/d/out@*");
}

TEST_F(ShardDetectionTest, CountWithoutRoomInTheNameIsNotFound) {
  Add("/mmemfile/d/big-00000-of-1500000000");
  int n = 0;
  EXPECT_FALSE(file::DetectNumberOfShards("/mmemfile/d/big", &n,
                                          file::Defaults()));
}

}  // namespace
