// Base-2 logarithm and exponent by table lookup with linear interpolation
// inside each of 128 intervals per octave: scores of the input engine are
// logarithms, and adding probabilities in log space needs both many times
// per decoded character. No division, library call or branch at run time.
//
// The constant tables `cache_` are generated at build time by
// gen_fast_math_tables from GenerateTable(), which stays here so that a test
// can compare the two.
#ifndef I18N_INPUT_ENGINE_LIB_INTERNAL_FAST_MATH_H_
#define I18N_INPUT_ENGINE_LIB_INTERNAL_FAST_MATH_H_

#include <cstdint>

#include "absl/base/casts.h"

namespace i18n_input {
namespace engine {

class FastMathClass {
 public:
  static constexpr int kBits = 7;
  static constexpr uint32_t kMask1 = 127;    // interval index
  static constexpr uint32_t kMask2 = 32640;  // exponent field >> 16
  static constexpr uint32_t kMask3 = 65535;  // interpolated mantissa bits
  static constexpr uint32_t kMask4 = 255;    // fine exponent steps

  struct Table {
    float log[128];              // log2(1 + i/128)
    float log_slope[128];        // per unit of the low 16 mantissa bits
    int32_t exp_mantissa[128];   // mantissa field of 2^(i/128)
    float exp_fine[256];         // 2^(k/32768)
  };

  // x > 0.
  float FastLog2(float x) const {
    const uint32_t bits = absl::bit_cast<uint32_t>(x);
    const uint32_t i = (bits >> 16) & kMask1;
    const int32_t exponent = static_cast<int32_t>(bits >> 23) - 127;
    return cache_.log[i] + static_cast<float>(exponent) +
           cache_.log_slope[i] * static_cast<float>(bits & kMask3);
  }

  // x in about [-126, 128). Adding 383 leaves the integer part plus 127 in
  // mantissa bits 15..22, the coarse fraction in 8..14, the fine in 0..7.
  float FastExp2(float x) const {
    const uint32_t bits = absl::bit_cast<uint32_t>(x + 383.0f);
    const uint32_t power = ((bits << 8) & (kMask2 << 16)) |
                           static_cast<uint32_t>(
                               cache_.exp_mantissa[(bits >> 8) & kMask1]);
    return cache_.exp_fine[bits & kMask4] * absl::bit_cast<float>(power);
  }

  static Table GenerateTable();

  static const Table cache_;
};

class FastMathDClass {
 public:
  static constexpr int kBits = 7;
  static constexpr uint64_t kMask1 = 127;     // interval index
  static constexpr uint64_t kMask2 = 8191;    // coarse interpolation bits
  static constexpr uint32_t kMask3 = 262016;  // exponent field >> 13

  struct Table {
    double log[128];               // log2(1 + i/128)
    double log_slope_coarse[128];  // per unit of mantissa bits 32..44
    double log_slope_fine[128];    // per unit of mantissa bits 1..31
    int32_t exp_mantissa[128];     // upper 20 mantissa bits of 2^(i/128)
    double exp[128];               // 2^(i/128)
    double exp_step;               // (2^(1/128) - 1) * 2^-31
  };

  // x > 0.
  double FastLog2(double x) const {
    const uint64_t bits = absl::bit_cast<uint64_t>(x);
    const uint64_t i = (bits >> 45) & kMask1;
    return cache_.log[i] + Exponent(bits) +
           cache_.log_slope_coarse[i] *
               static_cast<double>((bits >> 32) & kMask2) +
           cache_.log_slope_fine[i] *
               static_cast<double>((bits >> 1) & 0x7FFFFFFF);
  }

  // Without interpolation.
  double VeryFastLog2(double x) const {
    const uint64_t bits = absl::bit_cast<uint64_t>(x);
    return cache_.log[(bits >> 45) & kMask1] + Exponent(bits);
  }

  // Adding 66559 to the float leaves the integer part plus 1023 in mantissa
  // bits 7..17 and 7 bits of fraction below.
  double VeryFastExp2(double x) const {
    const uint32_t bits =
        absl::bit_cast<uint32_t>(static_cast<float>(x + 66559.0));
    const uint32_t upper = ((bits << 13) & (kMask3 << 13)) |
                           static_cast<uint32_t>(
                               cache_.exp_mantissa[bits & kMask1]);
    return absl::bit_cast<double>(static_cast<uint64_t>(upper) << 32);
  }

  // Adding 3071 leaves the integer part plus 1023 in the 11 upper mantissa
  // bits, the interval in bits 34..40 and the interpolated bits in 3..33.
  double FastExp2(double x) const {
    const uint64_t bits = absl::bit_cast<uint64_t>(x + 3071.0);
    const double interpolated =
        1.0 + static_cast<double>((bits >> 3) & 0x7FFFFFFF) * cache_.exp_step;
    const double power = absl::bit_cast<double>(((bits >> 41) & 0x7FF) << 52);
    return interpolated * cache_.exp[(bits >> 34) & kMask1] * power;
  }

  static Table GenerateTable();

  static const Table cache_;

 private:
  static double Exponent(uint64_t bits) {
    return static_cast<double>(static_cast<int32_t>((bits >> 52) & 0x7FF) -
                               1023);
  }
};

extern const FastMathClass FastMathInstance;
extern const FastMathDClass FastMathDInstance;

// e^x through the table exponent.
inline float FastNaturalExp(float x) {
  return FastMathInstance.FastExp2(x * 1.442695f);
}

// ln(e^a + e^b) through the tables; the larger alone when the two are more
// than 126 octaves apart (or one is not a number), where the tables end.
inline float FastLogAdd(float a, float b) {
  const float octaves = (a - b) * 1.442695f;
  const float larger = a < b ? b : a;
  if (!(octaves <= 126.0f && octaves >= -126.0f)) return larger;
  const float smaller = b < a ? b : a;
  return larger +
         FastMathInstance.FastLog2(1.0f + FastNaturalExp(smaller - larger)) *
             0.6931472f;
}

}  // namespace engine
}  // namespace i18n_input

#endif  // I18N_INPUT_ENGINE_LIB_INTERNAL_FAST_MATH_H_
