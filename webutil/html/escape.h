// Making text safe for HTML, and decoding HTML character references back
// into UTF-8: the older decoder (HTML 4 rules over a fixed name table) and
// the HTML5 decoder (every HTML5 name, text-content and attribute rules).
// Lengths are bytes.
#ifndef WEBUTIL_HTML_ESCAPE_H_
#define WEBUTIL_HTML_ESCAPE_H_

#include <string>

#include "absl/strings/string_view.h"
#include "util/utf8/internal/htmlutils.h"

namespace webutil {
namespace html {

// Escaping: " & ' < > become &quot; &amp; &#39; &lt; &gt;, and ASCII white
// space a blank. Into a caller's buffer, a character is written only while
// more than 6 bytes of room remain, then a NUL; returns the bytes before
// the NUL (0, with the buffer untouched, when dst_len is 0).
int EscapeString(const char* src, int len, char* dst, int dst_len);
void EscapeString(const char* src, int len, std::string* dst);
void EscapeString(absl::string_view src, std::string* dst);
std::string EscapeString(absl::string_view src);
void EscapeStringAndAppend(absl::string_view src, std::string* dst);

// As EscapeString, but white space stays.
int EscapeStringForPRE(const char* src, int len, char* dst, int dst_len);
void EscapeStringForPRE(const char* src, int len, std::string* dst);
void EscapeStringForPRE(absl::string_view src, std::string* dst);
std::string EscapeStringForPRE(absl::string_view src);
void EscapeStringForPREAndAppend(absl::string_view src, std::string* dst);

// As EscapeStringForPRE, with a backslash before the escaped quotes; the
// buffer form needs more than 7 bytes of room per character.
int EscapeStringForJavaScript(const char* src, int len, char* dst,
                              int dst_len);
void EscapeStringForJavaScript(const char* src, int len, std::string* dst);
void EscapeStringForJavaScript(absl::string_view src, std::string* dst);
std::string EscapeStringForJavaScript(absl::string_view src);

// A new[] array of EscapeStringAllocSize(strlen(src)) bytes holding the
// escaped, NUL-terminated text; free it with delete[].
char* EscapeStringAlloc(const char* src);
char* EscapeStringAllocForPRE(const char* src);
// 6n+1, or 2147483647 when that does not fit.
int EscapeStringAllocSize(int n);

// True when text holds one of < > & " '.
bool ShouldEscapeString(absl::string_view text);

// The repair of a numeric reference's code point (the base library's).
using ::utf8::FixUnicodeValue;

// The digits of a numeric reference in [begin, end), leading zeros
// skipped: -1 without a significant digit, U+FFFD for a value beyond the
// signed 32-bit range (or of 9 decimal digits), else FixUnicodeValue of it.
// *after is set to the end of the digits.
int strto32_base16(const char* begin, const char* end, const char** after);
int strto32_base10(const char* begin, const char* end, const char** after);

// Older decoding. The code point of the reference at text[0, len) and the
// bytes it spans, or -1 (*consumed then 0 when text[0] is not "&", else 1).
int ReadEntity(const char* text, int len, int* consumed);
// Decodes at most one reference into dst: see the .cc.
void UnescapeChar(const char* text, int len, int* consumed, char* dst,
                  int dst_len, int* written);
void UnescapeString(const char* text, int len, std::string* out);
void UnescapeString(absl::string_view text, std::string* out);
std::string UnescapeString(absl::string_view text);

// HTML5 decoding of text content and of attribute values.
std::string UnescapeData(absl::string_view text);
std::string UnescapeAttribute(absl::string_view text);
// One step of UnescapeData: copies one byte, or decodes the reference at
// an "&" (copying the "&" when it starts none), consuming it from *rest.
// True only when a reference was decoded.
bool UnescapeDataChar(absl::string_view* rest, std::string* out);

// True, with the replacement text, when name + ";" is an HTML5 name.
bool LookupCharName(absl::string_view name, absl::string_view* text);

// True when a comma-separated piece of value, trimmed of ASCII white
// space, equals keyword ignoring ASCII case.
bool AttrIncludesKeyword(absl::string_view value, absl::string_view keyword);

}  // namespace html
}  // namespace webutil

#endif  // WEBUTIL_HTML_ESCAPE_H_
