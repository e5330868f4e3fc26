#include "translating/native_app/dictionary/mergeddictbits.h"

#include <cstdint>
#include <cstring>
#include <vector>

#include "gtest/gtest.h"

namespace translating::native_app::mergeddict {
namespace {

TEST(DeltaCostTest, PackAndUnpack) {
  const struct {
    uint32_t byte, cost;
  } unpack[] = {{0, 1}, {127, 128}, {128, 128}, {129, 132}, {254, 632}, {255, 4088}};
  for (const auto& c : unpack) EXPECT_EQ(UnpackDeltaCost(c.byte), c.cost) << c.byte;

  const struct {
    int difference;
    uint32_t byte;
  } pack[] = {{-5, 0},    {1, 0},     {2, 1},     {128, 127},  {129, 128},
              {131, 128}, {132, 129}, {635, 254}, {636, 254}, {100000, 254}};
  for (const auto& c : pack) EXPECT_EQ(PackDeltaCost(c.difference), c.byte) << c.difference;

  // Packing never overstates a difference, and loses at most 3 in range.
  for (int d = 1; d <= 632; ++d) {
    const uint32_t back = UnpackDeltaCost(PackDeltaCost(d));
    EXPECT_LE(back, static_cast<uint32_t>(d));
    EXPECT_LE(static_cast<uint32_t>(d) - back, 3u);
  }
}

TEST(BitWidthsTest, PackAndUnpack) {
  const uint32_t word = PackBitWidths(1, 31, 7, 8, 0, 16);
  EXPECT_EQ(word, 1u | 31u << 5 | 7u << 10 | 8u << 15 | 16u << 25);
  uint32_t w[6];
  UnpackBitWidths(word, &w[0], &w[1], &w[2], &w[3], &w[4], &w[5]);
  EXPECT_EQ(std::vector<uint32_t>(w, w + 6),
            (std::vector<uint32_t>{1, 31, 7, 8, 0, 16}));
}

CostMap FloatMap(const float slopes[4], const float bases[4]) {
  CostMap map;
  std::memcpy(map.bytes, slopes, 16);
  std::memcpy(map.bytes + 16, bases, 16);
  return map;
}

CostMap IntMap(const uint16_t slopes[8], const uint16_t bases[8]) {
  CostMap map;
  std::memcpy(map.bytes, slopes, 16);
  std::memcpy(map.bytes + 16, bases, 16);
  return map;
}

TEST(CostMapTest, FloatLayoutUsesThreePieces) {
  const float slopes[4] = {1.0f, 2.0f, 4.0f, 0.0f};
  const float bases[4] = {0.0f, 100.0f, 1000.0f, 0.0f};
  const CostMap map = FloatMap(slopes, bases);
  EXPECT_FALSE(map.IsIntegerLayout());
  const struct {
    uint32_t code;
    float cost;
  } cases[] = {
      {0, 0.0f},         {511, 511.0f},          // piece 0
      {512, 1124.0f},    {3583, 7266.0f},        // piece 1
      {3584, 15336.0f},  {4095, 17380.0f},       // piece 2
      {4088, -999999.0f},
  };
  for (const auto& c : cases) EXPECT_FLOAT_EQ(CostFloat(map, c.code), c.cost) << c.code;

  EXPECT_EQ(Cost12(map, 300.5f), 300u);
  EXPECT_EQ(Cost12(map, -3.0f), 0u);
  EXPECT_EQ(Cost16(map, 1234), 1234u);
}

TEST(CostMapTest, IntegerLayoutAndItsMark) {
  uint16_t slopes[8] = {4, 8, 12, 16, 20, 24, 28, 32};
  const uint16_t bases[8] = {0, 10, 20, 30, 40, 50, 60, 70};
  CostMap map = IntMap(slopes, bases);
  EXPECT_TRUE(map.IsIntegerLayout());
  // Band 1: base 10 + (1 * 8) >> 2.
  EXPECT_FLOAT_EQ(CostFloat(map, 513), 12.0f);
  // Band 7: 70 + (511 * 32) >> 2.
  EXPECT_FLOAT_EQ(CostFloat(map, 4095), 70.0f + 4088.0f);
  EXPECT_FLOAT_EQ(CostFloat(map, 4088), -999999.0f);

  // Without its mark the same bytes read as the float layout.
  slopes[7] = 0;
  map = IntMap(slopes, bases);
  EXPECT_FALSE(map.IsIntegerLayout());
  float slope0, base0;
  std::memcpy(&slope0, map.bytes, 4);
  std::memcpy(&base0, map.bytes + 16, 4);
  EXPECT_FLOAT_EQ(CostFloat(map, 3), slope0 * 3 + base0);
}

TEST(AnchorTest, PointIntoTheSegment) {
  std::vector<uint64_t> storage(kEncodingSegmentSize / 8, 0);
  auto* encoding = reinterpret_cast<EncodingSegment*>(storage.data());
  encoding->charactersize = 2;
  encoding->fromunicount = 17;
  EncodingSegmentAnchor anchor;
  EncodingSegmentToAnchor(encoding, &anchor);
  const auto* base = reinterpret_cast<const uint8_t*>(encoding);
  EXPECT_EQ(anchor.upper, base + 32);
  EXPECT_EQ(anchor.lower, base + 288);
  EXPECT_EQ(anchor.unaccented, base + 544);
  EXPECT_EQ(reinterpret_cast<const uint8_t*>(anchor.hash), base + 800);
  EXPECT_EQ(anchor.fromhash, base + 1056);
  EXPECT_EQ(reinterpret_cast<const uint8_t*>(anchor.touni), base + 1088);
  EXPECT_EQ(reinterpret_cast<const uint8_t*>(anchor.fromuni_keys), base + 1600);
  EXPECT_EQ(anchor.fromuni_codes, base + 2112);
  EXPECT_EQ(anchor.unused[0], nullptr);
  EXPECT_EQ(anchor.charactersize, 2u);
  EXPECT_EQ(anchor.fromunicount, 17);

  auto* words = reinterpret_cast<WordSegment*>(storage.data());
  words->sidetable_offset = 48;
  words->data_offset = 100;
  words->bit_widths = 0x1234;
  words->aux_word = 7;
  WordSegmentAnchor word_anchor;
  WordSegmentToAnchor(words, &word_anchor);
  EXPECT_EQ(reinterpret_cast<const uint8_t*>(word_anchor.sidetable), base + 48);
  EXPECT_EQ(word_anchor.data, base + 100);
  EXPECT_EQ(word_anchor.bit_widths, 0x1234u);
  EXPECT_EQ(word_anchor.aux_word, 7u);
}

TEST(OcrWordTest, SetsBitsFiveAndSix) {
  EXPECT_EQ(OcrWordToUTF8(std::string("\x01\x02\x1a", 3)), "abz");
  EXPECT_EQ(OcrWordToUTF8(""), "");
}

}  // namespace
}  // namespace translating::native_app::mergeddict
