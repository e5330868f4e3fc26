#include "util/bits/bits.h"

#include <cstdint>

#include "gtest/gtest.h"

namespace {

TEST(BitsTest, CountAndDifference) {
  const uint8_t a[] = {0xFF, 0x00, 0x81, 0x10};
  const uint8_t b[] = {0x0F, 0x00, 0x01, 0x11};
  EXPECT_EQ(Bits::Count(a, 4), 11);
  EXPECT_EQ(Bits::Count(a, 0), 0);
  EXPECT_EQ(Bits::Difference(a, b, 4), 6);
  EXPECT_EQ(Bits::Difference(a, a, 4), 0);
  EXPECT_EQ(Bits::CappedDifference(a, b, 4, 6), 6);
  EXPECT_EQ(Bits::CappedDifference(a, b, 4, 100), 6);
}

TEST(BitsTest, CappedDifferenceStopsOnceTheCapIsPassed) {
  // The first two bytes alone differ in 11 bits, past the cap, so the last
  // two (16 more) are not counted.
  const uint8_t a[] = {0x07, 0xFF, 0xFF, 0xFF};
  const uint8_t b[] = {0x00, 0x00, 0x00, 0x00};
  EXPECT_EQ(Bits::Difference(a, b, 4), 27);
  EXPECT_EQ(Bits::CappedDifference(a, b, 4, 3), 11);
  EXPECT_EQ(Bits::CappedDifference(a, b, 4, 11), 19);
  EXPECT_EQ(Bits::CappedDifference(a, b, 4, 27), 27);

  const uint8_t c[] = {0x03, 0x01, 0x0F, 0x00};
  // 2, then 3 (not above the cap), then 7: stops after three bytes.
  EXPECT_EQ(Bits::CappedDifference(c, b, 4, 3), 7);
}

TEST(BitsTest, Log2Ceiling) {
  const struct {
    uint32_t n;
    int expected;
  } cases[] = {{0, -1}, {1, 0},  {2, 1},           {3, 2},
               {4, 2},  {5, 3},  {0x80000000u, 31}, {0x80000001u, 32},
               {0xFFFFFFFFu, 32}};
  for (const auto& c : cases) {
    EXPECT_EQ(Bits::Log2Ceiling(c.n), c.expected) << c.n;
    EXPECT_EQ(Bits::Log2Ceiling64(c.n), c.expected) << c.n;
    EXPECT_EQ(Bits::Log2Ceiling128(c.n), c.expected) << c.n;
  }
  EXPECT_EQ(Bits::Log2Ceiling64(uint64_t{1} << 63), 63);
  EXPECT_EQ(Bits::Log2Ceiling64((uint64_t{1} << 63) + 1), 64);
  EXPECT_EQ(Bits::Log2Ceiling64(~uint64_t{0}), 64);

  const absl::uint128 two_64 = absl::MakeUint128(1, 0);
  EXPECT_EQ(Bits::Log2Ceiling128(two_64), 64);
  EXPECT_EQ(Bits::Log2Ceiling128(two_64 + 1), 65);
  EXPECT_EQ(Bits::Log2Ceiling128(two_64 - 1), 64);
  EXPECT_EQ(Bits::Log2Ceiling128(absl::MakeUint128(1, 1)), 65);
  EXPECT_EQ(Bits::Log2Ceiling128(absl::Uint128Max()), 128);
  EXPECT_EQ(Bits::Log2Ceiling128(0), -1);
}

}  // namespace
