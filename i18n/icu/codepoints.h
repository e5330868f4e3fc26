// Code-point access to UTF-8 text by ICU's strict decoding rules: no
// overlong forms, no surrogates, nothing above U+10FFFF.
#ifndef I18N_ICU_CODEPOINTS_H_
#define I18N_ICU_CODEPOINTS_H_

#include "absl/strings/string_view.h"

namespace velkicu {

// The first code point of `text`; U+FFFD for an empty text or when the
// first sequence is ill-formed or cut off.
int FirstCodePoint(absl::string_view text);

// The part of `text` that starts `start` code points in and holds the next
// `count` code points; both steps stop at the end of the text, and values
// of 0 or less skip or take nothing. An ill-formed sequence counts as one
// code point per maximal ill-formed prefix.
absl::string_view SubstringByCodePoints(absl::string_view text, int start,
                                        int count);

}  // namespace velkicu

#endif  // I18N_ICU_CODEPOINTS_H_
