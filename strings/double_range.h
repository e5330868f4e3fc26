// Numeric ranges read from the front of a text: "10-20", "-5" (up to 5),
// "5-" (5 and up), "1..5", "$5-$10", "?-5", ">=3", under options that say
// which notations are allowed.
#ifndef STRINGS_DOUBLE_RANGE_H_
#define STRINGS_DOUBLE_RANGE_H_

#include <cstdint>

namespace VANTRx_strings {

struct DoubleRangeOptions {
  const char* separator_chars = "-";
  bool separator_required = false;
  const char* terminator_chars = "";
  bool end_of_text_ok = true;
  bool question_mark_unbounded = false;
  uint32_t required_bounds = 0;  // 0, 1 or 2; a '?' counts as present
  bool keep_unbounded = false;   // absent bounds keep the caller's values
  bool currency_allowed = false;
  bool comparators_allowed = false;
};

// Reads a range from `text` (`len` bytes, or NUL-terminated when -1; a NUL
// also ends a counted text). Absent bounds are infinite unless
// `keep_unbounded`. `*end` is the position after the range; it is left
// unchanged when the text is refused before the range's end is known.
// `is_currency` may be null. Never reads past `len`.
bool ParseDoubleRange(const char* text, long len, const char** end,
                      double* from, double* to, bool* is_currency,
                      const DoubleRangeOptions& options);

}  // namespace VANTRx_strings

#endif  // STRINGS_DOUBLE_RANGE_H_
