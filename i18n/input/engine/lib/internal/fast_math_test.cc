#include "i18n/input/engine/lib/internal/fast_math.h"

#include <cmath>
#include <cstring>

#include "gtest/gtest.h"

namespace i18n_input {
namespace engine {
namespace {

TEST(FastMathTest, FloatLogarithmAndExponent) {
  EXPECT_EQ(FastMathInstance.FastLog2(1.0f), 0.0f);
  EXPECT_EQ(FastMathInstance.FastLog2(8.0f), 3.0f);
  EXPECT_NEAR(FastMathInstance.FastLog2(0.75f), -0.415f, 1e-4);
  EXPECT_EQ(FastMathInstance.FastExp2(0.0f), 1.0f);
  EXPECT_EQ(FastMathInstance.FastExp2(-1.0f), 0.5f);
  EXPECT_NEAR(FastMathInstance.FastExp2(3.5f), 11.3137f, 1e-3);
}

TEST(FastMathTest, DoubleLogarithmAndExponent) {
  EXPECT_EQ(FastMathDInstance.FastLog2(1.0), 0.0);
  EXPECT_EQ(FastMathDInstance.FastExp2(0.0), 1.0);
  EXPECT_EQ(FastMathDInstance.FastExp2(-1.0), 0.5);
  EXPECT_EQ(FastMathDInstance.VeryFastLog2(8.0), 3.0);
  EXPECT_EQ(FastMathDInstance.VeryFastExp2(3.0), 8.0);
  EXPECT_NEAR(FastMathDInstance.FastExp2(3.5), 11.3137, 1e-3);
}

// Interpolation over 1/128 of an octave: a few parts in 10^5 at most.
TEST(FastMathTest, AccurateOverTheWholeRange) {
  for (double x = 1e-6; x < 1e6; x *= 1.37) {
    const double exact = std::log2(x);
    EXPECT_NEAR(FastMathInstance.FastLog2(static_cast<float>(x)), exact, 2e-5 + 1e-6 * std::fabs(exact))
        << x;
    EXPECT_NEAR(FastMathDInstance.FastLog2(x), exact, 2e-5) << x;
    EXPECT_NEAR(FastMathDInstance.VeryFastLog2(x), exact, 1.2e-2) << x;
  }
  for (double y = -100; y < 100; y += 0.731) {
    const double exact = std::exp2(y);
    EXPECT_NEAR(FastMathInstance.FastExp2(static_cast<float>(y)) / exact, 1.0,
                1e-4)
        << y;
    EXPECT_NEAR(FastMathDInstance.FastExp2(y) / exact, 1.0, 1e-5) << y;
    EXPECT_NEAR(FastMathDInstance.VeryFastExp2(y) / exact, 1.0, 6e-3) << y;
  }
}

TEST(FastMathTest, ConstantTablesEqualGeneratedOnes) {
  const FastMathClass::Table single = FastMathClass::GenerateTable();
  EXPECT_EQ(std::memcmp(&single, &FastMathClass::cache_, sizeof(single)), 0);
  const FastMathDClass::Table dual = FastMathDClass::GenerateTable();
  EXPECT_EQ(std::memcmp(&dual, &FastMathDClass::cache_, sizeof(dual)), 0);
  EXPECT_EQ(sizeof(FastMathClass::cache_), 2560u);
  EXPECT_EQ(sizeof(FastMathDClass::cache_), 4616u);
  EXPECT_EQ(FastMathDClass::cache_.exp_step, 2.5284947421414435e-12);
}

}  // namespace
}  // namespace engine
}  // namespace i18n_input
