#include "strings/serialize.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>

#include "absl/strings/escaping.h"
#include "gtest/gtest.h"

namespace {

std::string Hex(const std::string& s) { return absl::BytesToHexString(s); }

TEST(SerializeTest, FixedBytes) {
  EXPECT_EQ(Hex(Int32ToOrderedString(0)), "80000000");
  EXPECT_EQ(Hex(Int32ToOrderedString(-1)), "7fffffff");
  EXPECT_EQ(Hex(Int32ToOrderedString(1)), "80000001");
  EXPECT_EQ(Hex(Int32ToOrderedString(std::numeric_limits<int32_t>::min())),
            "00000000");
  EXPECT_EQ(Hex(Int32ToOrderedString(std::numeric_limits<int32_t>::max())),
            "ffffffff");
  EXPECT_EQ(Hex(Int32ToReverseOrderedString(0)), "7fffffff");
  EXPECT_EQ(Hex(Int32ToReverseOrderedString(1)), "7ffffffe");
  EXPECT_LT(Int32ToReverseOrderedString(1), Int32ToReverseOrderedString(0));
  EXPECT_EQ(Hex(Int64ToOrderedString(-1)), "7fffffffffffffff");
  EXPECT_EQ(Hex(DoubleToKey(1.0)), "bff0000000000000");
  EXPECT_EQ(Hex(DoubleToKey(-1.0)), "4010000000000000");
  EXPECT_EQ(Hex(DoubleToKey(-2.0)), "4000000000000000");
  EXPECT_EQ(Hex(DoubleToKey(0.0)), "8000000000000000");
  EXPECT_EQ(Hex(DoubleToKey(-0.0)), "8000000000000000");
  EXPECT_FALSE(std::signbit(KeyToDouble(DoubleToKey(-0.0))));
  EXPECT_EQ(Hex(FloatToKey(1.0f)), "bf800000");

  std::string out = "previous contents";
  OrderedStringFromInt64(5, &out);
  EXPECT_EQ(out.size(), 8u);
}

TEST(SerializeTest, RandomPairsSortAndRoundTrip) {
  std::mt19937_64 rng(7);
  for (int i = 0; i < 2000; ++i) {
    int64_t a = static_cast<int64_t>(rng()), b = static_cast<int64_t>(rng());
    if (i % 3 == 0) b = a + 1 - 2 * (i % 2);  // neighbours too
    if (a > b) std::swap(a, b);
    if (a == b) continue;
    const int32_t a32 = static_cast<int32_t>(a >> 32),
                  b32 = static_cast<int32_t>(b >> 32);
    if (a32 < b32) {
      EXPECT_LT(Int32ToOrderedString(a32), Int32ToOrderedString(b32));
      EXPECT_GT(Int32ToReverseOrderedString(a32),
                Int32ToReverseOrderedString(b32));
    }
    EXPECT_LT(Int64ToOrderedString(a), Int64ToOrderedString(b));
    EXPECT_GT(Int64ToReverseOrderedString(a), Int64ToReverseOrderedString(b));
    EXPECT_EQ(OrderedStringToInt32(Int32ToOrderedString(a32)), a32);
    EXPECT_EQ(ReverseOrderedStringToInt32(Int32ToReverseOrderedString(a32)),
              a32);
    EXPECT_EQ(OrderedStringToInt64(Int64ToOrderedString(a)), a);
    EXPECT_EQ(ReverseOrderedStringToInt64(Int64ToReverseOrderedString(b)), b);

    // Doubles and floats from random bit patterns and magnitudes.
    double x, y;
    const uint64_t bx = rng(), by = rng();
    std::memcpy(&x, &bx, 8);
    std::memcpy(&y, &by, 8);
    if (std::isnan(x) || std::isnan(y) || x == y) continue;
    if (x > y) std::swap(x, y);
    EXPECT_LT(DoubleToKey(x), DoubleToKey(y)) << x << " " << y;
    EXPECT_EQ(KeyToDouble(DoubleToKey(x)), x);
    const float fx = static_cast<float>(x * 1e-300),
                fy = static_cast<float>(y * 1e-300);
    if (fx < fy) {
      EXPECT_LT(FloatToKey(fx), FloatToKey(fy));
    }
    EXPECT_EQ(KeyToFloat(FloatToKey(fx)), fx);
  }
  EXPECT_LT(DoubleToKey(-std::numeric_limits<double>::infinity()),
            DoubleToKey(-1e308));
  EXPECT_LT(DoubleToKey(std::numeric_limits<double>::infinity()),
            DoubleToKey(std::numeric_limits<double>::quiet_NaN()));
}

TEST(SerializeDeathTest, KeyLengthsAreChecked) {
  EXPECT_DEATH(KeyToDouble("abc"), "key.size\\(\\) >= sizeof\\(ui64\\)");
  EXPECT_DEATH(KeyToFloat("abc"), "key.size\\(\\) >= sizeof\\(ui32\\)");
  EXPECT_DEATH(OrderedStringToInt32("abcde"),
               "key.size\\(\\) == sizeof\\(ui32\\)");
  EXPECT_DEATH(ReverseOrderedStringToInt64("abc"),
               "key.size\\(\\) == sizeof\\(ui64\\)");
  // Longer keys read only their first bytes.
  EXPECT_EQ(KeyToDouble(DoubleToKey(2.5) + "tail"), 2.5);
}

}  // namespace
