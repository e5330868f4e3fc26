// The table formulas, shared by the library and by gen_fast_math_tables,
// which writes their results into the constant tables.
#include <cmath>

#include "i18n/input/engine/lib/internal/fast_math.h"

namespace i18n_input {
namespace engine {

namespace {

constexpr double kLn2 = 0.6931471805599453;

double Log2ByLn(double x) { return std::log(x) / kLn2; }

// log2(1 + (i + 1)/128) - log2(1 + i/128).
double LogIntervalWidth(int i) {
  return Log2ByLn(1.0 + (i + 1) / 128.0) - Log2ByLn(1.0 + i / 128.0);
}

}  // namespace

FastMathClass::Table FastMathClass::GenerateTable() {
  Table table = {};
  for (int i = 0; i < 128; ++i) {
    table.log[i] = static_cast<float>(Log2ByLn(1.0 + i / 128.0));
    table.log_slope[i] =
        static_cast<float>(LogIntervalWidth(i) * std::ldexp(1.0, -16));
    table.exp_mantissa[i] = static_cast<int32_t>(
        std::floor((std::pow(2.0, i / 128.0) - 1.0) * std::ldexp(1.0, 23)));
  }
  for (int k = 0; k < 256; k += 2) {
    table.exp_fine[k] = static_cast<float>(std::pow(2.0, k / 32768.0));
    table.exp_fine[k + 1] = static_cast<float>(std::pow(2.0, (k + 1) / 32768.0));
  }
  return table;
}

FastMathDClass::Table FastMathDClass::GenerateTable() {
  Table table = {};
  for (int i = 0; i < 128; ++i) {
    table.log[i] = Log2ByLn(1.0 + i / 128.0);
    table.log_slope_coarse[i] = LogIntervalWidth(i) * std::ldexp(1.0, -13);
    table.log_slope_fine[i] = LogIntervalWidth(i) * std::ldexp(1.0, -44);
    table.exp[i] = std::pow(2.0, i / 128.0);
    table.exp_mantissa[i] = static_cast<int32_t>(
        std::floor((table.exp[i] - 1.0) * std::ldexp(1.0, 20)));
  }
  table.exp_step = (std::pow(2.0, 1.0 / 128.0) - 1.0) * std::ldexp(1.0, -31);
  return table;
}

}  // namespace engine
}  // namespace i18n_input
