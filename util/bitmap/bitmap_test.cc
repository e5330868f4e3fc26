#include "util/bitmap/bitmap.h"

#include <cstdint>
#include <string>

#include "gtest/gtest.h"

namespace util {
namespace bitmap {
namespace internal {
namespace {

using Bitmap = BasicBitmap<uint32_t>;

// A bitmap from a text of '0' and '1', bit 0 first.
Bitmap FromString(const std::string& bits) {
  Bitmap bitmap(bits.size());
  for (size_t i = 0; i < bits.size(); ++i) bitmap.Set(i, bits[i] == '1');
  return bitmap;
}

TEST(BasicBitmapTest, ConstructSetAndPrint) {
  Bitmap clear(5);
  EXPECT_EQ(clear.ToString(), "00000");
  Bitmap full(5, true);
  EXPECT_EQ(full.ToString(), "11111");
  EXPECT_EQ(full.words()[0], 0x1Fu);  // nothing beyond the size

  full.Set(1, false);
  EXPECT_FALSE(full.Get(1));
  EXPECT_TRUE(full.Get(2));
  EXPECT_EQ(full.ToString(), "10111");

  Bitmap empty;
  EXPECT_EQ(empty.size(), 0u);
  EXPECT_EQ(empty.ToString(), "");
}

TEST(BasicBitmapTest, SetRangeAcrossWords) {
  Bitmap bitmap(100);
  bitmap.SetRange(30, 70, true);
  for (size_t i = 0; i < 100; ++i) EXPECT_EQ(bitmap.Get(i), i >= 30 && i < 70) << i;
  bitmap.SetRange(32, 64, false);  // one whole word
  EXPECT_EQ(bitmap.words()[1], 0u);
  EXPECT_TRUE(bitmap.Get(31));
  EXPECT_TRUE(bitmap.Get(64));
  bitmap.SetRange(5, 5, true);  // empty range
  EXPECT_FALSE(bitmap.Get(5));
}

TEST(BasicBitmapTest, ResizeFillsNewBits) {
  Bitmap bitmap = FromString("101");
  bitmap.Resize(40, true);
  EXPECT_EQ(bitmap.ToString(), "101" + std::string(37, '1'));
  bitmap.Resize(2, true);  // shrinking drops bits
  EXPECT_EQ(bitmap.ToString(), "10");
  bitmap.Resize(35, false);
  EXPECT_EQ(bitmap.ToString(), "10" + std::string(33, '0'));
}

TEST(BasicBitmapTest, IntersectionClearsBitsClearOrAbsentInOther) {
  // Supported strides {1, 2, 4} and {1, 4}: bits 1 and 4 remain.
  Bitmap strides(5);
  strides.Set(1, true);
  strides.Set(2, true);
  strides.Set(4, true);
  Bitmap other(5);
  other.Set(1, true);
  other.Set(4, true);
  strides.Intersection(other);
  EXPECT_EQ(strides.ToString(), "01001");

  Bitmap wide(70, true);
  wide.Intersection(Bitmap(3, true));
  EXPECT_EQ(wide.ToString(), "111" + std::string(67, '0'));
}

TEST(BasicBitmapTest, FindNextBeforeLimit) {
  Bitmap bitmap(100);
  bitmap.SetRange(0, 40, true);
  bitmap.Set(70, true);

  size_t index = 0;
  ASSERT_TRUE(bitmap.FindNextUnsetBitBeforeLimit(&index, 100));
  EXPECT_EQ(index, 40u);
  index = 41;
  ASSERT_TRUE(bitmap.FindNextSetBitBeforeLimit(&index, 100));
  EXPECT_EQ(index, 70u);
  index = 41;
  EXPECT_FALSE(bitmap.FindNextSetBitBeforeLimit(&index, 70));  // limit excluded
  EXPECT_EQ(index, 41u);
  index = 71;
  EXPECT_FALSE(bitmap.FindNextSetBitBeforeLimit(&index, 100));
  index = 99;
  ASSERT_TRUE(bitmap.FindNextUnsetBitBeforeLimit(&index, 100));
  EXPECT_EQ(index, 99u);
  index = 100;
  EXPECT_FALSE(bitmap.FindNextUnsetBitBeforeLimit(&index, 100));

  // Clear storage bits past the size are never reported as unset bits.
  Bitmap full(33, true);
  index = 0;
  EXPECT_FALSE(full.FindNextUnsetBitBeforeLimit(&index, 33));
}

TEST(BasicBitmapTest, FindPrevious) {
  Bitmap bitmap(100);
  bitmap.Set(3, true);
  bitmap.Set(64, true);
  bitmap.SetRange(80, 100, true);

  size_t index = 79;
  ASSERT_TRUE(Bitmap::FindPreviousBitInVector(false, bitmap.words(), &index, 0));
  EXPECT_EQ(index, 64u);
  index = 63;
  ASSERT_TRUE(Bitmap::FindPreviousBitInVector(false, bitmap.words(), &index, 0));
  EXPECT_EQ(index, 3u);
  index = 63;
  EXPECT_FALSE(Bitmap::FindPreviousBitInVector(false, bitmap.words(), &index, 4));
  EXPECT_EQ(index, 63u);
  index = 64;
  ASSERT_TRUE(Bitmap::FindPreviousBitInVector(false, bitmap.words(), &index, 64));
  EXPECT_EQ(index, 64u);
  index = 2;
  EXPECT_FALSE(Bitmap::FindPreviousBitInVector(false, bitmap.words(), &index, 0));
  index = 2;
  EXPECT_FALSE(Bitmap::FindPreviousBitInVector(false, bitmap.words(), &index, 3));

  // With the complement flag: the highest clear bit.
  index = 99;
  ASSERT_TRUE(Bitmap::FindPreviousBitInVector(true, bitmap.words(), &index, 0));
  EXPECT_EQ(index, 79u);
  index = 64;
  ASSERT_TRUE(Bitmap::FindPreviousBitInVector(true, bitmap.words(), &index, 0));
  EXPECT_EQ(index, 63u);

  index = 90;
  ASSERT_TRUE(bitmap.FindPreviousSetBit(&index));
  EXPECT_EQ(index, 90u);
}

TEST(BasicBitmapTest, FirstFitOfAPageRun) {
  // The search an arena of pages makes for a run of three free pages.
  Bitmap pages = FromString("1101001000");
  size_t start = 0;
  for (;;) {
    ASSERT_TRUE(pages.FindNextUnsetBitBeforeLimit(&start, pages.size()));
    size_t last = start + 2;
    ASSERT_LT(last, pages.size());
    if (!Bitmap::FindPreviousBitInVector(false, pages.words(), &last, start)) {
      break;
    }
    start = last + 1;
  }
  EXPECT_EQ(start, 7u);
}

TEST(BasicBitmapDeathTest, LimitBeyondTheSizeIsFatal) {
  Bitmap bitmap(10);
  size_t index = 0;
  EXPECT_DEATH(bitmap.FindNextSetBitBeforeLimit(&index, 11),
               "Check failed: limit <= size_");
}

}  // namespace
}  // namespace internal
}  // namespace bitmap
}  // namespace util
