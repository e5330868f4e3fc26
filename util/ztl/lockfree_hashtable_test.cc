#include "util/ztl/lockfree_hashtable.h"

#include <atomic>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "absl/container/internal/hash_function_defaults.h"
#include "absl/strings/str_cat.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "util/hash/string_hash.h"
#include "util/ztl/lockfree_hashmap.h"

namespace {

using ::testing::UnorderedElementsAreArray;

using Map = ztl::LockFreeHashMap<std::string, int,
                                 absl::container_internal::StringHash,
                                 absl::container_internal::StringEq>;

std::string Key(int i) { return absl::StrCat("key", i); }

TEST(LockFreeHashTableTest, BucketCountIsTheNextPowerOfTwo) {
  struct Case {
    size_t requested;
    size_t buckets;
  };
  for (const Case& c : {Case{0, 1}, Case{1, 1}, Case{4, 4}, Case{5, 8},
                        Case{1000, 1024}}) {
    Map map(c.requested);
    EXPECT_EQ(map.bucket_count(), c.buckets) << c.requested;
  }
}

TEST(LockFreeHashTableTest, GrowsWhileInsertingTheFourthAndSeventhKeys) {
  Map map(4);
  std::vector<size_t> buckets_after;
  for (int i = 0; i < 13; ++i) {
    ASSERT_TRUE(map.try_emplace(Key(i), i).second);
    buckets_after.push_back(map.bucket_count());
  }
  // Growth happens when 0.7 * buckets <= keys already present.
  EXPECT_THAT(buckets_after, ::testing::ElementsAre(4, 4, 4, 8, 8, 8, 16, 16,
                                                    16, 16, 16, 16, 32));
  EXPECT_EQ(map.size(), 13u);
  for (int i = 0; i < 13; ++i) {
    auto it = map.find(Key(i));
    ASSERT_NE(it, map.end()) << i;
    EXPECT_EQ(it->second, i);
  }
}

TEST(LockFreeHashTableTest, InsertingAPresentKeyKeepsItsValue) {
  Map map(4);
  auto first = map.try_emplace("a", 1);
  EXPECT_TRUE(first.second);
  auto second = map.try_emplace(absl::string_view("a"), 2);
  EXPECT_FALSE(second.second);
  EXPECT_EQ(second.first, first.first);
  EXPECT_EQ(second.first->second, 1);
  EXPECT_EQ(map.size(), 1u);
  EXPECT_EQ(map.find("b"), map.end());
  // The empty key is an ordinary key; keys are case-sensitive.
  EXPECT_TRUE(map.try_emplace("", 3).second);
  EXPECT_TRUE(map.try_emplace("A", 4).second);
  EXPECT_EQ(map.find("")->second, 3);
}

TEST(LockFreeHashTableTest, SnapshotTakenBeforeGrowthStillSeesItsKeys) {
  Map map(4);
  for (int i = 0; i < 3; ++i) map.try_emplace(Key(i), i);
  Map::iterator snapshot = map.begin();
  for (int i = 3; i < 40; ++i) map.try_emplace(Key(i), i);
  ASSERT_GT(map.bucket_count(), 4u);

  std::set<std::string> seen;
  for (Map::iterator it = snapshot; it != map.end(); ++it) {
    seen.insert(it->first);
  }
  EXPECT_EQ(seen, (std::set<std::string>{Key(0), Key(1), Key(2)}));
}

TEST(LockFreeHashTableTest, WalkVisitsEveryKeyOnce) {
  Map map(2);
  std::vector<std::string> keys;
  for (int i = 0; i < 100; ++i) {
    keys.push_back(Key(i));
    map.try_emplace(keys.back(), i);
  }
  std::vector<std::string> walked;
  for (const auto& entry : map) walked.push_back(entry.first);
  EXPECT_THAT(walked, UnorderedElementsAreArray(keys));
  Map empty;
  EXPECT_EQ(empty.begin(), empty.end());
}

TEST(LockFreeHashTableTest, ErasedKeyIsGoneButItsElementStaysReadable) {
  Map map(4);
  for (int i = 0; i < 10; ++i) map.try_emplace(Key(i), i);
  Map::iterator it = map.find(Key(5));
  const std::pair<const std::string, int>* element = &*it;
  map.erase(it);
  EXPECT_EQ(it, map.end());
  EXPECT_EQ(map.find(Key(5)), map.end());
  EXPECT_EQ(map.size(), 9u);
  EXPECT_EQ(element->first, Key(5));  // still allocated
  for (int i = 0; i < 10; ++i) {
    if (i != 5) {
      EXPECT_NE(map.find(Key(i)), map.end()) << i;
    }
  }

  const auto* erased = map.EraseKey(Key(7));
  ASSERT_NE(erased, nullptr);
  EXPECT_EQ(erased->second, 7);
  EXPECT_EQ(map.EraseKey(Key(7)), nullptr);
  EXPECT_EQ(map.size(), 8u);
  // Erased keys can be inserted afresh.
  EXPECT_TRUE(map.try_emplace(Key(5), 50).second);
  EXPECT_EQ(map.find(Key(5))->second, 50);
}

// Counts live mapped values, so that destruction can be checked to free each
// value exactly once.
struct CountedValue {
  explicit CountedValue(int v) : value(v) { live.fetch_add(1); }
  ~CountedValue() { live.fetch_sub(1); }
  CountedValue(const CountedValue&) = delete;
  int value;
  static std::atomic<int> live;
};
std::atomic<int> CountedValue::live{0};

TEST(LockFreeHashTableTest, DestructionFreesEveryValueOnce) {
  {
    ztl::LockFreeHashMap<std::string, CountedValue, VANTRx_util_hash::StringHash,
                         VANTRx_util_hash::StringEq>
        map(1);
    for (int i = 0; i < 200; ++i) {
      map.try_emplace(Key(i), i);
      if (i % 3 == 0) {
        ASSERT_NE(map.EraseKey(Key(i / 2)), nullptr);
      }
    }
    EXPECT_GE(map.bucket_count(), 128u);
    EXPECT_EQ(CountedValue::live.load(), 200);
  }
  EXPECT_EQ(CountedValue::live.load(), 0);
}

TEST(LockFreeHashTableDeathTest, ErasingThroughAPositionFromBeforeAGrowthDies) {
  Map map(4);
  map.try_emplace("a", 1);
  Map::iterator stale = map.find("a");
  for (int i = 0; i < 10; ++i) map.try_emplace(Key(i), i);
  EXPECT_DEATH(map.erase(stale),
               "Check failed: iter->array_ == AcquireArray\\(\\) Invalid "
               "iterator");
}

// Values are written before they are published: a reader sees an element
// completely or not at all.
struct Pair {
  Pair(int v) : a(v), b(v * 3) {}  // NOLINT
  int a;
  int b;
};

TEST(LockFreeHashTableTest, ReadersSeeConsistentValuesWhileOneWriterInserts) {
  constexpr int kKeys = 5000;
  constexpr int kReaders = 8;
  ztl::LockFreeHashMap<std::string, Pair, VANTRx_util_hash::StringHash,
                       VANTRx_util_hash::StringEq>
      map(4);
  std::vector<std::string> keys;
  for (int i = 0; i < kKeys; ++i) keys.push_back(Key(i));
  std::atomic<bool> done{false};
  std::atomic<int> bad{0};

  std::vector<std::thread> readers;
  for (int r = 0; r < kReaders; ++r) {
    readers.emplace_back([&, r] {
      int i = r;
      bool last = false;
      while (!last) {
        last = done.load(std::memory_order_acquire);
        for (int n = 0; n < 200; ++n, i = (i + 7) % kKeys) {
          auto it = map.find(keys[i]);
          if (it == map.end()) {
            if (last) bad.fetch_add(1);  // every key is in by now
            continue;
          }
          if (it->first != keys[i] || it->second.a != i ||
              it->second.b != 3 * i) {
            bad.fetch_add(1);
          }
        }
      }
    });
  }
  for (int i = 0; i < kKeys; ++i) map.try_emplace(keys[i], i);
  done.store(true, std::memory_order_release);
  for (std::thread& t : readers) t.join();
  EXPECT_EQ(bad.load(), 0);
  EXPECT_EQ(map.size(), static_cast<size_t>(kKeys));
}

}  // namespace
