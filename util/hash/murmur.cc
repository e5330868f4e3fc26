#include "util/hash/murmur.h"

#include "absl/base/internal/endian.h"
#include "absl/log/check.h"

namespace VANTRx_util_hash {
namespace {

constexpr uint64_t kMul = 0xC6A4A7935BD1E995ULL;
constexpr int kShift = 47;

inline uint64_t ShiftMix(uint64_t x) { return x ^ (x >> kShift); }

// Mixes one full little-endian word into `h`.
inline uint64_t MixWord(uint64_t h, uint64_t k) {
  k *= kMul;
  k = ShiftMix(k);
  k *= kMul;
  return (h ^ k) * kMul;
}

// The final 1 to 7 bytes as a little-endian value.
inline uint64_t LoadTail(const char* s, size_t len) {
  uint64_t t = 0;
  for (size_t i = 0; i < len; ++i) {
    t |= static_cast<uint64_t>(static_cast<unsigned char>(s[i])) << (8 * i);
  }
  return t;
}

inline uint64_t Finish(uint64_t h) { return ShiftMix(ShiftMix(h) * kMul); }

}  // namespace

uint64_t MurmurHash64WithSeed(const char* s, size_t len, uint64_t seed) {
  uint64_t h = seed ^ (len * kMul);
  const char* end = s + (len & ~size_t{7});
  for (; s != end; s += 8) h = MixWord(h, absl::little_endian::Load64(s));
  if ((len & 7) != 0) h = (h ^ LoadTail(s, len & 7)) * kMul;
  return Finish(h);
}

absl::uint128 MurmurHash128WithSeed(const char* s, size_t len,
                                    absl::uint128 seed) {
  uint64_t h1 = absl::Uint128High64(seed) ^ (len * kMul);
  uint64_t h2 = absl::Uint128Low64(seed);
  const char* end = s + (len & ~size_t{7});
  for (; s != end; s += 8) {
    h1 = MixWord(h1, absl::little_endian::Load64(s));
    h2 ^= h1;
  }
  if ((len & 7) != 0) {
    h1 = (h1 ^ LoadTail(s, len & 7)) * kMul;
    h2 ^= h1;
  }
  constexpr uint64_t kMul2 = 0x9E3779B97F4A7835ULL;
  const uint64_t t = ShiftMix(h1) * kMul;
  const uint64_t low = ShiftMix(t);
  const uint64_t high = ShiftMix((t ^ h2) * kMul2) * kMul2;
  return absl::MakeUint128(high, low);
}

void MurmurCat::Init(uint64_t seed, size_t total_len) {
  hash_ = seed ^ (total_len * kMul);
  partial_ = 0;
  partial_len_ = 0;
}

void MurmurCat::Append(const char* s, size_t len) {
  if (partial_len_ + len < 8) {
    partial_ |= LoadTail(s, len) << (8 * partial_len_);
    partial_len_ += static_cast<int32_t>(len);
    return;
  }
  if (partial_len_ > 0) {
    const size_t fill = 8 - partial_len_;
    hash_ = MixWord(hash_, partial_ | (LoadTail(s, fill) << (8 * partial_len_)));
    s += fill;
    len -= fill;
  }
  const char* end = s + (len & ~size_t{7});
  for (; s != end; s += 8) hash_ = MixWord(hash_, absl::little_endian::Load64(s));
  partial_len_ = static_cast<int32_t>(len & 7);
  partial_ = LoadTail(s, partial_len_);
}

void MurmurCat::AppendAligned(const uint64_t* words, size_t count) {
  DCHECK_EQ(partial_len_, 0);
  for (size_t i = 0; i < count; ++i) {
    hash_ = MixWord(hash_, absl::little_endian::ToHost64(words[i]));
  }
}

uint64_t MurmurCat::GetHash() const {
  uint64_t h = hash_;
  if (partial_len_ > 0) h = (h ^ partial_) * kMul;
  return Finish(h);
}

}  // namespace VANTRx_util_hash
