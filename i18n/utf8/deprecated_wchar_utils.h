// Display widths of characters on a fixed-pitch terminal, by a fixed list
// of narrow ranges: everything else counts as wide.
#ifndef I18N_UTF8_DEPRECATED_WCHAR_UTILS_H_
#define I18N_UTF8_DEPRECATED_WCHAR_UTILS_H_

// 1 for code points below U+04FA and in the narrow ranges (Hebrew, Arabic,
// Thai, Latin Extended Additional to the currency signs, letterlike
// symbols, Arabic presentation forms, half-width forms), else 2.
int DeprecatedUnicodeCharWidth(int c);

// Sum of the widths of the characters of s[0, len), up to the first
// ill-formed or cut-off character. `len` must not be negative.
int DeprecatedUTF8StrWidth(const char* s, int len);

// Steps over whole characters of the NUL-terminated `s` while they fit in
// `width`; stops at NUL, before an ill-formed character and before one
// wider than what remains. Null for null s.
const char* DeprecatedAdvanceUTF8Width(const char* s, int width);

#endif  // I18N_UTF8_DEPRECATED_WCHAR_UTILS_H_
