#include "util/math/mathutil.h"

#include <cmath>
#include <cstring>
#include <limits>

#include "absl/log/check.h"

namespace {

// Roots of y^2 + b y + c = 0 appended to `roots`; returns how many.
int SolveQuadratic(double b, double c, double* roots) {
  const double discriminant = b * b - 4 * c;
  const double scale = std::max(2 * b * b, std::fabs(4 * c));
  if (std::fabs(discriminant) <= std::numeric_limits<double>::epsilon() * scale) {
    roots[0] = -b / 2;
    return 1;
  }
  if (discriminant < 0) return 0;
  // The form that avoids cancellation between b and the square root.
  const double w = -(b + std::copysign(std::sqrt(discriminant), b)) / 2;
  roots[0] = w;
  roots[1] = c / w;
  return 2;
}

// 0 when within 1e-9 of 0, else the square root; false when negative.
bool ClampedSqrt(double* x) {
  if (std::fabs(*x) < 1e-9) {
    *x = 0;
    return true;
  }
  if (*x < 0) return false;
  *x = std::sqrt(*x);
  return true;
}

}  // namespace

bool MathUtil::RealRootsForCubic(double a, double b, double c, double* r1,
                                 double* r2, double* r3) {
  const double q = (a * a - 3 * b) / 9;
  const double r = (2 * a * a * a - 9 * a * b + 27 * c) / 54;
  const double a_third = a / 3;
  if (r * r < q * q * q) {
    constexpr double kTwoPiThirds = 2.0943951023931953;
    const double theta = std::acos(r / std::sqrt(q * q * q));
    const double scale = -2 * std::sqrt(q);
    *r1 = scale * std::cos(theta / 3) - a_third;
    *r2 = scale * std::cos(theta / 3 + kTwoPiThirds) - a_third;
    *r3 = scale * std::cos(theta / 3 - kTwoPiThirds) - a_third;
    return true;
  }
  const double sign = r > 0 ? 1.0 : (r < 0 ? -1.0 : -0.0);
  const double big_a =
      -sign * std::cbrt(std::fabs(r) + std::sqrt(r * r - q * q * q));
  if (big_a == 0) {
    *r1 = *r2 = *r3 = -a_third;
    return true;
  }
  *r1 = big_a + q / big_a - a_third;
  return false;
}

int MathUtil::RealRootsForQuartic(double a, double b, double c, double d,
                                  double* roots) {
  // The depressed quartic y^4 + p y^2 + q y + r, with x = y - a/4.
  const double a2 = a * a;
  const double p = b - 3 * a2 / 8;
  const double q = a2 * a / 8 - a * b / 2 + c;
  const double r = a2 * b / 16 - 0.01171875 * a2 * a2 - a * c / 4 + d;

  int count;
  if (std::fabs(r) < 1e-9) {
    count = RealRootsForCubic(0, p, q, &roots[0], &roots[1], &roots[2]) ? 3 : 1;
  } else {
    double z, unused1, unused2;
    RealRootsForCubic(-p / 2, -r, r * p / 2 - q * q / 8, &z, &unused1,
                      &unused2);
    double u = z * z - r;
    double v = 2 * z - p;
    if (!ClampedSqrt(&u) || !ClampedSqrt(&v)) return 0;
    if (q < 0) v = -v;
    count = SolveQuadratic(v, z - u, roots);
    count += SolveQuadratic(-v, z + u, roots + count);
  }
  for (int i = 0; i < count; ++i) roots[i] -= a / 4;
  return count;
}

uint32_t MathUtil::ExtendedGCD(uint32_t x, uint32_t y, int32_t* s,
                               int32_t* t) {
  int64_t r0 = x, r1 = y;
  int64_t s0 = 1, s1 = 0;
  int64_t t0 = 0, t1 = 1;
  while (r1 != 0) {
    const int64_t quotient = r0 / r1;
    int64_t next = r0 - quotient * r1;
    r0 = r1;
    r1 = next;
    next = s0 - quotient * s1;
    s0 = s1;
    s1 = next;
    next = t0 - quotient * t1;
    t0 = t1;
    t1 = next;
  }
  *s = static_cast<int32_t>(s0);
  *t = static_cast<int32_t>(t0);
  return static_cast<uint32_t>(r0);
}

double MathUtil::Harmonic(int64_t n, double* error) {
  CHECK_GT(n, 0);
  const double x = static_cast<double>(n);
  const double x2 = x * x;
  const double x4 = x2 * x2;
  *error = 1 / (256 * x4);
  return std::log(x) + 0.5772156649 + 1 / (2 * x) - 1 / (12 * x2) +
         1 / (120 * x4) - *error;
}

double MathUtil::Stirling(double n) {
  constexpr double kLog2Pi = 1.8378770664093453;
  return n * std::log(n) - n + (std::log(n) + kLog2Pi) / 2 + 1 / (12 * n) -
         1 / (360 * n * n * n);
}

double MathUtil::LogCombinations(int n, int k) {
  CHECK_GE(n, k);
  CHECK_GE(n, 0);
  CHECK_GE(k, 0);
  if (k > static_cast<int>(static_cast<unsigned>(n) >> 1)) k = n - k;
  if (k > 15) return Stirling(n) - Stirling(k) - Stirling(n - k);
  double result = 0;
  for (int i = 1; i <= k; ++i) result += std::log(n - k + i) - std::log(i);
  return result;
}

MathUtil::FloatParts MathUtil::Decompose(float value) {
  uint32_t bits;
  std::memcpy(&bits, &value, sizeof(bits));
  const bool negative = (bits >> 31) != 0;
  const int stored_exponent = (bits >> 23) & 0xFF;
  const uint32_t stored_mantissa = bits & 0x7FFFFF;
  constexpr int kMaxInt = std::numeric_limits<int>::max();
  if (stored_exponent == 0xFF) {
    if (stored_mantissa != 0) return {0, kMaxInt};  // NaN
    return {negative ? -kMaxInt : kMaxInt, kMaxInt};
  }
  FloatParts parts;
  if (stored_exponent == 0) {  // zero or subnormal
    parts = {static_cast<int32_t>(stored_mantissa), -149};
  } else {
    parts = {static_cast<int32_t>(stored_mantissa | (1u << 23)),
             stored_exponent - 150};
  }
  if (negative) parts.mantissa = -parts.mantissa;
  return parts;
}

MathUtil::DoubleParts MathUtil::Decompose(double value) {
  uint64_t bits;
  std::memcpy(&bits, &value, sizeof(bits));
  const bool negative = (bits >> 63) != 0;
  const int stored_exponent = static_cast<int>((bits >> 52) & 0x7FF);
  const uint64_t stored_mantissa = bits & ((uint64_t{1} << 52) - 1);
  constexpr int kMaxInt = std::numeric_limits<int>::max();
  constexpr int64_t kMaxInt64 = std::numeric_limits<int64_t>::max();
  if (stored_exponent == 0x7FF) {
    if (stored_mantissa != 0) return {0, kMaxInt};  // NaN
    return {negative ? -kMaxInt64 : kMaxInt64, kMaxInt};
  }
  DoubleParts parts;
  if (stored_exponent == 0) {
    parts = {static_cast<int64_t>(stored_mantissa), -1074};
  } else {
    parts = {static_cast<int64_t>(stored_mantissa | (uint64_t{1} << 52)),
             stored_exponent - 1075};
  }
  if (negative) parts.mantissa = -parts.mantissa;
  return parts;
}
