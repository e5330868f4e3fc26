#include "base/arena.h"

#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "gtest/gtest.h"

namespace {

bool InBlock(const BaseArena& arena, int index, const void* p) {
  const BaseArena::AllocatedBlock* block = arena.IndexToBlock(index);
  const char* c = static_cast<const char*>(p);
  return c >= block->mem && c < block->mem + block->size;
}

TEST(ArenaTest, LargeRequestsGetABlockOfTheirOwn) {
  UnsafeArena arena(1024);
  EXPECT_EQ(arena.block_count(), 1);
  EXPECT_EQ(arena.bytes_allocated(), 1024u);

  void* quarter = arena.GetMemory(256, 8);  // carved from the current block
  EXPECT_TRUE(InBlock(arena, 0, quarter));
  EXPECT_EQ(arena.block_count(), 1);

  void* large = arena.GetMemory(257, 8);  // more than a quarter of the block
  EXPECT_EQ(arena.block_count(), 2);
  EXPECT_EQ(arena.IndexToBlock(1)->mem, large);
  EXPECT_EQ(arena.IndexToBlock(1)->size, 257u);
  EXPECT_EQ(arena.bytes_allocated(), 1024u + 257u);

  void* small = arena.GetMemory(8, 8);  // still from the current block
  EXPECT_EQ(small, static_cast<char*>(quarter) + 256);
  EXPECT_EQ(arena.block_count(), 2);
}

TEST(ArenaTest, UnalignedRequestsThatFitAreCarvedInline) {
  UnsafeArena arena(1024);
  char* first = arena.Alloc(257);  // the inline path: it fits
  EXPECT_TRUE(InBlock(arena, 0, first));
  char* second = arena.Alloc(800);  // does not fit: a block of its own
  EXPECT_EQ(arena.block_count(), 2);
  EXPECT_EQ(arena.IndexToBlock(1)->mem, second);
  EXPECT_EQ(arena.Alloc(10), first + 257);
}

TEST(ArenaTest, ZeroBytesIsNull) {
  UnsafeArena arena(1024);
  EXPECT_EQ(arena.GetMemory(0, 1), nullptr);
  EXPECT_EQ(arena.GetMemory(0, 8), nullptr);
}

TEST(ArenaTest, AlignedRequestsAreAligned) {
  UnsafeArena arena(4096);
  arena.Alloc(3);
  for (size_t alignment : {2, 8, 16, 64, 256}) {
    void* p = arena.GetMemory(24, alignment);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % alignment, 0u) << alignment;
  }
  void* big = arena.GetMemory(2000, 4096);  // a block of its own
  EXPECT_EQ(reinterpret_cast<uintptr_t>(big) % 4096, 0u);
}

TEST(ArenaTest, NewBlocksStartWhenTheCurrentOneIsFull) {
  UnsafeArena arena(1024);
  std::vector<char*> pieces;
  for (int i = 0; i < 5; ++i) pieces.push_back(arena.Alloc(250));
  EXPECT_EQ(arena.block_count(), 2);
  EXPECT_TRUE(InBlock(arena, 0, pieces[3]));
  EXPECT_TRUE(InBlock(arena, 1, pieces[4]));
  EXPECT_EQ(pieces[4], arena.IndexToBlock(1)->mem);
}

TEST(ArenaTest, FreeGivesBackOnlyTheMostRecentAllocation) {
  UnsafeArena arena(1024);
  char* first = arena.Alloc(10);
  char* second = arena.Alloc(20);
  arena.Free(first, 10);  // older: nothing happens
  EXPECT_EQ(arena.Alloc(5), second + 20);
  char* last = arena.Alloc(30);
  arena.Free(last, 30);
  EXPECT_EQ(arena.Alloc(30), last);
  arena.Free(last, 29);  // wrong size: nothing happens
  EXPECT_EQ(arena.Alloc(1), last + 30);
}

TEST(ArenaTest, ReallocGrowsInPlaceOrMoves) {
  UnsafeArena arena(1024);
  char* p = arena.Alloc(10);
  std::memcpy(p, "0123456789", 10);
  EXPECT_EQ(arena.Realloc(p, 10, 100), p);  // most recent: in place
  EXPECT_EQ(arena.Realloc(p, 100, 4), p);   // shrinks in place too
  char* other = arena.Alloc(8);
  EXPECT_EQ(other, p + 4);
  EXPECT_EQ(arena.Realloc(p, 4, 2), p);  // not the latest: kept as is
  char* moved = arena.Realloc(p, 4, 50);
  EXPECT_NE(moved, p);
  EXPECT_EQ(std::string(moved, 4), "0123");
}

TEST(ArenaTest, SeventeenthBlockGoesToTheOverflowList) {
  UnsafeArena arena(1024);
  for (int i = 1; i < 16; ++i) arena.GetMemory(300, 8);
  EXPECT_EQ(arena.block_count(), 16);
  void* overflow = arena.GetMemory(300, 8);
  EXPECT_EQ(arena.block_count(), 17);
  EXPECT_EQ(arena.IndexToBlock(16)->mem, overflow);

  arena.Reset();
  EXPECT_EQ(arena.block_count(), 1);
  EXPECT_EQ(arena.bytes_allocated(), 1024u);
}

TEST(ArenaTest, ResetReusesTheCallersBlock) {
  alignas(8) char buffer[512];
  {
    UnsafeArena arena(buffer, sizeof(buffer));
    char* p = arena.Alloc(100);
    EXPECT_EQ(p, buffer);
    arena.Alloc(300);  // does not fit: a block of its own
    arena.Reset();
    EXPECT_EQ(arena.block_count(), 1);
    EXPECT_EQ(arena.Alloc(100), buffer);
  }
  // The buffer stays the caller's: destroying the arena left it alone.
  buffer[0] = 'x';
}

TEST(ArenaTest, MisalignedFirstBlockIsAlignedTo8) {
  alignas(8) char buffer[520];
  UnsafeArena arena(buffer + 3, 512);
  void* p = arena.GetMemory(16, 1);
  EXPECT_EQ(p, buffer + 8);
}

TEST(ArenaTest, PageAlignedArenaHandsOutPageAlignedBlocks) {
  const size_t page = getpagesize();
  UnsafeArena arena(4 * page, true);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(arena.IndexToBlock(0)->mem) % page, 0u);
  arena.GetMemory(2 * page, 8);  // a block of its own, page-aligned
  const BaseArena::AllocatedBlock* own = arena.IndexToBlock(1);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(own->mem) % page, 0u);
  EXPECT_EQ(own->size, 2 * page);
}

TEST(ArenaTest, DeleteInArenaDestroysAndGivesBackTheLatestObject) {
  struct Counted {
    explicit Counted(int* destroyed) : destroyed(destroyed) {}
    ~Counted() { ++*destroyed; }
    int* destroyed;
    int64_t payload[3];
  };
  UnsafeArena arena(32768);
  int destroyed = 0;
  void* older_memory = arena.GetMemory(sizeof(Counted), 8);
  auto* older = new (older_memory) Counted(&destroyed);
  auto* latest = new (arena.GetMemory(sizeof(Counted), 8)) Counted(&destroyed);
  base::DeleteInArena(&arena, latest);
  EXPECT_EQ(destroyed, 1);
  EXPECT_EQ(arena.GetMemory(sizeof(Counted), 8), static_cast<void*>(latest));

  base::DeleteInArena(&arena, older);  // not the latest: bytes stay used
  EXPECT_EQ(destroyed, 2);
  EXPECT_NE(arena.GetMemory(sizeof(Counted), 8), older_memory);
}

TEST(SafeArenaTest, ThreadsAllocateDistinctMemory) {
  SafeArena arena(4096);
  constexpr int kThreads = 4, kAllocs = 500;
  std::vector<std::vector<char*>> results(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&arena, &results, t] {
      for (int i = 0; i < kAllocs; ++i) {
        char* p = arena.Alloc(16);
        std::memset(p, t, 16);
        results[t].push_back(p);
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  for (int t = 0; t < kThreads; ++t) {
    for (char* p : results[t]) {
      ASSERT_EQ(p[0], t);
      ASSERT_EQ(p[15], t);
    }
  }
  char* p = arena.Alloc(8);
  std::memcpy(p, "abcdefgh", 8);
  char* q = arena.Realloc(p, 8, 16);
  EXPECT_EQ(q, p);
  arena.Free(q, 16);
  EXPECT_EQ(arena.Alloc(16), q);
  arena.Reset();
  EXPECT_EQ(arena.block_count(), 1);
}

TEST(ArenaDeathTest, BadArgumentsAreFatal) {
  EXPECT_DEATH(UnsafeArena(8),
               "Check failed: block_size_ > static_cast<size_t>"
               "\\(kDefaultAlignment\\) orig_block_size = 8");
  UnsafeArena arena(1024);
  EXPECT_DEATH(arena.GetMemory(16, 3),
               "Check failed: alignment > 0 && 0 == \\(alignment & "
               "\\(alignment - 1\\)\\)");
  EXPECT_DEATH(arena.GetMemory(16, 2 << 20),
               "Alignment on boundaries greater than 1MB not supported\\.");
  EXPECT_DEATH(arena.IndexToBlock(16), "Check failed: overflow_blocks_");
  EXPECT_DEATH(UnsafeArena(1000, true), "multiple of the page size");
}

}  // namespace
