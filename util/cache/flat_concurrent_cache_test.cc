#include "util/cache/flat_concurrent_cache.h"

#include <string>
#include <thread>
#include <vector>

#include "absl/strings/str_cat.h"
#include "gtest/gtest.h"

namespace util {
namespace cache {
namespace {

using StringCache = FlatConcurrentCache<std::string, std::string>;

std::string Key(int i) { return absl::StrCat("key", i); }

void Insert(StringCache* cache, const std::string& key,
            const std::string& value) {
  std::string k = key;
  std::string v = value;
  cache->Insert(std::move(k), std::move(v));
}

bool Contains(StringCache* cache, const std::string& key) {
  std::string value;
  return cache->Lookup(key, &value);
}

// Fills the one bucket of a capacity-9 cache with key0 to key8, all inserted
// while the clock is 0.
StringCache* FillOneBucket(StringCache* cache) {
  for (int i = 0; i < 9; ++i) Insert(cache, Key(i), absl::StrCat("v", i));
  return cache;
}

TEST(FlatConcurrentCacheTest, BucketCount) {
  EXPECT_EQ(StringCache(424).bucket_count(), 48u);
  EXPECT_EQ(StringCache(9).bucket_count(), 1u);
  EXPECT_EQ(StringCache(10).bucket_count(), 2u);
  EXPECT_EQ(StringCache(0).bucket_count(), 1u);
}

TEST(FlatConcurrentCacheTest, LookupCopiesTheValue) {
  StringCache cache(9);
  std::string value;
  EXPECT_FALSE(cache.Lookup("a", &value));
  EXPECT_EQ(value, "");
  Insert(&cache, "a", "1");
  ASSERT_TRUE(cache.Lookup("a", &value));
  EXPECT_EQ(value, "1");
  std::string again;
  ASSERT_TRUE(cache.Lookup("a", &again));
  EXPECT_EQ(again, "1");
}

TEST(FlatConcurrentCacheTest, WithoutHitsTheTenthKeyEvictsTheFirst) {
  StringCache cache(9);
  FillOneBucket(&cache);
  Insert(&cache, Key(9), "v9");
  EXPECT_FALSE(Contains(&cache, Key(0)));
  for (int i = 1; i <= 9; ++i) EXPECT_TRUE(Contains(&cache, Key(i))) << i;
}

TEST(FlatConcurrentCacheTest, HitProtectsAnEntryAndNewEntriesTakeTheClock) {
  StringCache cache(9);
  FillOneBucket(&cache);
  ASSERT_TRUE(Contains(&cache, Key(5)));  // clock 1, key5 age 1
  Insert(&cache, "new1", "n1");           // evicts key0; new1 gets age 1
  Insert(&cache, "new2", "n2");           // evicts key1 (age 0), not new1
  Insert(&cache, "new3", "n3");           // evicts key2
  EXPECT_FALSE(Contains(&cache, Key(0)));
  EXPECT_FALSE(Contains(&cache, Key(1)));
  EXPECT_FALSE(Contains(&cache, Key(2)));
  EXPECT_TRUE(Contains(&cache, Key(5)));
  EXPECT_TRUE(Contains(&cache, "new1"));
  EXPECT_TRUE(Contains(&cache, "new2"));
  EXPECT_TRUE(Contains(&cache, "new3"));
}

TEST(FlatConcurrentCacheTest, InsertingAPresentKeyReplacesItsValueAsAHit) {
  StringCache cache(9);
  FillOneBucket(&cache);
  Insert(&cache, Key(0), "replaced");  // a hit: key0 now has the newest age
  Insert(&cache, "new", "n");          // so key1 goes
  EXPECT_FALSE(Contains(&cache, Key(1)));
  std::string value;
  ASSERT_TRUE(cache.Lookup(Key(0), &value));
  EXPECT_EQ(value, "replaced");
}

TEST(FlatConcurrentCacheTest, ClockWrapHalvesTheAges) {
  StringCache cache(9);
  FillOneBucket(&cache);
  ASSERT_TRUE(Contains(&cache, Key(1)));  // clock 1: key1 age 1
  for (int i = 0; i < 254; ++i) {         // clock 255: key2 age 255
    ASSERT_TRUE(Contains(&cache, Key(2)));
  }
  // The 256th hit restarts the clock at 128 and halves the ages: key1 drops
  // to 0, key2 to 127; key3 gets 128.
  ASSERT_TRUE(Contains(&cache, Key(3)));
  Insert(&cache, "new1", "n1");  // evicts key0, the lowest slot of age 0
  Insert(&cache, "new2", "n2");  // evicts key1, whose age was halved to 0
  EXPECT_FALSE(Contains(&cache, Key(0)));
  EXPECT_FALSE(Contains(&cache, Key(1)));
  for (int i = 2; i <= 8; ++i) EXPECT_TRUE(Contains(&cache, Key(i))) << i;
}

TEST(FlatConcurrentCacheTest, ConcurrentUseKeepsEntriesIntact) {
  // Two buckets and far more keys than slots: threads constantly evict,
  // replace and copy entries of the same buckets.
  StringCache cache(18);
  constexpr int kThreads = 8;
  constexpr int kKeys = 64;
  std::vector<std::thread> threads;
  std::vector<int> wrong(kThreads, 0);
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&cache, &wrong, t] {
      for (int round = 0; round < 50; ++round) {
        for (int i = 0; i < kKeys; ++i) {
          const int k = (i * 7 + t * 13 + round) % kKeys;
          std::string value;
          if (cache.Lookup(Key(k), &value)) {
            if (value != absl::StrCat("value of ", k)) ++wrong[t];
          } else {
            Insert(&cache, Key(k), absl::StrCat("value of ", k));
          }
        }
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  for (int t = 0; t < kThreads; ++t) EXPECT_EQ(wrong[t], 0) << t;
}

}  // namespace
}  // namespace cache
}  // namespace util
