#include "i18n/input/engine/lib/internal/memory_chunk.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "absl/log/capture_sink.h"
#include "absl/log/globals.h"
#include "absl/strings/match.h"
#include "absl/strings/string_view.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "i18n/input/engine/lib/internal/memory_chunk_utils.h"

namespace i18n_input {
namespace engine {
namespace {

MemoryChunk ChunkOf(absl::string_view bytes) {
  MemoryChunk chunk;
  EXPECT_TRUE(chunk.Resize(bytes.size()));
  if (!bytes.empty()) std::memcpy(chunk.GetBasePointer(), bytes.data(), bytes.size());
  return chunk;
}

std::string BytesOf(const MemoryChunk& chunk) {
  if (chunk.GetSize() == 0) return "";
  return std::string(chunk.GetConstBasePointer(), chunk.GetSize());
}

// Turns on the verbose reallocation line of memory_chunk.cc for one test.
class ReallocationLog {
 public:
  ReallocationLog() : previous_(absl::SetVLogLevel("memory_chunk", 1)) {}
  ~ReallocationLog() { absl::SetVLogLevel("memory_chunk", previous_); }

  int Count() const {
    int count = 0;
    for (const std::string& message : capture_.Messages()) {
      if (absl::StartsWith(message, "reallocating from ")) ++count;
    }
    return count;
  }

 private:
  const int previous_;
  absl::CaptureLogSink capture_;
};

TEST(MemoryChunkTest, PowerOfTwoResizeReallocatesOnlyWhenCapacityChanges) {
  ReallocationLog log;
  MemoryChunk chunk;
  ASSERT_TRUE(chunk.ResizeAlignedByPower2(5));
  EXPECT_EQ(log.Count(), 1);
  std::memset(chunk.GetBasePointer(), 0xAB, 5);
  const char* const first_buffer = chunk.GetConstBasePointer();

  ASSERT_TRUE(chunk.ResizeAlignedByPower2(7));
  EXPECT_EQ(log.Count(), 1);
  EXPECT_EQ(chunk.GetConstBasePointer(), first_buffer);
  EXPECT_EQ(BytesOf(chunk), std::string(5, '\xAB') + std::string(2, '\0'));

  ASSERT_TRUE(chunk.ResizeAlignedByPower2(9));
  EXPECT_EQ(log.Count(), 2);
  EXPECT_EQ(chunk.GetSize(), 9u);
  EXPECT_EQ(BytesOf(chunk), std::string(5, '\xAB') + std::string(4, '\0'));
}

TEST(MemoryChunkTest, RegrowingInsideTheCapacityZeroesBytesDroppedBefore) {
  MemoryChunk chunk;
  ASSERT_TRUE(chunk.ResizeAlignedByPower2(8));
  std::memset(chunk.GetBasePointer(), 0xFF, 8);
  ASSERT_TRUE(chunk.ResizeAlignedByPower2(5));
  ASSERT_TRUE(chunk.ResizeAlignedByPower2(7));
  EXPECT_EQ(BytesOf(chunk), std::string(5, '\xFF') + std::string(2, '\0'));
}

TEST(MemoryChunkTest, ResizeToZeroFreesAndGrowingAgainGivesZeros) {
  MemoryChunk chunk = ChunkOf("abcdef");
  ASSERT_TRUE(chunk.Resize(0));
  EXPECT_EQ(chunk.GetSize(), 0u);
  EXPECT_EQ(chunk.GetBasePointer(), nullptr);
  ASSERT_TRUE(chunk.Resize(4));
  EXPECT_EQ(BytesOf(chunk), std::string(4, '\0'));
  ASSERT_TRUE(chunk.Resize(2));
  EXPECT_EQ(chunk.GetSize(), 2u);
}

TEST(MemoryChunkTest, CapacityBeyondSixtyFourBitsFailsAndKeepsTheChunk) {
  MemoryChunk chunk = ChunkOf("xyz");
  EXPECT_FALSE(chunk.ResizeAlignedByPower2((uint64_t{1} << 63) + 1));
  EXPECT_FALSE(chunk.ResizeAlignedByPower2(UINT64_MAX));
  EXPECT_EQ(BytesOf(chunk), "xyz");
}

TEST(MemoryChunkTest, SubChunkRanges) {
  const MemoryChunk chunk = ChunkOf("0123456789");
  struct Case {
    uint64_t offset;
    uint64_t length;
    const char* expected;  // null: refused
  };
  const Case cases[] = {
      {0, 10, "0123456789"},
      {3, 4, "3456"},
      {9, 1, "9"},
      {1, 10, nullptr},
      {0, 0, nullptr},
      {10, 1, nullptr},
      {UINT64_MAX, 2, nullptr},
      {2, UINT64_MAX, nullptr},
      {UINT64_MAX - 5, 10, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.offset << "+" << c.length);
    const MemoryChunk window = chunk.GetSubChunk(c.offset, c.length);
    MemoryChunk out = ChunkOf("previous");
    const bool found = chunk.GetSubChunk(c.offset, c.length, &out);
    if (c.expected == nullptr) {
      EXPECT_EQ(window.GetSize(), 0u);
      EXPECT_EQ(window.GetConstBasePointer(), nullptr);
      EXPECT_FALSE(found);
      EXPECT_EQ(BytesOf(out), "previous");
    } else {
      EXPECT_EQ(BytesOf(window), c.expected);
      EXPECT_EQ(window.GetConstBasePointer(),
                chunk.GetConstBasePointer() + c.offset);
      EXPECT_TRUE(found);
      EXPECT_EQ(BytesOf(out), c.expected);
    }
  }
  EXPECT_EQ(MemoryChunk().GetSubChunk(0, 1).GetSize(), 0u);
}

TEST(MemoryChunkTest, SubChunkIntoAReusedOrOwnHandle) {
  const MemoryChunk chunk = ChunkOf("abcdefgh");
  MemoryChunk out;
  ASSERT_TRUE(chunk.GetSubChunk(1, 3, &out));
  ASSERT_TRUE(chunk.GetSubChunk(4, 2, &out));  // reuses the window
  EXPECT_EQ(BytesOf(out), "ef");
  MemoryChunk shared = out;  // a shared Impl is replaced, not changed
  ASSERT_TRUE(chunk.GetSubChunk(0, 1, &out));
  EXPECT_EQ(BytesOf(out), "a");
  EXPECT_EQ(BytesOf(shared), "ef");

  MemoryChunk self = ChunkOf("0123");
  ASSERT_TRUE(self.GetSubChunk(1, 2, &self));
  EXPECT_EQ(BytesOf(self), "12");
  EXPECT_FALSE(self.GetSubChunk(0, 1, nullptr));
}

TEST(MemoryChunkTest, WritesCopyOnlyTheWritingHandle) {
  MemoryChunk original = ChunkOf("abcd");
  MemoryChunk copy = original;
  EXPECT_EQ(copy.GetConstBasePointer(), original.GetConstBasePointer());
  copy.GetBasePointer()[0] = 'X';
  EXPECT_EQ(BytesOf(original), "abcd");
  EXPECT_EQ(BytesOf(copy), "Xbcd");

  MemoryChunk window = original.GetSubChunk(1, 2);
  window.GetBasePointer()[0] = 'Y';
  EXPECT_EQ(BytesOf(window), "Yc");
  EXPECT_EQ(BytesOf(original), "abcd");

  // The parent written while a window exists: the window keeps its bytes.
  MemoryChunk window2 = original.GetSubChunk(0, 2);
  original.GetBasePointer()[0] = 'Z';
  EXPECT_EQ(BytesOf(original), "Zbcd");
  EXPECT_EQ(BytesOf(window2), "ab");

  MemoryChunk resized = window2;
  ASSERT_TRUE(resized.Resize(3));
  EXPECT_EQ(BytesOf(resized), std::string("ab\0", 3));
  EXPECT_EQ(BytesOf(window2), "ab");

  window2.SetZeroMemory();
  EXPECT_EQ(BytesOf(window2), std::string(2, '\0'));
  EXPECT_EQ(BytesOf(original), "Zbcd");
}

TEST(MemoryChunkTest, HandlesOfOneImplCopiedAndDroppedOnManyThreads) {
  const MemoryChunk shared = ChunkOf("shared bytes");
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([&shared] {
      for (int i = 0; i < 2000; ++i) {
        MemoryChunk copy = shared;
        MemoryChunk window = copy.GetSubChunk(1, 5);
        MemoryChunk again;
        again = window;
        ASSERT_EQ(again.GetConstBasePointer()[0], 'h');
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(BytesOf(shared), "shared bytes");
}

TEST(MemoryChunkUtilsTest, ValuesAndSizedCopies) {
  MemoryChunk chunk = ChunkOf("longer than four");
  ASSERT_TRUE(memory_chunk_utils::ResizeAndCopy<int32_t>(-2, &chunk));
  int32_t value = 0;
  ASSERT_EQ(chunk.GetSize(), 4u);
  std::memcpy(&value, chunk.GetConstBasePointer(), 4);
  EXPECT_EQ(value, -2);
  EXPECT_EQ(BytesOf(memory_chunk_utils::ToMemoryChunk<uint32_t>(0x64636261)),
            "abcd");

  const MemoryChunk source = ChunkOf("abc");
  using memory_chunk_utils::ToMemoryChunkOfSize;
  EXPECT_EQ(ToMemoryChunkOfSize(source, 3).GetConstBasePointer(),
            source.GetConstBasePointer());
  EXPECT_EQ(ToMemoryChunkOfSize(source, 0).GetConstBasePointer(), nullptr);
  const MemoryChunk shorter = ToMemoryChunkOfSize(source, 2);
  EXPECT_EQ(BytesOf(shorter), "ab");
  EXPECT_NE(shorter.GetConstBasePointer(), source.GetConstBasePointer());
  EXPECT_EQ(BytesOf(ToMemoryChunkOfSize(source, 5)), std::string("abc\0\0", 5));
  EXPECT_EQ(BytesOf(source), "abc");
}

}  // namespace
}  // namespace engine
}  // namespace i18n_input
