// Key hashes of structured maps. A key of up to 32 elements is walked from
// its first element (ForwardIter) or its last (ReverseIter); the hash of the
// affix of length L sums the element hashes of walk positions 0 … L − 1,
// each seeded with seed + position, modulo 2^64 − 59. Stored tables are
// addressed by these values, so they are part of the format.
#ifndef NLP_APPROX_MAP_PUBLIC_ITER_HASH_FUNC_H_
#define NLP_APPROX_MAP_PUBLIC_ITER_HASH_FUNC_H_

#include <cstdint>

#include "util/hash/mix.h"

namespace nlp {

// Element hash of the n-gram maps: Bob Jenkins' 64-bit mix of the element,
// a constant and the seed.
struct OfflineNGramHash {
  uint64_t operator()(uint32_t element, uint64_t seed) const {
    uint64_t a = element;
    uint64_t b = 0xE08C1D668B756F82ull;
    uint64_t c = seed;
    util_hash_internal::Mix(a, b, c);
    return c;
  }
};

template <typename K>
struct ForwardIter {
  static K At(const K* keys, int len, int position) { return keys[position]; }
};

template <typename K>
struct ReverseIter {
  static K At(const K* keys, int len, int position) {
    return keys[len - 1 - position];
  }
};

template <typename K, typename ElementHash, typename Iter>
class IterHashFunc {
 public:
  // 2^64 − 59.
  static constexpr uint64_t kPrime = 0xFFFFFFFFFFFFFFC5ull;

  explicit IterHashFunc(uint64_t seed) : seed_(seed) {}

  // The hash of the affix of length position + 1, from the hash h of the
  // affix of length position.
  uint64_t Extend(uint64_t h, const K* keys, int len, int position) const {
    h += hash_(Iter::At(keys, len, position), seed_ + position);
    return h >= kPrime ? h - kPrime : h;
  }

  uint64_t Hash(const K* keys, int len) const {
    uint64_t h = 0;
    for (int j = 0; j < len; ++j) h = Extend(h, keys, len, j);
    return h;
  }

  // hashes[L − 1] = the hash of the affix of length L, for L = 1 … len.
  bool Hash(const K* keys, int len, uint64_t* hashes) const {
    uint64_t h = 0;
    for (int j = 0; j < len; ++j) hashes[j] = h = Extend(h, keys, len, j);
    return true;
  }

  uint64_t seed() const { return seed_; }

 private:
  uint64_t seed_;
  ElementHash hash_;
};

}  // namespace nlp

#endif  // NLP_APPROX_MAP_PUBLIC_ITER_HASH_FUNC_H_
