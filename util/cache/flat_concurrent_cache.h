// A bounded, thread-safe cache: a fixed array of small buckets, each guarded
// by its own spin lock and evicting its least recently used entry
// approximately. Entries never move between buckets and the bucket count
// never changes, so memory is fixed by the capacity.
//
// Key must be default-constructible (the empty key), movable and comparable
// with Eq. Value must be default-constructible (the empty value), movable,
// and copy-assignable into an empty value: Lookup hands out copies, so a
// caller never shares a cached value with another thread.

#ifndef UTIL_CACHE_FLAT_CONCURRENT_CACHE_H_
#define UTIL_CACHE_FLAT_CONCURRENT_CACHE_H_

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>

#include "absl/hash/hash.h"
#include "util/cache/spin_lock.h"

namespace util {
namespace cache {

template <typename Key, typename Value, typename Hash = absl::Hash<Key>,
          typename Eq = std::equal_to<Key>>
class FlatConcurrentCache {
 public:
  static constexpr int kSlotsPerBucket = 9;

  // Room for at least `capacity` entries, in ceil(capacity / 9) buckets. A
  // capacity of 0 still gets one bucket, so the cache always works.
  explicit FlatConcurrentCache(size_t capacity)
      : num_buckets_(capacity == 0
                         ? 1
                         : (capacity + kSlotsPerBucket - 1) / kSlotsPerBucket),
        buckets_(new Bucket[num_buckets_]) {}

  FlatConcurrentCache(const FlatConcurrentCache&) = delete;
  FlatConcurrentCache& operator=(const FlatConcurrentCache&) = delete;

  size_t bucket_count() const { return num_buckets_; }

  // On a hit, copy-assigns the cached value into the empty `*value`, counts
  // the hit and returns true; otherwise returns false.
  bool Lookup(const Key& key, Value* value) {
    const uint64_t hash = HashOf(key);
    Bucket& bucket = BucketOf(hash);
    SpinLockHolder hold(&bucket.lock);
    const int slot = Find(bucket, key, static_cast<uint8_t>(hash));
    if (slot < 0) return false;
    *value = bucket.values[slot];
    Hit(&bucket, slot);
    return true;
  }

  // Stores the entry, moving both arguments into the cache. When the key is
  // already present only the value is taken: it replaces the cached one and
  // counts as a hit. A full bucket evicts its entry of the smallest age, the
  // lowest slot among equal ages.
  void Insert(Key&& key, Value&& value) {
    const uint64_t hash = HashOf(key);
    const uint8_t tag = static_cast<uint8_t>(hash);
    Bucket& bucket = BucketOf(hash);
    SpinLockHolder hold(&bucket.lock);
    int slot = Find(bucket, key, tag);
    if (slot >= 0) {
      bucket.values[slot] = std::move(value);
      Hit(&bucket, slot);
      return;
    }
    if (bucket.count < kSlotsPerBucket) {
      slot = bucket.count++;
    } else {
      slot = 0;
      for (int i = 1; i < kSlotsPerBucket; ++i) {
        if (bucket.ages[i] < bucket.ages[slot]) slot = i;
      }
    }
    bucket.tags[slot] = tag;
    bucket.keys[slot] = std::move(key);
    bucket.values[slot] = std::move(value);
    // Insertion does not advance the clock.
    bucket.ages[slot] = bucket.clock;
  }

 private:
  struct Bucket {
    SpinLock lock;
    uint8_t tags[kSlotsPerBucket] = {};
    uint8_t count = 0;  // slots 0 to count - 1 are in use
    uint8_t ages[kSlotsPerBucket] = {};
    uint8_t clock = 0;  // advances on every hit
    Key keys[kSlotsPerBucket];
    Value values[kSlotsPerBucket];
  };

  static uint64_t HashOf(const Key& key) {
    return static_cast<uint64_t>(Hash()(key));
  }

  Bucket& BucketOf(uint64_t hash) const {
    const uint64_t rotated = (hash >> 8) | (hash << 56);
    return buckets_[rotated % num_buckets_];
  }

  // The slot holding `key`, or -1. The one-byte tags reject most slots
  // without touching their keys.
  static int Find(const Bucket& bucket, const Key& key, uint8_t tag) {
    for (int i = 0; i < bucket.count; ++i) {
      if (bucket.tags[i] == tag && Eq()(bucket.keys[i], key)) return i;
    }
    return -1;
  }

  // Makes `slot` the most recently used entry. When the clock would pass
  // 255 it restarts at 128 and every age is halved, which keeps the order of
  // the entries roughly intact.
  static void Hit(Bucket* bucket, int slot) {
    if (bucket->clock == 255) {
      bucket->clock = 128;
      for (int i = 0; i < bucket->count; ++i) bucket->ages[i] /= 2;
    } else {
      ++bucket->clock;
    }
    bucket->ages[slot] = bucket->clock;
  }

  const size_t num_buckets_;
  const std::unique_ptr<Bucket[]> buckets_;
};

}  // namespace cache
}  // namespace util

#endif  // UTIL_CACHE_FLAT_CONCURRENT_CACHE_H_
