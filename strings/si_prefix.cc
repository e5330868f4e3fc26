#include "strings/si_prefix.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <system_error>

#include "absl/strings/charconv.h"
#include "absl/strings/str_cat.h"
#include "absl/strings/str_format.h"

namespace VANTRx_strings {
namespace si_prefix {
namespace {

// Symbols of exponents 1..8 and -1..-8.
constexpr const char* kPositiveSymbols[] = {"k", "M", "G", "T",
                                            "P", "E", "Z", "Y"};
constexpr const char* kNegativeSymbols[] = {"m", "\xCE\xBC", "n", "p",
                                            "f", "a",        "z", "y"};

// base^exponent by repeated squaring; negative exponents use 1/base.
double IntegerPower(double base, int exponent) {
  uint64_t n = exponent < 0 ? -static_cast<int64_t>(exponent) : exponent;
  double factor = exponent < 0 ? 1.0 / base : base;
  double result = 1.0;
  while (n != 0) {
    if (n & 1) result *= factor;
    factor *= factor;
    n >>= 1;
  }
  return result;
}

int SaturatingToInt(double d) {
  if (std::isnan(d)) return 0;
  if (d >= static_cast<double>(std::numeric_limits<int>::max())) {
    return std::numeric_limits<int>::max();
  }
  if (d <= static_cast<double>(std::numeric_limits<int>::min())) {
    return std::numeric_limits<int>::min();
  }
  return static_cast<int>(d);
}

int PrefixExponent(char c) {
  switch (c) {
    case 'k':
    case 'K':
      return 1;
    case 'M':
      return 2;
    case 'G':
      return 3;
    case 'T':
      return 4;
    case 'P':
      return 5;
    case 'E':
      return 6;
    case 'Z':
      return 7;
    case 'Y':
      return 8;
    case 'm':
      return -1;
    case 'u':
      return -2;
    case 'n':
      return -3;
    case 'p':
      return -4;
    case 'f':
      return -5;
    case 'a':
      return -6;
    case 'z':
      return -7;
    case 'y':
      return -8;
    default:
      return 0;
  }
}

std::string ToStringFullySpecified(double value, double min_mantissa,
                                   int precision, ExponentBase base,
                                   bool iec) {
  std::string mantissa;
  int exponent = 0;
  ToExponentAndMantissa(value, min_mantissa, precision, base, &mantissa,
                        &exponent);
  return absl::StrCat(mantissa, ExponentToPrefix(exponent, iec));
}

// How a consumed number becomes a value.
enum class Scaling {
  kDecimal,  // powers of 1000; a consumed "i" is given back
  kBinary,   // powers of 1024, with or without "i"
  kByFlag,   // powers of 1024 after "i", else of 1000
};

double ScaledValue(const PrefixedNumber& number, Scaling scaling,
                   absl::string_view* rest) {
  *rest = number.rest;
  bool binary = false;
  switch (scaling) {
    case Scaling::kDecimal:
      // The "i" sits right before the rest, inside the caller's text.
      if (number.binary) *rest = absl::string_view(rest->data() - 1,
                                                   rest->size() + 1);
      break;
    case Scaling::kBinary:
      binary = true;
      break;
    case Scaling::kByFlag:
      binary = number.binary;
      break;
  }
  return number.mantissa * ExponentToMultiplier(number.exponent, binary);
}

double ParseCString(const char* s, const char** end, Scaling scaling) {
  if (end != nullptr) *end = s;
  if (s == nullptr) return 0;
  const absl::optional<PrefixedNumber> number = Consume(s);
  if (!number.has_value()) return 0;
  absl::string_view rest;
  const double value = ScaledValue(*number, scaling, &rest);
  if (end != nullptr) *end = rest.data();
  return value;
}

absl::optional<double> ParseOptional(absl::string_view text,
                                     std::string* unit, Scaling scaling) {
  if (unit == nullptr) return absl::nullopt;
  const absl::optional<PrefixedNumber> number = Consume(text);
  if (!number.has_value()) return absl::nullopt;
  absl::string_view rest;
  const double value = ScaledValue(*number, scaling, &rest);
  unit->assign(rest.data(), rest.size());
  return value;
}

}  // namespace

void ToExponentAndMantissa(double value, double min_mantissa, int precision,
                           ExponentBase base, std::string* mantissa,
                           int* exponent) {
  // A small bump so that values just below a rounding boundary (999.96 at
  // one decimal) take the next prefix instead of printing "1000.0k".
  const double bump = 1.0 + std::pow(10.0, -(precision + 4.0));
  const double magnitude = std::fabs(value);
  double scaled = magnitude * bump;
  if (std::isfinite(value) && std::isinf(scaled)) scaled = magnitude;
  const double ratio = scaled / min_mantissa;
  const char* sign = std::signbit(value) ? "-" : "";

  if (ratio == 0) {
    *exponent = 0;
    *mantissa = absl::StrFormat("%s%.*f", sign, precision, 0.0);
    return;
  }
  const int e = SaturatingToInt(
      std::floor(std::log2(ratio) / std::log2(static_cast<double>(base))));
  const double m =
      e == 0 ? magnitude : magnitude / IntegerPower(static_cast<double>(base), e);
  if (e >= -8 && e <= 8) {
    *exponent = e;
    *mantissa = absl::StrFormat("%s%.*f", sign, precision, m);
    return;
  }
  *exponent = 0;
  if (!std::isfinite(m)) {
    *mantissa = absl::StrFormat("%.*e", precision, value);
  } else if (base == kDecimalBase) {
    // 64 bits: a saturated exponent times 3 does not fit an int.
    *mantissa = absl::StrFormat("%s%.*fe%+d", sign, precision, m,
                                3 * static_cast<int64_t>(e));
  } else {
    *mantissa = absl::StrFormat("%s%.*f*2^%d", sign, precision, m,
                                10 * static_cast<int64_t>(e));
  }
}

std::string ExponentToPrefix(int exponent, bool iec) {
  if (exponent == 0 || exponent < -8 || exponent > 8) return "";
  if (iec && exponent == 1) return "Ki";
  const char* symbol = exponent > 0 ? kPositiveSymbols[exponent - 1]
                                    : kNegativeSymbols[-exponent - 1];
  return iec ? absl::StrCat(symbol, "i") : std::string(symbol);
}

std::string ToDecimalStringFullySpecified(double value, double min_mantissa,
                                          int precision) {
  return ToStringFullySpecified(value, min_mantissa, precision, kDecimalBase,
                                /*iec=*/false);
}

std::string ToBinaryStringFullySpecified(double value, double min_mantissa,
                                         int precision) {
  return ToStringFullySpecified(value, min_mantissa, precision, kBinaryBase,
                                /*iec=*/false);
}

std::string ToIECBinaryStringFullySpecified(double value, double min_mantissa,
                                            int precision) {
  return ToStringFullySpecified(value, min_mantissa, precision, kBinaryBase,
                                /*iec=*/true);
}

double ExponentToMultiplier(int exponent, bool binary) {
  return IntegerPower(binary ? 1024.0 : 1000.0, exponent);
}

absl::optional<PrefixedNumber> Consume(absl::string_view text) {
  PrefixedNumber number;
  const char* const end = text.data() + text.size();
  const absl::from_chars_result read = absl::from_chars(
      text.data(), end, number.mantissa, absl::chars_format::general);
  // An out-of-range number has no dependable value: treat it as unreadable.
  if (read.ec != std::errc()) return absl::nullopt;
  absl::string_view rest(read.ptr, end - read.ptr);
  if (!rest.empty()) {
    if (rest.size() >= 2 && (rest.substr(0, 2) == "\xC2\xB5" ||    // µ
                             rest.substr(0, 2) == "\xCE\xBC")) {   // μ
      number.exponent = -2;
      rest.remove_prefix(2);
    } else if ((number.exponent = PrefixExponent(rest[0])) != 0) {
      rest.remove_prefix(1);
    }
    if (number.exponent != 0 && !rest.empty() && rest[0] == 'i') {
      number.binary = true;
      rest.remove_prefix(1);
    }
  }
  number.rest = rest;
  return number;
}

absl::optional<PrefixedNumber> Parse(absl::string_view text) {
  absl::optional<PrefixedNumber> number = Consume(text);
  if (!number.has_value() || !number->rest.empty()) return absl::nullopt;
  return number;
}

double ParseDecimalDouble(const char* s, const char** end) {
  return ParseCString(s, end, Scaling::kDecimal);
}

double ParseBinaryDouble(const char* s, const char** end) {
  return ParseCString(s, end, Scaling::kBinary);
}

double ParseDouble(const char* s, const char** end) {
  return ParseCString(s, end, Scaling::kByFlag);
}

absl::optional<double> ParseOptionalDecimalDouble(absl::string_view text,
                                                  std::string* unit) {
  return ParseOptional(text, unit, Scaling::kDecimal);
}

absl::optional<double> ParseOptionalBinaryDouble(absl::string_view text,
                                                 std::string* unit) {
  return ParseOptional(text, unit, Scaling::kBinary);
}

absl::optional<double> ParseOptionalDouble(absl::string_view text,
                                           std::string* unit) {
  return ParseOptional(text, unit, Scaling::kByFlag);
}

bool LessThan(const std::string& a, const std::string& b) {
  const char* rest_a;
  const char* rest_b;
  const double value_a = ParseDouble(a.c_str(), &rest_a);
  const double value_b = ParseDouble(b.c_str(), &rest_b);
  if (value_a == value_b) return std::strcmp(rest_a, rest_b) < 0;
  return value_a < value_b;
}

}  // namespace si_prefix
}  // namespace VANTRx_strings
