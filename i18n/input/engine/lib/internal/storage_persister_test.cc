#include "i18n/input/engine/lib/internal/storage_persister.h"

#include <string>

#include "gtest/gtest.h"
#include "i18n/input/engine/lib/internal/checksummer.h"
#include "i18n/input/engine/lib/internal/memory_chunk.h"
#include "i18n/input/engine/lib/internal/temp_dir_testing.h"

namespace i18n_input {
namespace engine {
namespace {

using FileStoragePersisterTest = engine_testing::EngineTempDirTest;

TEST_F(FileStoragePersisterTest, WritesAndClosesOnce) {
  FileStoragePersister persister;
  EXPECT_FALSE(persister.Close());
  EXPECT_FALSE(persister.Append("x", 1));
  EXPECT_FALSE(persister.Flush());

  ASSERT_TRUE(persister.Initialize(PathOf("out")));
  EXPECT_TRUE(persister.Append("ab", 2));
  EXPECT_TRUE(persister.Append(nullptr, 0));
  EXPECT_FALSE(persister.Append(nullptr, 1));
  EXPECT_TRUE(persister.Append(uint32_t{0x64636261}));
  EXPECT_TRUE(persister.Flush());
  EXPECT_EQ(ReadFile("out"), "ababcd");
  // A second file: the first is closed with what it had.
  ASSERT_TRUE(persister.Initialize(PathOf("second")));
  EXPECT_TRUE(persister.Append("z", 1));
  EXPECT_TRUE(persister.Close());
  EXPECT_FALSE(persister.Close());
  EXPECT_EQ(ReadFile("out"), "ababcd");
  EXPECT_EQ(ReadFile("second"), "z");
  EXPECT_FALSE(persister.Initialize(PathOf("no/such/dir")));
}

TEST_F(FileStoragePersisterTest, FailedFlushKeepsTheFileUntilReplaced) {
  FileStoragePersister persister;
  ASSERT_TRUE(persister.Initialize("/dev/full"));
  EXPECT_TRUE(persister.Append("buffered", 8));
  EXPECT_FALSE(persister.Close());
  // The stream whose flush failed is released, not leaked (checked by the
  // leak sanitizer).
  ASSERT_TRUE(persister.Initialize(PathOf("out")));
  EXPECT_TRUE(persister.Append("ok", 2));
  EXPECT_TRUE(persister.Close());
  EXPECT_EQ(ReadFile("out"), "ok");
}

TEST(MemoryChunkStoragePersisterTest, AppendsFromAnEmptiedChunk) {
  MemoryChunk chunk;
  ASSERT_TRUE(chunk.Resize(5));
  MemoryChunk other_handle = chunk;
  MemoryChunkStoragePersister persister(&chunk);
  EXPECT_EQ(chunk.GetSize(), 0u);
  EXPECT_EQ(other_handle.GetSize(), 5u);
  EXPECT_TRUE(persister.Append("abc", 3));
  EXPECT_TRUE(persister.Append("def", 3));
  EXPECT_TRUE(persister.Append(nullptr, 0));
  EXPECT_FALSE(persister.Append(nullptr, 1));
  EXPECT_TRUE(persister.Append("ghi", 3));
  EXPECT_TRUE(persister.Flush());
  EXPECT_TRUE(persister.Close());
  EXPECT_FALSE(persister.Close());
  EXPECT_FALSE(persister.Flush());
  EXPECT_FALSE(persister.Append("j", 1));
  ASSERT_EQ(chunk.GetSize(), 9u);
  EXPECT_EQ(std::string(chunk.GetConstBasePointer(), 9), "abcdefghi");
}

TEST(ChecksummerTest, DefaultCrc32) {
  Checksummer checksummer(32);
  EXPECT_EQ(checksummer.Value(), 0xB9E50C1Du);
  checksummer.Extend("abc", 3);
  EXPECT_EQ(checksummer.Value(), 0x546208AAu);
  Checksummer in_pieces(32);
  in_pieces.Extend("a", 1);
  in_pieces.Extend("bc", 2);
  EXPECT_EQ(in_pieces.Value(), checksummer.Value());
}

}  // namespace
}  // namespace engine
}  // namespace i18n_input
