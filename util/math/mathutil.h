// Static numeric helpers: polynomial roots, the extended Euclidean
// algorithm, harmonic and log-factorial approximations, exact float
// decomposition, saturating float-to-integer casts and integer powers.
#ifndef UTIL_MATH_MATHUTIL_H_
#define UTIL_MATH_MATHUTIL_H_

#include <cmath>
#include <cstdint>
#include <limits>
#include <type_traits>

class MathUtil {
 public:
  // value == mantissa * 2^exponent exactly.
  struct FloatParts {
    int32_t mantissa;
    int exponent;
  };
  struct DoubleParts {
    int64_t mantissa;
    int exponent;
  };

  // Roots of x^3 + a x^2 + b x + c = 0: true when three were written, false
  // when only `r1` was.
  static bool RealRootsForCubic(double a, double b, double c, double* r1,
                                double* r2, double* r3);
  // Roots of x^4 + a x^3 + b x^2 + c x + d = 0 written to `roots` (room for
  // four); returns how many.
  static int RealRootsForQuartic(double a, double b, double c, double d,
                                 double* roots);

  // The greatest common divisor g of x and y, with s x + t y = g.
  static uint32_t ExtendedGCD(uint32_t x, uint32_t y, int32_t* s, int32_t* t);

  // The n-th harmonic number (n > 0); `error` gets an error estimate.
  static double Harmonic(int64_t n, double* error);
  // ln(n!).
  static double Stirling(double n);
  // ln C(n, k), for 0 <= k <= n.
  static double LogCombinations(int n, int k);

  // NaN gives mantissa 0; infinities the largest mantissa with its sign;
  // both with the largest exponent.
  static FloatParts Decompose(float value);
  static DoubleParts Decompose(double value);

  // Converts with saturation: NaN gives 0 (and so does anything negative for
  // unsigned types); values out of range give the nearest bound; others are
  // truncated toward zero.
  template <typename IntOut, typename FloatIn>
  static IntOut SafeCast(FloatIn x) {
    static_assert(std::is_integral_v<IntOut>, "an integer result");
    static_assert(std::is_floating_point_v<FloatIn>, "a floating-point input");
    using Limits = std::numeric_limits<IntOut>;
    if constexpr (!Limits::is_signed) {
      if (!(x >= 0)) return 0;
    } else {
      if (std::isnan(x)) return 0;
    }
    if (std::isinf(x)) return x < 0 ? Limits::min() : Limits::max();
    int exponent;
    std::frexp(x, &exponent);  // |x| < 2^exponent
    if (exponent <= Limits::digits) return static_cast<IntOut>(x);
    return x < 0 ? Limits::min() : Limits::max();
  }

  // base^exp for exp >= 0.
  template <typename T>
  static T IPow(T base, int exp) {
    auto n = static_cast<uint32_t>(exp);
    if (n < 16) {
      // Square the base up through the bits of n, lowest first.
      T result = (n & 1) ? base : static_cast<T>(1);
      if (n >= 2) {
        base *= base;
        if (n & 2) result *= base;
        if (n >= 4) {
          base *= base;
          if (n & 4) result *= base;
          if (n >= 8) {
            base *= base;
            result *= base;
          }
        }
      }
      return result;
    }
    // Square and multiply from the highest set bit down.
    int bit = 31;
    while ((n & (1u << bit)) == 0) --bit;
    T result = base;
    while (--bit >= 0) {
      result *= result;
      if (n & (1u << bit)) result *= base;
    }
    return result;
  }
};

#endif  // UTIL_MATH_MATHUTIL_H_
