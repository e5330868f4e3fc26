// Number parsing and formatting beyond absl::SimpleAtoi: leading-value
// parsers with a caller's default, sizes with explicit base, fixed-width hex
// forms, round-trip floating-point text, K/M/G/T sizes, base 36, natural
// ordering of embedded digit runs and RFC 1123 dates.
#ifndef STRINGS_NUMBERS_H_
#define STRINGS_NUMBERS_H_

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <string>

#include "absl/numeric/int128.h"
#include "absl/strings/string_view.h"

namespace VANTRx_strings {

// Leading-value parsers: skip leading whitespace, accept a sign, read the
// number at the front and ignore what follows; `default_value` when no digit
// could be read. "Int"/"UInt"/"Hex" pick the base from a "0x" or "0" prefix
// (Hex: base 16), "Dec" forms read base 10. 32-bit forms clamp the signed
// value to their range; the unsigned ones take the low 32 bits of values
// within +-(2^32 - 1) and give 4294967295 beyond.
int32_t ParseLeadingInt32Value(absl::string_view s, int32_t default_value);
uint32_t ParseLeadingUInt32Value(absl::string_view s, uint32_t default_value);
int32_t ParseLeadingDec32Value(absl::string_view s, int32_t default_value);
uint32_t ParseLeadingUDec32Value(absl::string_view s, uint32_t default_value);
int64_t ParseLeadingInt64Value(absl::string_view s, int64_t default_value);
uint64_t ParseLeadingUInt64Value(absl::string_view s, uint64_t default_value);
uint64_t ParseLeadingHex64Value(absl::string_view s, uint64_t default_value);
int64_t ParseLeadingDec64Value(absl::string_view s, int64_t default_value);
uint64_t ParseLeadingUDec64Value(absl::string_view s, uint64_t default_value);

// strtod; `default_value` when nothing was read or the value is out of range.
double ParseLeadingDoubleValue(const char* s, double default_value);

// The leading run of ASCII letters and digits after whitespace: "1", "y",
// "Y", "yes", "true" are true; "0", "n", "N", "no", "false" are false (the
// words in any case); anything else gives `default_value`.
bool ParseLeadingBoolValue(absl::string_view s, bool default_value);

// The whole text (surrounding whitespace allowed) as an unsigned size in
// `base` (0: from a "0x"/"0" prefix; 2..36). On an invalid character
// `*value` holds what was read before it; on overflow the largest value.
bool safe_strtosize_t_base(absl::string_view text, size_t* value, int base);

// True when len <= 0 or the first len characters are all hex digits.
bool HexDigitsPrefix(const char* s, long len);

// 1 to 32 hex digits of either case; `*value` is 0 on failure.
bool HexStringToUint128(absl::string_view s, absl::uint128* value);
// 32 lowercase hex digits.
std::string Uint128ToHexString(absl::uint128 v);

// 64-bit fingerprints as exactly 16 hex digits.
std::string FpToString(uint64_t fp);
bool StringToFp(absl::string_view s, uint64_t* fp);

// Text that reads back as exactly the same value: 15 significant digits
// when they suffice, else 17 ("nan" for NaN). The buffer form needs 32 bytes.
std::string RoundTripDtoa(double d);
char* DoubleToBuffer(double d, char* buffer);
// Shortest "%g" text that reads back as the same float (32-byte buffer).
std::string RoundTripFtoa(float f);
char* FloatToBuffer(float f, char* buffer);

std::string SimpleBtoa(bool b);

// "007" -> "7", "000" -> "0", "0.5" -> ".5"; shorter texts and texts not
// starting with '0' stay.
void ConsumeStrayLeadingZeroes(std::string* s);

// A decimal number with an optional K, M, G or T suffix (powers of 1024).
// Another suffix is logged as an error and ignored.
int64_t atoi_kmgt(const char* s);
// The inverse, rounding down; a unit is used from twice its size upward.
std::string ItoaKMGT(int64_t n);

// Lowercase base-36 digits and a NUL at the start of `buffer`; the number
// of digits, or 0 when they do not fit.
size_t u64tostr_base36(uint64_t value, size_t buf_size, char* buffer);

// Ordering in which digit runs compare by value ("file9" < "file10"); with
// `strict`, equal values with more leading zeros sort first. -1, 0 or 1.
int AutoDigitStrCmp(absl::string_view a, absl::string_view b, bool strict);
int AutoDigitStrCmpZ(const char* a, const char* b, bool strict);

// RFC 1123 date in GMT, e.g. "Sun, 06 Nov 1994 08:49:37 GMT"; t = 0 means
// now. `buffer` needs 30 bytes.
char* FastTimeToBuffer(time_t t, char* buffer);

}  // namespace VANTRx_strings

#endif  // STRINGS_NUMBERS_H_
