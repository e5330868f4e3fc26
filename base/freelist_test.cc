#include "base/freelist.h"

#include <atomic>
#include <set>
#include <thread>
#include <vector>

#include "absl/flags/flag.h"
#include "absl/flags/reflection.h"
#include "gtest/gtest.h"

namespace {

struct PooledRecord {
  int value = 0;
};

// Counts what the pools hand to it and what they give back.
class CountingRecordFactory : public ObjectFactory<PooledRecord> {
 public:
  PooledRecord* New() override {
    ++made;
    return new PooledRecord();
  }
  void Delete(PooledRecord* record) override {
    if (record != nullptr) ++destroyed;
    delete record;
  }
  std::atomic<int> made{0};
  std::atomic<int> destroyed{0};
};

// Both pools share their behaviour on one thread.
template <typename Pool>
class PoolTest : public ::testing::Test {};
using PoolKinds =
    ::testing::Types<FreeList<PooledRecord>, ThreadSafeFreeList<PooledRecord>>;
TYPED_TEST_SUITE(PoolTest, PoolKinds);

TYPED_TEST(PoolTest, NewReturnsTheMostRecentlyDeletedObject) {
  CountingRecordFactory factory;
  TypeParam pool(10, &factory);
  PooledRecord* a = pool.New();
  PooledRecord* b = pool.New();
  EXPECT_EQ(factory.made, 2);
  pool.Delete(a);
  pool.Delete(b);
  EXPECT_EQ(pool.New(), b);
  EXPECT_EQ(pool.New(), a);
  EXPECT_EQ(factory.made, 2);
  pool.Delete(a);
  pool.Delete(b);
}

TYPED_TEST(PoolTest, RoomBoundsThePoolAndTheRestGoesToTheFactory) {
  CountingRecordFactory factory;
  {
    TypeParam pool(10, &factory);
    std::vector<PooledRecord*> records(11);
    pool.NewMany(records.data(), 11);
    EXPECT_EQ(factory.made, 11);
    for (int i = 0; i < 10; ++i) pool.Delete(records[i]);
    EXPECT_EQ(factory.destroyed, 0);
    pool.Delete(records[10]);
    EXPECT_EQ(factory.destroyed, 1);
    EXPECT_EQ(pool.size(), 10);
    EXPECT_EQ(pool.max_length(), 10);
  }
  // The destructor gives the pooled ones back.
  EXPECT_EQ(factory.destroyed, 11);
}

TYPED_TEST(PoolTest, UseFreelistsOffSendsEveryObjectToTheFactory) {
  absl::FlagSaver restore_flags;
  absl::SetFlag(&FLAGS_use_freelists, false);
  CountingRecordFactory factory;
  TypeParam pool(10, &factory);
  PooledRecord* a = pool.New();
  pool.Delete(a);
  std::vector<PooledRecord*> records(3);
  pool.NewMany(records.data(), 3);
  pool.DeleteMany(records.data(), 3);
  EXPECT_EQ(factory.destroyed, 4);
  EXPECT_EQ(pool.size(), 0);
}

TYPED_TEST(PoolTest, ManyFormsTakeFromTheTopAndSkipNulls) {
  CountingRecordFactory factory;
  TypeParam pool(3, &factory);
  std::vector<PooledRecord*> records(5);
  pool.NewMany(records.data(), 5);
  std::vector<PooledRecord*> with_null = {records[0], nullptr, records[1],
                                          records[2], records[3], records[4]};
  pool.DeleteMany(with_null.data(), static_cast<int>(with_null.size()));
  EXPECT_EQ(pool.size(), 3);
  EXPECT_EQ(factory.destroyed, 2);  // records[3] and records[4]

  std::vector<PooledRecord*> again(4);
  pool.NewMany(again.data(), 4);
  EXPECT_EQ(again[0], records[2]);
  EXPECT_EQ(again[1], records[1]);
  EXPECT_EQ(again[2], records[0]);
  EXPECT_EQ(factory.made, 6);
  pool.DeleteMany(again.data(), 4);
}

TYPED_TEST(PoolTest, CanDeleteClearAndDebugString) {
  CountingRecordFactory factory;
  TypeParam pool(10, &factory);
  PooledRecord* pooled = pool.New();
  PooledRecord* outside = pool.New();
  pool.Delete(nullptr);
  pool.Delete(pooled);
  EXPECT_FALSE(pool.CanDelete(pooled));
  EXPECT_TRUE(pool.CanDelete(outside));
  EXPECT_TRUE(pool.CheckRep());
  EXPECT_EQ(pool.DebugString(), "size: 1, max_length: 10\n");
  pool.Clear();
  EXPECT_EQ(pool.size(), 0);
  EXPECT_EQ(factory.destroyed, 1);
  EXPECT_EQ(pool.DebugString(), "size: 0, max_length: 10\n");
  pool.Delete(outside);
}

TYPED_TEST(PoolTest, DefaultFactoryMakesClearedObjects) {
  TypeParam pool(2);
  PooledRecord* record = pool.New();
  EXPECT_EQ(record->value, 0);
  record->value = 7;
  pool.Delete(record);
  // A pooled object comes back as it was left.
  EXPECT_EQ(pool.New()->value, 7);
  pool.Delete(record);
}

// Eight threads take and give back objects; each object is held by one
// thread at a time and every object is accounted for at the end.
TEST(FreeListTest, ConcurrentNewAndDeleteStayConsistent) {
  CountingRecordFactory factory;
  {
    ThreadSafeFreeList<PooledRecord> pool(10, &factory);
    std::atomic<bool> shared_object{false};
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
      threads.emplace_back([&pool, &shared_object, t] {
        std::vector<PooledRecord*> held;
        for (int i = 0; i < 2000; ++i) {
          PooledRecord* record = pool.New();
          // A record in two hands at once would see another thread's mark.
          if (record->value != 0) shared_object = true;
          record->value = t + 1;
          held.push_back(record);
          if (held.size() == 3 || i % 7 == 0) {
            for (PooledRecord* r : held) {
              r->value = 0;
              pool.Delete(r);
            }
            held.clear();
          }
        }
        for (PooledRecord* r : held) {
          r->value = 0;
          pool.Delete(r);
        }
      });
    }
    for (std::thread& thread : threads) thread.join();
    EXPECT_FALSE(shared_object);
    EXPECT_LE(pool.size(), 10);
    EXPECT_EQ(factory.made - factory.destroyed, pool.size());
  }
  EXPECT_EQ(factory.made, factory.destroyed);
}

}  // namespace
