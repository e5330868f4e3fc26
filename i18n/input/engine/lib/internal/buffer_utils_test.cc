#include "i18n/input/engine/lib/internal/buffer_utils.h"

#include <cstdint>
#include <cstring>
#include <string>

#include "gtest/gtest.h"
#include "i18n/input/engine/lib/internal/memory_chunk.h"
#include "i18n/input/engine/lib/internal/storage_persister.h"

namespace i18n_input {
namespace engine {
namespace {

std::string ChunkText(const MemoryChunk& chunk) {
  if (chunk.GetSize() == 0) return "";
  return std::string(chunk.GetConstBasePointer(), chunk.GetSize());
}

MemoryChunk ChunkWith(const std::string& bytes) {
  MemoryChunk chunk;
  MemoryChunkStoragePersister persister(&chunk);
  EXPECT_TRUE(persister.Append(bytes.data(), bytes.size()));
  return chunk;
}

std::string LengthHeader(uint32_t length) {
  return std::string(reinterpret_cast<const char*>(&length), 4);
}

TEST(BufferUtilsTest, PersistedStringsAndChunksArePaddedToEight) {
  struct Case {
    std::string text;
    std::string expected;
  };
  const Case cases[] = {
      {"", std::string(8, '\0')},
      {"abcd", LengthHeader(4) + "abcd"},
      {"abcde", LengthHeader(5) + "abcde" + std::string(7, '\0')},
  };
  for (const Case& c : cases) {
    MemoryChunk out;
    MemoryChunkStoragePersister persister(&out);
    ASSERT_TRUE(buffer_utils::PersistStringAligned(c.text, 8, &persister));
    EXPECT_EQ(ChunkText(out), c.expected) << c.text;
  }

  MemoryChunk out;
  MemoryChunkStoragePersister persister(&out);
  ASSERT_TRUE(buffer_utils::PersistMemoryChunkWith8BytesLengthHeaderAligned(
      ChunkWith("xyz"), 8, &persister));
  EXPECT_EQ(ChunkText(out), std::string("\x03\0\0\0\0\0\0\0xyz\0\0\0\0\0", 16));
  MemoryChunk empty_out;
  MemoryChunkStoragePersister empty_persister(&empty_out);
  ASSERT_TRUE(buffer_utils::PersistMemoryChunkWith8BytesLengthHeaderAligned(
      MemoryChunk(), 8, &empty_persister));
  EXPECT_EQ(ChunkText(empty_out), std::string(8, '\0'));

  for (uint64_t alignment : {0, 9}) {
    EXPECT_FALSE(buffer_utils::PersistAligned("a", 1, alignment, &persister));
  }
}

TEST(BufferUtilsTest, TypeNamesUpTo128AsciiBytes) {
  struct Case {
    std::string name;
    bool ok;
  };
  const Case cases[] = {
      {std::string(128, 'n'), true},
      {"DATrie", true},
      {std::string(129, 'n'), false},
      {"caf\xC3\xA9", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MemoryChunk chunk;
    MemoryChunkStoragePersister persister(&chunk);
    ASSERT_TRUE(buffer_utils::PersistStringAligned(c.name, 8, &persister));
    uint64_t position = 0;
    std::string name;
    EXPECT_EQ(buffer_utils::ReadTypeNameFromPtrWithLengthHeaderAligned(
                  chunk.GetConstBasePointer(), chunk.GetSize(), 8, &position,
                  &name),
              c.ok);
    EXPECT_EQ(name, c.ok ? c.name : "");
    EXPECT_EQ(position, c.ok ? chunk.GetSize() : 0);
  }
  // The name's padding must be present.
  const std::string unpadded = LengthHeader(1) + "n";
  uint64_t position = 0;
  std::string name;
  EXPECT_FALSE(buffer_utils::ReadTypeNameFromPtrWithLengthHeaderAligned(
      unpadded.data(), unpadded.size(), 8, &position, &name));
}

TEST(BufferUtilsTest, StringReadersCompareLengthsWithTheRemainingBytes) {
  const std::string huge = LengthHeader(0xFFFFFFFF) + std::string(12, 'x');
  uint64_t position = 0;
  std::string text;
  EXPECT_FALSE(buffer_utils::ReadStringFromPtrWithLengthHeader(
      huge.data(), huge.size(), &position, &text));
  EXPECT_FALSE(buffer_utils::ReadStringFromPtrWithLengthHeaderAligned(
      huge.data(), huge.size(), 8, &position, &text));
  EXPECT_FALSE(buffer_utils::ReadTypeNameFromPtrWithLengthHeaderAligned(
      huge.data(), huge.size(), 8, &position, &text));
  EXPECT_EQ(position, 0u);
  EXPECT_EQ(text, "");

  // The padding after the last string need not be present.
  const std::string last = LengthHeader(2) + "ab";
  position = 0;
  ASSERT_TRUE(buffer_utils::ReadStringFromPtrWithLengthHeaderAligned(
      last.data(), last.size(), 8, &position, &text));
  EXPECT_EQ(text, "ab");
  EXPECT_EQ(position, 8u);
  EXPECT_FALSE(buffer_utils::ReadStringFromPtrWithLengthHeaderAligned(
      last.data(), last.size(), 8, &position, &text));
  EXPECT_EQ(position, 8u);

  position = UINT64_MAX - 1;
  EXPECT_FALSE(buffer_utils::ReadStringFromPtrWithLengthHeader(
      last.data(), last.size(), &position, &text));
}

TEST(BufferUtilsTest, RawReadsAndWrites) {
  const std::string bytes = "0123456789";
  uint64_t position = 1;
  char out[4] = {};
  ASSERT_TRUE(buffer_utils::ReadFromPtrAligned(bytes.data(), bytes.size(), 3,
                                               4, &position, out));
  EXPECT_EQ(std::string(out, 3), "123");
  EXPECT_EQ(position, 5u);
  EXPECT_FALSE(buffer_utils::ReadFromPtr(bytes.data(), bytes.size(), 6,
                                         &position, out));
  EXPECT_EQ(position, 5u);

  char buffer[6] = {};
  position = 2;
  ASSERT_TRUE(buffer_utils::WriteToPtr("ab", 2, sizeof(buffer), &position,
                                       buffer));
  EXPECT_FALSE(buffer_utils::WriteToPtr("abc", 3, sizeof(buffer), &position,
                                        buffer));
  EXPECT_EQ(position, 4u);
  EXPECT_EQ(std::string(buffer, 6), std::string("\0\0ab\0\0", 6));
}

TEST(BufferUtilsTest, SubChunksWithLengthHeaders) {
  MemoryChunk stored;
  MemoryChunkStoragePersister persister(&stored);
  ASSERT_TRUE(buffer_utils::PersistMemoryChunkWith8BytesLengthHeaderAligned(
      ChunkWith("abc"), 8, &persister));
  ASSERT_TRUE(buffer_utils::PersistMemoryChunkWith8BytesLengthHeaderAligned(
      MemoryChunk(), 8, &persister));
  ASSERT_TRUE(buffer_utils::PersistMemoryChunkWith8BytesLengthHeaderAligned(
      ChunkWith("defghijkl"), 8, &persister));

  uint64_t position = 0;
  MemoryChunk out;
  ASSERT_TRUE(buffer_utils::GetSubMemoryChunkWithLengthHeaderAligned(
      stored, 8, &position, &out));
  EXPECT_EQ(ChunkText(out), "abc");
  EXPECT_EQ(out.GetConstBasePointer(), stored.GetConstBasePointer() + 8);
  EXPECT_EQ(position, 16u);
  ASSERT_TRUE(buffer_utils::GetSubMemoryChunkWithLengthHeaderAligned(
      stored, 8, &position, &out));
  EXPECT_EQ(out.GetSize(), 0u);
  EXPECT_EQ(position, 24u);
  ASSERT_TRUE(buffer_utils::GetSubMemoryChunkWithLengthHeaderAligned(
      stored, 8, &position, &out));
  EXPECT_EQ(ChunkText(out), "defghijkl");
  EXPECT_EQ(position, stored.GetSize());

  // A header announcing more than remains: the position has moved past it.
  MemoryChunk short_chunk = ChunkWith(std::string("\x09\0\0\0\0\0\0\0ab", 10));
  position = 0;
  EXPECT_FALSE(buffer_utils::GetSubMemoryChunkWithLengthHeaderAligned(
      short_chunk, 8, &position, &out));
  EXPECT_EQ(position, 8u);
  EXPECT_EQ(ChunkText(out), "defghijkl");

  position = 3;
  EXPECT_FALSE(buffer_utils::GetSubMemoryChunkAligned(short_chunk, 8, 8,
                                                      &position, &out));
  EXPECT_EQ(position, 3u);
}

}  // namespace
}  // namespace engine
}  // namespace i18n_input
