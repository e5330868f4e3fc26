#include "i18n/input/engine/hmm/internal/storage/quantizer.h"

#include <cmath>
#include <limits>

#include "gtest/gtest.h"

namespace i18n_input {
namespace engine {
namespace hmm {
namespace {

TEST(QuantizerTest, DefaultTable) {
  const Quantizer quantizer;
  EXPECT_EQ(quantizer.last_index(), 255);
  ASSERT_EQ(quantizer.table().size(), 256u);
  EXPECT_EQ(quantizer.table()[0], 0.0f);
  EXPECT_EQ(quantizer.table()[1], 0.078431375f);
  EXPECT_EQ(quantizer.table()[255], 20.0f);
  EXPECT_EQ(quantizer.Decode(51), 4.0f);
  EXPECT_EQ(quantizer.Decode(255), 20.0f);
  EXPECT_EQ(quantizer.Decode(256), 0.0f);
  EXPECT_EQ(quantizer.Decode(std::numeric_limits<unsigned>::max()), 0.0f);
}

TEST(QuantizerTest, EncodeTakesTheNearestCode) {
  const Quantizer quantizer;
  const float half_step = 0.039215688f;
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  const struct {
    float value;
    int code;
  } kCases[] = {
      {0.0f, 0},
      {-3.0f, 0},
      {-inf, 0},
      {half_step, 0},  // half-way: the lower code
      {std::nextafter(half_step, 1.0f), 1},
      {4.0f, 51},
      {19.99f, 255},
      {20.0f, 255},
      {1000.0f, 255},
      {inf, 255},
      {nan, 255},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(quantizer.Encode(c.value), c.code) << c.value;
  }
  // Every table value encodes to its own code.
  for (unsigned code = 0; code <= 255; ++code) {
    EXPECT_EQ(quantizer.Encode(quantizer.Decode(code)), static_cast<int>(code));
  }
}

TEST(QuantizerTest, MultiplierExtendsTheTableButNotTheCodes) {
  const Quantizer quantizer(2);
  EXPECT_EQ(quantizer.last_index(), 510);
  EXPECT_EQ(quantizer.table().size(), 511u);
  EXPECT_EQ(quantizer.Decode(255), 20.0f);
  EXPECT_EQ(quantizer.Decode(510), 40.0f);
  EXPECT_EQ(quantizer.Decode(511), 0.0f);
  EXPECT_EQ(quantizer.Encode(35.0f), 255);
  // The sum of two codes decodes to the sum of their values.
  EXPECT_EQ(quantizer.Decode(255 + 51), 24.0f);
}

TEST(QuantizerTest, OtherWidthsAndMaxima) {
  const Quantizer four_bits(3.0f, 4);
  EXPECT_EQ(four_bits.last_index(), 15);
  EXPECT_EQ(four_bits.Decode(15), 3.0f);
  EXPECT_EQ(four_bits.Decode(5), 1.0f);
  EXPECT_EQ(four_bits.Encode(1.1f), 5);
  EXPECT_EQ(four_bits.Encode(100.0f), 15);

  const Quantizer wide(3, 1.0f, 10);
  EXPECT_EQ(wide.last_index(), 3 * 1023);
  EXPECT_EQ(wide.Decode(1023), 1.0f);
  EXPECT_EQ(wide.Decode(3 * 1023), 3.0f);
  EXPECT_EQ(wide.Encode(2.0f), 1023);
}

TEST(QuantizerDeathTest, UnusableShapesStop) {
  EXPECT_DEATH(Quantizer(20.0f, 0), "quantizer width of 0 bits");
  EXPECT_DEATH(Quantizer(20.0f, 31), "quantizer width of 31 bits");
  EXPECT_DEATH(Quantizer(0), "quantizer multiplier");
  EXPECT_DEATH(Quantizer(-1, 20.0f, 8), "quantizer multiplier");
}

}  // namespace
}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input
