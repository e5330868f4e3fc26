// The base library's own seeded hashes and the 64-bit string fingerprint.
// Their values are stored in data files, so they are the same on every host:
// bytes are unsigned, units are assembled little-endian and all arithmetic
// wraps.
#ifndef UTIL_HASH_HASH_H_
#define UTIL_HASH_HASH_H_

#include <cstddef>
#include <cstdint>

// The inner unit hash over 16-bit units; the empty input gives `seed`.
uint32_t VANTRx_Hash32StringWithSeedReferenceImplementation(const char* s,
                                                            size_t len,
                                                            uint32_t seed);
uint32_t VANTRx_Hash32StringWithSeed(const char* s, size_t len, uint32_t seed);

// The inner unit hash over 32-bit units; the empty input gives `seed`.
uint64_t VANTRx_Hash64StringWithSeedReferenceImplementation(const char* s,
                                                            size_t len,
                                                            uint64_t seed);
uint64_t VANTRx_Hash64StringWithSeed(const char* s, size_t len, uint64_t seed);

// The 64-bit fingerprint: two 32-bit hashes side by side, never 0 or 1. The
// two implementations give identical values; callers use the interleaved
// one.
uint64_t FingerprintInterleavedImplementation(const char* s, size_t len);
uint64_t FingerprintReferenceImplementation(const char* s, size_t len);

#endif  // UTIL_HASH_HASH_H_
