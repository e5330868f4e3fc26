#include "nlp/corvin/base/block_pool.h"

#include <memory>
#include <string>
#include <vector>

#include "gmock/gmock.h"
#include "gtest/gtest.h"

namespace corvin_base {
namespace {

TEST(BlockPoolTest, AFreedBlockServesTheNextOfItsSizeOnly) {
  BlockPool* pool = BlockPool::New();
  void* small = pool->Allocate(24);
  void* large = pool->Allocate(88);
  EXPECT_EQ(pool->out(), 2u);
  pool->Deallocate(small, 24);
  // Another size leaves the freed block alone.
  void* other = pool->Allocate(88);
  EXPECT_NE(other, small);
  EXPECT_EQ(pool->Allocate(24), small);
  // Last freed, first given again.
  pool->Deallocate(large, 88);
  pool->Deallocate(other, 88);
  EXPECT_EQ(pool->Allocate(88), other);
  EXPECT_EQ(pool->Allocate(88), large);
  for (void* block : {small, other, large}) {
    pool->Deallocate(block, block == small ? 24 : 88);
  }
  EXPECT_EQ(pool->out(), 0u);
  pool->Release();
}

TEST(BlockPoolTest, ContainersGrowThroughThePoolOrTheHeap) {
  BlockPool* pool = BlockPool::New();
  using Ints = std::vector<int, PoolAllocator<int>>;
  const int* last = nullptr;
  {
    Ints ints{PoolAllocator<int>(pool)};
    for (int i = 0; i < 5; ++i) ints.push_back(i);
    last = ints.data();
    EXPECT_EQ(pool->out(), 1u);
  }
  // A vector growing the same way ends in the same block.
  Ints again{PoolAllocator<int>(pool)};
  for (int i = 0; i < 5; ++i) again.push_back(i);
  EXPECT_EQ(again.data(), last);
  // Without a pool the heap serves.
  Ints plain;
  plain.assign({7, 8, 9});
  EXPECT_THAT(plain, testing::ElementsAre(7, 8, 9));
  EXPECT_EQ(pool->out(), 1u);
  again.clear();
  again.shrink_to_fit();
  EXPECT_EQ(pool->out(), 0u);
  pool->Release();
}

struct PooledRecord {
  explicit PooledRecord(std::string name) : name(std::move(name)) {}
  std::string name;
  std::vector<int> values = {1, 2, 3};
};

TEST(BlockPoolTest, SharedObjectsOutliveTheOwnersRelease) {
  BlockPool* pool = BlockPool::New();
  std::shared_ptr<PooledRecord> first =
      std::allocate_shared<PooledRecord>(PoolAllocator<PooledRecord>(pool), "first");
  const PooledRecord* address = first.get();
  first.reset();
  // The control block and object come back as one block and go out again.
  std::shared_ptr<PooledRecord> second =
      std::allocate_shared<PooledRecord>(PoolAllocator<PooledRecord>(pool), "second");
  EXPECT_EQ(second.get(), address);
  std::shared_ptr<int> custom(new (pool->Allocate(sizeof(int))) int(7),
                              [pool](int* p) { pool->Deallocate(p, sizeof(int)); },
                              PoolAllocator<int>(pool));
  EXPECT_EQ(pool->out(), 3u);
  // Released with three blocks out: they stay usable and the last to go
  // takes the pool with it (a leak or a use after free shows under the
  // sanitizers).
  pool->Release();
  EXPECT_EQ(second->name, "second");
  EXPECT_THAT(second->values, testing::ElementsAre(1, 2, 3));
  second.reset();
  EXPECT_EQ(*custom, 7);
  custom.reset();
}

}  // namespace
}  // namespace corvin_base
