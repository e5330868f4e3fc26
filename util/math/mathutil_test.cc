#include "util/math/mathutil.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "gmock/gmock.h"
#include "gtest/gtest.h"

namespace {

using ::testing::DoubleNear;
using ::testing::UnorderedElementsAre;

TEST(MathUtilTest, CubicRoots) {
  double r1, r2, r3;
  ASSERT_TRUE(MathUtil::RealRootsForCubic(0, 0, 0, &r1, &r2, &r3));
  EXPECT_EQ(r1, 0);
  EXPECT_EQ(r2, 0);
  EXPECT_EQ(r3, 0);

  // (x - 1)(x - 2)(x - 3)
  ASSERT_TRUE(MathUtil::RealRootsForCubic(-6, 11, -6, &r1, &r2, &r3));
  EXPECT_THAT((std::vector<double>{r1, r2, r3}),
              UnorderedElementsAre(DoubleNear(1, 1e-12), DoubleNear(2, 1e-12),
                                   DoubleNear(3, 1e-12)));

  // x^3 - 8 has the single real root 2.
  r2 = r3 = -99;
  EXPECT_FALSE(MathUtil::RealRootsForCubic(0, 0, -8, &r1, &r2, &r3));
  EXPECT_NEAR(r1, 2, 1e-12);
  EXPECT_EQ(r2, -99);
}

TEST(MathUtilTest, QuarticRoots) {
  double roots[4];
  // (x - 1)(x - 2)(x - 3)(x - 4)
  ASSERT_EQ(MathUtil::RealRootsForQuartic(-10, 35, -50, 24, roots), 4);
  EXPECT_THAT((std::vector<double>(roots, roots + 4)),
              UnorderedElementsAre(DoubleNear(1, 1e-9), DoubleNear(2, 1e-9),
                                   DoubleNear(3, 1e-9), DoubleNear(4, 1e-9)));
  EXPECT_EQ(MathUtil::RealRootsForQuartic(0, 0, 0, 1, roots), 0);  // x^4 + 1
  // (x^2 - 2)(x^2 + 1): the real roots are +-sqrt(2).
  ASSERT_EQ(MathUtil::RealRootsForQuartic(0, -1, 0, -2, roots), 2);
  EXPECT_THAT((std::vector<double>(roots, roots + 2)),
              UnorderedElementsAre(DoubleNear(std::sqrt(2), 1e-9),
                                   DoubleNear(-std::sqrt(2), 1e-9)));
}

TEST(MathUtilTest, ExtendedGCD) {
  const struct {
    uint32_t x, y, gcd;
  } cases[] = {{240, 46, 2}, {46, 240, 2}, {17, 5, 1}, {12, 0, 12},
               {0, 7, 7},    {1u << 30, 3u << 20, 1u << 20}};
  for (const auto& c : cases) {
    int32_t s, t;
    EXPECT_EQ(MathUtil::ExtendedGCD(c.x, c.y, &s, &t), c.gcd);
    EXPECT_EQ(int64_t{s} * c.x + int64_t{t} * c.y, int64_t{c.gcd})
        << c.x << " " << c.y;
  }
  int32_t s, t;
  MathUtil::ExtendedGCD(12, 0, &s, &t);
  EXPECT_EQ(s, 1);
  EXPECT_EQ(t, 0);
}

TEST(MathUtilTest, HarmonicStirlingAndLogCombinations) {
  double error = 0;
  const double h1000 = MathUtil::Harmonic(1000, &error);
  EXPECT_NEAR(h1000, 7.485470860550345, 1e-9);
  EXPECT_DOUBLE_EQ(error, 1 / (256 * 1e12));

  EXPECT_NEAR(MathUtil::Stirling(20), std::lgamma(21.0), 1e-9);
  EXPECT_NEAR(MathUtil::LogCombinations(5, 2), std::log(10.0), 1e-12);
  EXPECT_NEAR(MathUtil::LogCombinations(5, 3), std::log(10.0), 1e-12);
  EXPECT_EQ(MathUtil::LogCombinations(7, 0), 0);
  // Above 15 the Stirling form is used.
  EXPECT_NEAR(MathUtil::LogCombinations(40, 20), std::log(137846528820.0),
              1e-6);
  EXPECT_DOUBLE_EQ(MathUtil::LogCombinations(40, 20),
                   MathUtil::Stirling(40) - 2 * MathUtil::Stirling(20));
}

TEST(MathUtilDeathTest, BadArgumentsAreFatal) {
  double error;
  EXPECT_DEATH(MathUtil::Harmonic(0, &error), "mathutil.cc.*Check failed: n > 0");
  EXPECT_DEATH(MathUtil::LogCombinations(2, 3), "Check failed: n >= k");
  EXPECT_DEATH(MathUtil::LogCombinations(-3, -4), "Check failed: n >= 0");
  EXPECT_DEATH(MathUtil::LogCombinations(3, -1), "Check failed: k >= 0");
}

TEST(MathUtilTest, DecomposeFloat) {
  const struct {
    float value;
    int32_t mantissa;
    int exponent;
  } cases[] = {
      {1.0f, 8388608, -23},
      {-1.5f, -12582912, -23},
      {0.0f, 0, -149},
      {std::numeric_limits<float>::denorm_min(), 1, -149},
      {std::numeric_limits<float>::infinity(), 2147483647, 2147483647},
      {-std::numeric_limits<float>::infinity(), -2147483647, 2147483647},
      {std::numeric_limits<float>::quiet_NaN(), 0, 2147483647},
  };
  for (const auto& c : cases) {
    const MathUtil::FloatParts parts = MathUtil::Decompose(c.value);
    EXPECT_EQ(parts.mantissa, c.mantissa) << c.value;
    EXPECT_EQ(parts.exponent, c.exponent) << c.value;
  }
}

TEST(MathUtilTest, DecomposeDouble) {
  const struct {
    double value;
    int64_t mantissa;
    int exponent;
  } cases[] = {
      {1.0, int64_t{1} << 52, -52},
      {-0.0, 0, -1074},
      {std::numeric_limits<double>::infinity(), INT64_MAX, 2147483647},
      {-std::numeric_limits<double>::infinity(), -INT64_MAX, 2147483647},
      {std::numeric_limits<double>::quiet_NaN(), 0, 2147483647},
  };
  for (const auto& c : cases) {
    const MathUtil::DoubleParts parts = MathUtil::Decompose(c.value);
    EXPECT_EQ(parts.mantissa, c.mantissa) << c.value;
    EXPECT_EQ(parts.exponent, c.exponent) << c.value;
  }
  const MathUtil::DoubleParts third = MathUtil::Decompose(1.0 / 3);
  EXPECT_EQ(std::ldexp(static_cast<double>(third.mantissa), third.exponent),
            1.0 / 3);
}

TEST(MathUtilTest, SafeCastSaturates) {
  constexpr float kInf = std::numeric_limits<float>::infinity();
  constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
  EXPECT_EQ(MathUtil::SafeCast<int>(3e9f), 2147483647);
  EXPECT_EQ(MathUtil::SafeCast<int>(-3e9f), -2147483647 - 1);
  EXPECT_EQ(MathUtil::SafeCast<int>(-2147483648.0f), -2147483647 - 1);
  EXPECT_EQ(MathUtil::SafeCast<int>(2147483520.0f), 2147483520);
  EXPECT_EQ(MathUtil::SafeCast<int>(-7.9f), -7);
  EXPECT_EQ(MathUtil::SafeCast<int>(kNaN), 0);
  EXPECT_EQ(MathUtil::SafeCast<int>(kInf), 2147483647);
  EXPECT_EQ(MathUtil::SafeCast<int>(-kInf), -2147483647 - 1);
  EXPECT_EQ(MathUtil::SafeCast<int>(1e300), 2147483647);
  EXPECT_EQ(MathUtil::SafeCast<int>(-12345.9), -12345);

  EXPECT_EQ(MathUtil::SafeCast<short>(-40000.0f), -32768);
  EXPECT_EQ(MathUtil::SafeCast<short>(32767.5f), 32767);
  EXPECT_EQ(MathUtil::SafeCast<uint16_t>(70000.0f), 65535);

  EXPECT_EQ(MathUtil::SafeCast<unsigned char>(-1.0f), 0);
  EXPECT_EQ(MathUtil::SafeCast<unsigned char>(kNaN), 0);
  EXPECT_EQ(MathUtil::SafeCast<unsigned char>(kInf), 255);
  EXPECT_EQ(MathUtil::SafeCast<unsigned char>(255.9f), 255);
  EXPECT_EQ(MathUtil::SafeCast<unsigned char>(256.0f), 255);
  EXPECT_EQ(MathUtil::SafeCast<unsigned char>(0.5f), 0);
  EXPECT_EQ(MathUtil::SafeCast<uint32_t>(5e9f), 4294967295u);
}

TEST(MathUtilTest, IPow) {
  EXPECT_EQ(MathUtil::IPow(2.0, 20), 1048576.0);
  EXPECT_EQ(MathUtil::IPow(3.0, 0), 1.0);
  EXPECT_EQ(MathUtil::IPow(-2.0f, 15), -32768.0f);
  for (int n = 0; n <= 40; ++n) {
    EXPECT_EQ(MathUtil::IPow(2.0, n), std::ldexp(1.0, n)) << n;
    EXPECT_NEAR(MathUtil::IPow(1.1, n), std::pow(1.1, n), 1e-13 * std::pow(1.1, n))
        << n;
  }
}

}  // namespace
