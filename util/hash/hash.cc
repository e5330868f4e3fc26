#include "util/hash/hash.h"

#include "util/hash/mix.h"

namespace {

using util_hash_internal::Mix;

// The 16 smallest primes above 2^16 and above 2^32.
constexpr uint32_t kPrimes32[16] = {
    65537, 65539, 65543, 65551, 65557, 65563, 65579, 65581,
    65587, 65599, 65609, 65617, 65629, 65633, 65647, 65651,
};
constexpr uint64_t kPrimes64[16] = {
    4294967311ULL, 4294967357ULL, 4294967371ULL, 4294967377ULL,
    4294967387ULL, 4294967389ULL, 4294967459ULL, 4294967477ULL,
    4294967497ULL, 4294967513ULL, 4294967539ULL, 4294967543ULL,
    4294967549ULL, 4294967561ULL, 4294967563ULL, 4294967569ULL,
};

// The blocks of the one-shot hashes: 12 bytes for 32 bits, 24 for 64.
constexpr size_t kBlock32 = 12;
constexpr size_t kBlock64 = 24;

}  // namespace

uint32_t VANTRx_Hash32StringWithSeedReferenceImplementation(const char* s,
                                                            size_t len,
                                                            uint32_t seed) {
  const auto* p = reinterpret_cast<const unsigned char*>(s);
  uint32_t h = seed;
  size_t i = 0, j = 8;
  size_t k = 0;
  for (; k + 2 <= len; k += 2) {
    const uint32_t unit = p[k] + (static_cast<uint32_t>(p[k + 1]) << 8);
    h = (h * kPrimes32[i]) ^ (unit * kPrimes32[j]);
    i = (i + 1) & 15;
    j = (j + 1) & 15;
  }
  if (k < len) h = (h * kPrimes32[i]) ^ (p[k] * kPrimes32[j]);
  return h;
}

uint64_t VANTRx_Hash64StringWithSeedReferenceImplementation(const char* s,
                                                            size_t len,
                                                            uint64_t seed) {
  const auto* p = reinterpret_cast<const unsigned char*>(s);
  uint64_t h = seed;
  size_t i = 0, j = 8;
  size_t k = 0;
  for (; k + 4 <= len; k += 4) {
    const uint64_t unit = p[k] | (static_cast<uint64_t>(p[k + 1]) << 8) |
                          (static_cast<uint64_t>(p[k + 2]) << 16) |
                          (static_cast<uint64_t>(p[k + 3]) << 24);
    h = (h * kPrimes64[i]) ^ (unit * kPrimes64[j]);
    i = (i + 1) & 15;
    j = (j + 1) & 15;
  }
  if (k < len) {
    uint64_t unit = 0;
    for (size_t shift = 0; k < len; ++k, shift += 8) {
      unit |= static_cast<uint64_t>(p[k]) << shift;
    }
    h = (h * kPrimes64[i]) ^ (unit * kPrimes64[j]);
  }
  return h;
}

uint32_t VANTRx_Hash32StringWithSeed(const char* s, size_t len,
                                     uint32_t seed) {
  if (len == 0) return seed;
  uint32_t a, b = util_hash_internal::kMix32Init, c = seed;
  for (; len > kBlock32; s += kBlock32, len -= kBlock32) {
    a = VANTRx_Hash32StringWithSeedReferenceImplementation(s, kBlock32, c);
    Mix(a, b, c);
  }
  a = VANTRx_Hash32StringWithSeedReferenceImplementation(s, len, c);
  Mix(a, b, c);
  return c;
}

uint64_t VANTRx_Hash64StringWithSeed(const char* s, size_t len,
                                     uint64_t seed) {
  if (len == 0) return seed;
  uint64_t a, b = util_hash_internal::kMix64Init, c = seed;
  for (; len > kBlock64; s += kBlock64, len -= kBlock64) {
    a = VANTRx_Hash64StringWithSeedReferenceImplementation(s, kBlock64, c);
    Mix(a, b, c);
  }
  a = VANTRx_Hash64StringWithSeedReferenceImplementation(s, len, c);
  Mix(a, b, c);
  return c;
}

namespace {

// 0 and 1 are reserved for callers' own marks.
uint64_t AvoidReservedFingerprints(uint64_t fp) {
  return fp <= 1 ? fp ^ 0x130F9BEF94A0A928ULL : fp;
}

}  // namespace

uint64_t FingerprintReferenceImplementation(const char* s, size_t len) {
  const uint64_t hi = VANTRx_Hash32StringWithSeed(s, len, 0xABC);
  const uint64_t lo = VANTRx_Hash32StringWithSeed(s, len, 0xDEF);
  return AvoidReservedFingerprints((hi << 32) | lo);
}

uint64_t FingerprintInterleavedImplementation(const char* s, size_t len) {
  if (len == 0) return AvoidReservedFingerprints((0xABCULL << 32) | 0xDEF);
  // Both halves walk the blocks side by side, reading each block once.
  uint32_t a_hi, b_hi = util_hash_internal::kMix32Init, c_hi = 0xABC;
  uint32_t a_lo, b_lo = util_hash_internal::kMix32Init, c_lo = 0xDEF;
  for (;; s += kBlock32, len -= kBlock32) {
    const size_t n = len > kBlock32 ? kBlock32 : len;
    a_hi = VANTRx_Hash32StringWithSeedReferenceImplementation(s, n, c_hi);
    a_lo = VANTRx_Hash32StringWithSeedReferenceImplementation(s, n, c_lo);
    Mix(a_hi, b_hi, c_hi);
    Mix(a_lo, b_lo, c_lo);
    if (len <= kBlock32) break;
  }
  return AvoidReservedFingerprints((static_cast<uint64_t>(c_hi) << 32) | c_lo);
}
