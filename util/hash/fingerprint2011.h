// Fingerprint2011: the 64-bit fingerprint of byte strings and cords that
// stored Bloom filters and model files rely on. Never 0 or 1.
#ifndef UTIL_HASH_FINGERPRINT2011_H_
#define UTIL_HASH_FINGERPRINT2011_H_

#include <cstddef>
#include <cstdint>

#include "absl/strings/cord.h"

uint64_t Fingerprint2011(const char* s, size_t len);
// Equals the fingerprint of the flattened bytes; long cords are not
// flattened.
uint64_t Fingerprint2011(const absl::Cord& cord);

// Combines two fingerprints; not symmetric in its arguments.
inline uint64_t FingerprintCat2011(uint64_t fp1, uint64_t fp2) {
  const uint64_t x = fp1 * 0xC6A4A7935BD1E995ULL + fp2 * 0x0228876A7198B743ULL;
  return x + (~x >> 47);
}

#endif  // UTIL_HASH_FINGERPRINT2011_H_
