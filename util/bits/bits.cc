#include "util/bits/bits.h"

#include "absl/numeric/bits.h"

namespace {

// The largest k with 2^k <= n; -1 for 0.
int Log2Floor(uint32_t n) { return 31 - absl::countl_zero(n); }
int Log2Floor64(uint64_t n) { return 63 - absl::countl_zero(n); }
int Log2Floor128(absl::uint128 n) {
  const uint64_t high = absl::Uint128High64(n);
  return high != 0 ? 64 + Log2Floor64(high)
                   : Log2Floor64(absl::Uint128Low64(n));
}

}  // namespace

int Bits::Count(const void* m, int n) {
  const auto* p = static_cast<const uint8_t*>(m);
  int count = 0;
  for (int i = 0; i < n; ++i) count += absl::popcount(p[i]);
  return count;
}

int Bits::Difference(const void* m1, const void* m2, int n) {
  const auto* p1 = static_cast<const uint8_t*>(m1);
  const auto* p2 = static_cast<const uint8_t*>(m2);
  int count = 0;
  for (int i = 0; i < n; ++i) {
    count += absl::popcount(static_cast<uint8_t>(p1[i] ^ p2[i]));
  }
  return count;
}

int Bits::CappedDifference(const void* m1, const void* m2, int n, int cap) {
  const auto* p1 = static_cast<const uint8_t*>(m1);
  const auto* p2 = static_cast<const uint8_t*>(m2);
  int count = 0;
  for (int i = 0; i < n && count <= cap; ++i) {
    count += absl::popcount(static_cast<uint8_t>(p1[i] ^ p2[i]));
  }
  return count;
}

int Bits::Log2Ceiling(uint32_t n) {
  const int floor = Log2Floor(n);
  return (n & (n - 1)) == 0 ? floor : floor + 1;
}

int Bits::Log2Ceiling64(uint64_t n) {
  const int floor = Log2Floor64(n);
  return (n & (n - 1)) == 0 ? floor : floor + 1;
}

int Bits::Log2Ceiling128(absl::uint128 n) {
  const int floor = Log2Floor128(n);
  // n - 1 borrows from the high half when the low half is 0.
  return (n & (n - 1)) == 0 ? floor : floor + 1;
}
