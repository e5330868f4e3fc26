#include "translating/native_app/dictionary/bitstring.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "gmock/gmock.h"
#include "gtest/gtest.h"

namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

TEST(GetFieldTest, ReadsFieldsAtTheEdges) {
  // 70 bits: word 1 = 0x89ABCDEF, word 2 = 0x76543210, word 3 = 0x3F.
  const uint32_t block[] = {70, 0x89ABCDEF, 0x76543210, 0x3F};
  struct Case {
    uint32_t position, width, expected;
  } cases[] = {
      {0, 32, 0x89ABCDEF},                                  // whole word, no mask
      {33, 32, (0x76543210u >> 1) | (0x3Fu << 31)},         // straddles two words
      {64, 6, 0x3F},                                        // ends at the bit count
      {65, 6, 0},                                           // one bit further
      {70, 0, 0},                                           // width 0
      {4, 0, 0},
      {28, 8, 0x08},                                        // two words
      {4, 4, 0xE},
      {0, 33, 0},                                           // wider than a word
  };
  for (const Case& c : cases) {
    EXPECT_EQ(GetField(block, c.position, c.width), c.expected)
        << c.position << "+" << c.width;
    uint32_t position = c.position;
    EXPECT_EQ(GetFieldIncr(block, &position, c.width), c.expected);
    EXPECT_EQ(position, c.position + c.width) << "advances even when unread";
  }
}

TEST(BitStringTest, AppendGrowsWordByWord) {
  BitString empty;
  empty.append(0xFFFF, 0);
  EXPECT_THAT(empty.words(), ElementsAre(0u));

  BitString whole;
  whole.append(0xDEADBEEF, 32);
  EXPECT_THAT(whole.words(), ElementsAre(32u, 0xDEADBEEFu));

  BitString thirty;
  thirty.append(0x3FFFFFFF, 30);
  EXPECT_EQ(thirty.words().size(), 2u);
  thirty.append(0x15, 5);  // 10101: two bits here, three in a new word
  EXPECT_THAT(thirty.words(), ElementsAre(35u, 0x7FFFFFFFu, 0x5u));
  EXPECT_EQ(thirty.GetField(30, 5), 0x15u);
}

TEST(BitStringTest, AppendsAnotherStringFromAStartBit) {
  BitString source;
  for (uint32_t i = 0; i < 9; ++i) source.append(i * 0x01234567u & 0x7FFFFFF, 27);
  BitString copy;
  copy.append(1, 1);
  copy.append(source, 5);
  ASSERT_EQ(copy.bit_count(), 1 + source.bit_count() - 5);
  for (uint32_t p = 0; p + 5 < source.bit_count(); ++p) {
    ASSERT_EQ(copy.GetField(1 + p, 1), source.GetField(5 + p, 1)) << p;
  }

  const std::vector<uint32_t> before = copy.words();
  copy.append(source, source.bit_count());
  copy.append(source, source.bit_count() + 1);
  EXPECT_THAT(copy.words(), ElementsAreArray(before));

  // Appending a string to itself doubles it.
  BitString twice;
  twice.append(0x5, 3);
  twice.append(twice);
  EXPECT_THAT(twice.words(), ElementsAre(6u, 0x2Du));
}

TEST(BitStringTest, SetFieldOverwritesInPlace) {
  BitString bits;
  bits.append(0xFFFFFFFF, 32);
  bits.append(0xFFFFFFFF, 32);
  // Ends exactly at the word boundary: bits below stay, the field is
  // replaced up to bit 31.
  bits.SetField(0x2, 24, 8);
  EXPECT_EQ(bits.words()[1], 0x02FFFFFFu);
  EXPECT_EQ(bits.words()[2], 0xFFFFFFFFu);
  // Spans two words.
  bits.SetField(0, 28, 8);
  EXPECT_EQ(bits.words()[1], 0x02FFFFFFu);
  EXPECT_EQ(bits.words()[2], 0xFFFFFFF0u);
  // Width 0 and fields past the end change nothing.
  bits.SetField(0, 0, 0);
  bits.SetField(0, 60, 5);
  EXPECT_THAT(bits.words(), ElementsAre(64u, 0x02FFFFFFu, 0xFFFFFFF0u));
  bits.SetField(0xABCD1234, 32, 32);
  EXPECT_EQ(bits.GetField(32, 32), 0xABCD1234u);
}

TEST(BitStringTest, DumpPrintsCountAndWords) {
  BitString bits;
  bits.append(0xAB, 8);
  bits.append(0x1, 32);
  char buffer[128] = {};
  FILE* out = fmemopen(buffer, sizeof(buffer), "w");
  ASSERT_NE(out, nullptr);
  bits.DumpBitString(out);
  std::fclose(out);
  EXPECT_EQ(std::string(buffer), "[40] 000001AB 00000000 \n");
}

}  // namespace
