#include "util/compression/brioko/internal/entropy.h"

#include <cstdint>
#include <cstring>
#include <string>

#include "gtest/gtest.h"

namespace util {
namespace compression {
namespace brioko {
namespace {

TEST(EntropyTablesTest, TypesFollowLengthAndDistanceClasses) {
  EXPECT_EQ(testing::ExposeOrder(0), 0);
  EXPECT_EQ(testing::ExposeOrder(31), 15);
  EXPECT_EQ(testing::ExposeOrder(16), 1);
  // Row 0 (lengths 4..7): distance classes 0-9, 10-12, 13-15.
  EXPECT_EQ(testing::ExposeKBitsType(9), 2);
  EXPECT_EQ(testing::ExposeKBitsType(10), 3);
  EXPECT_EQ(testing::ExposeKBitsType(13), 4);
  EXPECT_EQ(testing::ExposeKOffsetBits(12), 13);
  EXPECT_EQ(testing::ExposeKLengthBits(15), 18);
  // Row 1 (lengths 8..15).
  EXPECT_EQ(testing::ExposeKBitsType(16 + 10), 6);
  EXPECT_EQ(testing::ExposeKLengthBits(16 + 9), 13);
  // Rows 2 to 4: type 7 with 6 length and 16 distance bits.
  for (int i = 32; i < 80; ++i) {
    EXPECT_EQ(testing::ExposeKBitsType(i), 7);
    EXPECT_EQ(testing::ExposeKLengthBits(i), 22);
    EXPECT_EQ(testing::ExposeKOffsetBits(i), 16);
  }
  // The encoder's widths agree with the decoder's per type.
  for (int row = 0; row < 5; ++row) {
    for (int column = 0; column < 16; ++column) {
      const int type = kBitsType[row][column];
      EXPECT_EQ(kOffsetBits[row][column], kTypeDistanceBits[type]);
      EXPECT_EQ(kLengthBits[row][column],
                kTypeDistanceBits[type] + kTypeLengthBits[type]);
      EXPECT_EQ(kLengthPlus[row], kTypeLengthBase[type]);
    }
  }
}

TEST(EntropyCodeBuilderTest, ClassesAndTiesDecideTheCodes) {
  uint8_t value_class[256];
  memset(value_class, 0, sizeof(value_class));
  // 20 values of class 9, 40 of class 5: 20 + 12 six-bit codes, the rest of
  // class 5 and 36 of class 0 eight-bit codes.
  for (int v = 100; v < 120; ++v) value_class[v] = 9;
  for (int v = 200; v < 240; ++v) value_class[v] = 5;
  int counts[32] = {0};
  for (int v = 0; v < 256; ++v) ++counts[value_class[v]];
  EntropyCodeBuilder builder;
  builder.FindLimits(counts);
  uint16_t codes[256];
  uint8_t lengths[256];
  builder.ProduceSymbolOrder(value_class, codes, lengths);

  int by_length[11] = {0};
  for (int v = 0; v < 256; ++v) ++by_length[lengths[v]];
  EXPECT_EQ(by_length[6], 32);
  EXPECT_EQ(by_length[8], 64);
  EXPECT_EQ(by_length[10], 160);
  for (int v = 100; v < 120; ++v) EXPECT_EQ(lengths[v], 6) << v;
  for (int v = 200; v < 212; ++v) EXPECT_EQ(lengths[v], 6) << v;
  for (int v = 212; v < 240; ++v) EXPECT_EQ(lengths[v], 8) << v;
  for (int v = 0; v < 36; ++v) EXPECT_EQ(lengths[v], 8) << v;
  EXPECT_EQ(lengths[36], 10);
  // Codes count up in value order within each length.
  EXPECT_EQ(codes[100], 0);
  EXPECT_EQ(codes[200], 20);
  EXPECT_EQ(codes[0], 0x80);
  EXPECT_EQ(codes[212], 0x80 + 36);
  EXPECT_EQ(codes[36], 0x300 + 36);

  // The table names the same lists.
  char table[48];
  const size_t size = Entropy::BuildEntropyCodeBitmask(lengths, table);
  uint32_t mask = 0;
  for (int i = 0; i < 4; ++i) mask = (mask << 8) | static_cast<uint8_t>(table[i]);
  LiteralLists lists;
  ASSERT_TRUE(DecompressMask(mask, reinterpret_cast<uint8_t*>(table) + 4,
                             &lists));
  EXPECT_EQ(size, 4 + __builtin_popcount(mask) + 12);
  for (int i = 0; i < 32; ++i) EXPECT_EQ(codes[lists.six[i]], i);
  for (int i = 0; i < 64; ++i) EXPECT_EQ(codes[lists.eight[i]], 0x80 + i);
}

}  // namespace
}  // namespace brioko
}  // namespace compression
}  // namespace util
