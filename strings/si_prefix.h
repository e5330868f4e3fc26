// Numbers with metric and binary prefixes: printing ("1.23M", "1.5Ki") and
// parsing back. A binary prefix counts in powers of 1024; in text it is a
// prefix letter followed by "i".
#ifndef STRINGS_SI_PREFIX_H_
#define STRINGS_SI_PREFIX_H_

#include <cstdint>
#include <string>

#include "absl/strings/string_view.h"
#include "absl/types/optional.h"

namespace VANTRx_strings {
namespace si_prefix {

enum ExponentBase : int {
  kDecimalBase = 1000,
  kBinaryBase = 1024,
};

// A number read with its prefix: the mantissa as written, the exponent in
// prefix steps (0 without a prefix), whether "i" followed the prefix, and
// the text left unread.
struct PrefixedNumber {
  double mantissa = 0;
  int32_t exponent = 0;
  bool binary = false;
  absl::string_view rest;
};

// Splits |value| into a mantissa text (with `precision` decimals and the
// sign) and an exponent in -8..8 such that the mantissa is at least
// `min_mantissa` where possible. Beyond the prefixes the exponent is 0 and
// the mantissa text carries the power ("1.5e+27", "1.0*2^90").
void ToExponentAndMantissa(double value, double min_mantissa, int precision,
                           ExponentBase base, std::string* mantissa,
                           int* exponent);

// "" for 0 and outside -8..8; with `iec` the symbol gains an "i" (and
// exponent 1 becomes "Ki").
std::string ExponentToPrefix(int exponent, bool iec);

std::string ToDecimalStringFullySpecified(double value, double min_mantissa,
                                          int precision);
// Powers of 1024 with the decimal symbols ("1.5k" for 1536).
std::string ToBinaryStringFullySpecified(double value, double min_mantissa,
                                         int precision);
// Powers of 1024 with the IEC symbols ("1.5Ki").
std::string ToIECBinaryStringFullySpecified(double value, double min_mantissa,
                                            int precision);

// (1024 if binary else 1000) to the power of `exponent`.
double ExponentToMultiplier(int exponent, bool binary);

// A number at the start of `text`, then an optional prefix ("µ", "u" and
// the table's letters; "K" is "k") and, after a prefix, an optional "i".
absl::optional<PrefixedNumber> Consume(absl::string_view text);
// Consume that must read the whole text.
absl::optional<PrefixedNumber> Parse(absl::string_view text);

// The value of a prefixed number at the start of a C string; `end` (may be
// null) receives the first byte not read. Unreadable: 0 with `end` = `s`.
// Decimal: powers of 1000, an "i" after the prefix is left unread.
double ParseDecimalDouble(const char* s, const char** end);
// Binary: powers of 1024 with or without "i".
double ParseBinaryDouble(const char* s, const char** end);
// Powers of 1024 with "i", else of 1000.
double ParseDouble(const char* s, const char** end);

// As the C-string forms; `unit` receives the unread rest. Empty when
// `unit` is null or nothing can be read.
absl::optional<double> ParseOptionalDecimalDouble(absl::string_view text,
                                                  std::string* unit);
absl::optional<double> ParseOptionalBinaryDouble(absl::string_view text,
                                                 std::string* unit);
absl::optional<double> ParseOptionalDouble(absl::string_view text,
                                           std::string* unit);

// Orders by value (ParseDouble), equal values by their unread rests.
bool LessThan(const std::string& a, const std::string& b);

}  // namespace si_prefix
}  // namespace VANTRx_strings

#endif  // STRINGS_SI_PREFIX_H_
