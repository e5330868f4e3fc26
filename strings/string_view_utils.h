// Trimming, consuming and searching helpers on absl::string_view.
// Whitespace is the six ASCII bytes space, \t, \n, \v, \f and \r.
#ifndef STRINGS_STRING_VIEW_UTILS_H_
#define STRINGS_STRING_VIEW_UTILS_H_

#include <cstddef>
#include <cstdint>

#include "absl/strings/string_view.h"

namespace VANTRx_strings {

// Each returns the number of bytes removed from the view.
size_t RemoveLeadingWhitespace(absl::string_view* text);
size_t RemoveTrailingWhitespace(absl::string_view* text);
size_t RemoveWhitespaceContext(absl::string_view* text);
// Removes everything up to and including the first `sentinel` (all of the
// text when there is none).
size_t RemoveUntil(absl::string_view* text, char sentinel);

// Reads decimal digits at the front. False, consuming nothing and leaving
// `*value` alone, when there is no digit or the value exceeds 64 bits.
bool ConsumeLeadingDigits(absl::string_view* text, uint64_t* value);

// First position >= pos where `needle` occurs ignoring ASCII case, or npos.
size_t FindIgnoreCase(absl::string_view haystack, absl::string_view needle,
                      size_t pos = 0);

// Views into `a`.
absl::string_view FindLongestCommonPrefix(absl::string_view a,
                                          absl::string_view b);
absl::string_view FindLongestCommonSuffix(absl::string_view a,
                                          absl::string_view b);

}  // namespace VANTRx_strings

#endif  // STRINGS_STRING_VIEW_UTILS_H_
