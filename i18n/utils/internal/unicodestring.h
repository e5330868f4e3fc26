// Conversions between the program's text forms (UTF-8 bytes,
// std::u32string, UnicodeText) and ICU's UTF-16 icu::UnicodeString, and
// structural validity of UTF-16 (no unpaired surrogates). ICU failures are
// logged at error severity; the conversions then return what ICU produced.
#ifndef I18N_UTILS_INTERNAL_UNICODESTRING_H_
#define I18N_UTILS_INTERNAL_UNICODESTRING_H_

#include <string>

#include "absl/strings/string_view.h"
#include "unicode/unistr.h"
#include "util/utf8/internal/unicodetext.h"

namespace i18n_utils {

// Ill-formed bytes become U+FFFD.
icu::UnicodeString UnicodeStringFromUTF8(const char* p, int len);
icu::UnicodeString UnicodeStringFromStringPiece(absl::string_view text);
icu::UnicodeString UnicodeStringFromUTF32(const std::u32string& text);
icu::UnicodeString UnicodeStringFromUnicodeText(const UnicodeText& text);

// Unpaired surrogates become U+FFFD.
std::string StringFromUnicodeString(const icu::UnicodeString& s);
std::u32string UTF32FromUnicodeString(const icu::UnicodeString& s);
// The text is made interchange-valid as UnicodeText requires (logged when
// it was not).
UnicodeText UnicodeTextFromUnicodeString(const icu::UnicodeString& s);

// Index of the first unpaired surrogate at or after `start`, or the length
// when there is none.
int SpanStructurallyValid(const icu::UnicodeString& s, int start = 0);
bool IsStructurallyValid(const icu::UnicodeString& s);
// Replaces every unpaired surrogate with `replace_char`, which must be a
// BMP code point that is not a surrogate.
void CoerceToStructurallyValid(icu::UnicodeString* s, UChar32 replace_char);

}  // namespace i18n_utils

#endif  // I18N_UTILS_INTERNAL_UNICODESTRING_H_
