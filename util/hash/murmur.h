// MurmurHash64A and its 128-bit and streaming forms. Values are stored in
// data files: bytes are unsigned and words little-endian on every host.
#ifndef UTIL_HASH_MURMUR_H_
#define UTIL_HASH_MURMUR_H_

#include <cstddef>
#include <cstdint>

#include "absl/numeric/int128.h"

namespace VANTRx_util_hash {

uint64_t MurmurHash64WithSeed(const char* s, size_t len, uint64_t seed);
absl::uint128 MurmurHash128WithSeed(const char* s, size_t len,
                                    absl::uint128 seed);

// MurmurHash64WithSeed over data that arrives in pieces; the total length is
// declared in advance. When the pieces add up to it, GetHash equals the
// one-shot hash of their concatenation.
class MurmurCat {
 public:
  void Init(uint64_t seed, size_t total_len);
  void Append(const char* s, size_t len);
  // Mixes whole words; only while no partial word is pending.
  void AppendAligned(const uint64_t* words, size_t count);
  uint64_t GetHash() const;

 private:
  uint64_t hash_ = 0;
  // Bytes since the last full word, little-endian in the low bytes.
  uint64_t partial_ = 0;
  int32_t partial_len_ = 0;
};

}  // namespace VANTRx_util_hash

#endif  // UTIL_HASH_MURMUR_H_
