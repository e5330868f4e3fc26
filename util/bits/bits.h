// Counting and comparing bits.
#ifndef UTIL_BITS_BITS_H_
#define UTIL_BITS_BITS_H_

#include <cstdint>

#include "absl/numeric/int128.h"

class Bits {
 public:
  Bits() = delete;

  // Set bits in the n bytes at m.
  static int Count(const void* m, int n);
  // Set bits of the bytewise exclusive-or of two n-byte areas (the Hamming
  // distance).
  static int Difference(const void* m1, const void* m2, int n);
  // As Difference, but stops once the running sum exceeds `cap` and returns
  // that partial sum: any result above `cap` only says the distance does.
  static int CappedDifference(const void* m1, const void* m2, int n, int cap);

  // The smallest k with 2^k >= n: 0 for 1, 1 for 2, 2 for 3 and 4; -1 for 0.
  static int Log2Ceiling(uint32_t n);
  static int Log2Ceiling64(uint64_t n);
  static int Log2Ceiling128(absl::uint128 n);
};

#endif  // UTIL_BITS_BITS_H_
