// Binary-to-text encodings that Abseil does not offer: Base32 (standard and
// extended-hex alphabets, RFC 4648), Base64 length and padding variants,
// lowercase hexadecimal and strings of binary digits. Base64 proper and
// C-style escaping come from absl/strings/escaping.h.
#ifndef STRINGS_ESCAPING_H_
#define STRINGS_ESCAPING_H_

#include <cstddef>
#include <string>

#include "absl/strings/string_view.h"
#include "strings/charmap.h"

namespace VANTRx_strings {

// ---- Base32 ----------------------------------------------------------------

// Encode into a caller buffer; the number of characters written (a multiple
// of 8), or 0 when `dest` is too small.
size_t Base32Escape(const unsigned char* src, size_t szsrc, char* dest,
                    size_t szdest);
size_t Base32HexEscape(const unsigned char* src, size_t szsrc, char* dest,
                       size_t szdest);
// Replace `*dest` with the encoding; always true.
bool Base32Escape(const std::string& src, std::string* dest);
bool Base32HexEscape(const std::string& src, std::string* dest);

// Decoders accept lower case and missing padding. Refused: characters
// outside the alphabet, a final group of 1, 3 or 6 characters, padding that
// does not complete the final group to 8, and anything after padding. The
// buffer form returns the bytes written, or -1 on a refused text or a
// too-small `dest`. The string forms leave `*dest` empty and return false
// on failure.
long Base32Unescape(const char* src, long slen, char* dest, long szdest);
bool Base32Unescape(const char* src, long slen, std::string* dest);
bool Base32Unescape(absl::string_view src, std::string* dest);
bool Base32HexUnescape(const std::string& src, std::string* dest);

size_t CalculateBase32EscapedLen(size_t len);

// Fixed-size groups in the standard alphabet; no terminators are written and
// the Base32 digits read are not validated.
void FiveBytesToEightBase32Digits(const unsigned char* in, char* out);
void EightBase32DigitsToFiveBytes(const char* in, unsigned char* out);
void EightBase32DigitsToTenHexDigits(const char* in, char* out);
void TenHexDigitsToEightBase32Digits(const char* in, char* out);

// ---- Base64 additions -------------------------------------------------------

// Length of the Base64 text of `len` bytes, capped at 2147483647; 0 for a
// negative length.
size_t CalculateBase64EscapedLen(long len, bool do_padding);
size_t CalculateBase64EscapedLen(long len);

// Web-safe alphabet ("-", "_") with '=' padding.
void WebSafeBase64EscapeWithPadding(absl::string_view src, std::string* dest);
// Standard alphabet ("+", "/") without padding.
void LegacyBase64EscapeWithoutPadding(absl::string_view src, std::string* dest);

// ---- Hexadecimal (lowercase digits, high nibble first) ----------------------

void b2a_hex(const unsigned char* from, char* to, long num);
std::string b2a_hex(const char* from, long num);
void b2a_hex(const unsigned char* from, std::string* to, long num);

// Lenient readers of 2 * num characters: a non-hex character counts as 0.
void a2b_hex(const char* from, unsigned char* to, long num);
void a2b_hex(const char* from, char* to, long num);
void a2b_hex(const char* from, std::string* to, long num);

// Hex of the first min(bytes.size(), bytes_to_read) bytes.
void ByteStringToAscii(absl::string_view bytes, long bytes_to_read,
                       std::string* out);
// Strict decoder: false on an odd length (empty `*out`) or at the first
// invalid pair (`*out` keeps the bytes before it).
bool ByteStringFromAscii(absl::string_view hex, std::string* out);

// ---- Binary digits ----------------------------------------------------------

// Eight '0'/'1' characters per byte, most or least significant bit first.
std::string b2a_bin(const std::string& bytes, bool byte_order_msb);
// The inverse: '0' is a 0 bit, any other character a 1 bit; a NUL character
// ends the input.
std::string a2b_bin(const std::string& bits, bool byte_order_msb);

// ---- Text escaping ----------------------------------------------------------
// C escapes, backslash escaping of chosen characters, the MIME decoders,
// file-name and shell-word escaping, line endings and CSV fields.

// The bytes EscapeFileName keeps as they are: "-", ".", digits, letters, "_".
extern const ztl::Charmap escape_file_name_exceptions;
// The characters a shell word may hold unquoted.
extern const char kDontNeedShellEscapeChars[];

// Appends absl::CEscape(src) to `*dest`.
void CEscapeAndAppend(absl::string_view src, std::string* dest);

// absl::CUnescape, except that an escape of value zero ("\0", "\x00",
// "\u0000", ...) is copied unchanged, so the result never holds a NUL that
// unescaping made. False with Abseil's message in `*error` (when given) on a
// malformed escape. The array form writes at most source.size() bytes into
// `dest`, which may be the source itself, and stores the length.
bool CUnescapeForNullTerminatedString(absl::string_view source,
                                      std::string* dest, std::string* error);
bool CUnescapeForNullTerminatedString(absl::string_view source, char* dest,
                                      long* dest_len, std::string* error);

// Unescapes the NUL-terminated `source` into `dest` (which may equal
// `source`) and NUL-terminates it; returns the bytes written before the NUL.
// Every malformed sequence is logged at error severity, contributes nothing
// and is passed over; the function never fails.
long UnescapeCEscapeSequences(const char* source, char* dest);
// The same from `src` (up to its first NUL) into `*dest`.
long UnescapeCEscapeString(const std::string& src, std::string* dest);
std::string UnescapeCEscapeString(const std::string& src);

namespace strings_internal {
// Writes the UTF-8 form of `c` (no range check); returns its length, 1 to 4.
int EncodeUTF8Char(char* buf, char32_t c);
}  // namespace strings_internal

// Appends `src` with a backslash before every special character (`c`, or a
// member of `charmap`); other backslashes are not doubled.
void BackslashEscape(absl::string_view src, unsigned char c, std::string* dest);
void BackslashEscape(absl::string_view src, const ztl::Charmap& charmap,
                     std::string* dest);
// Appends `src` without the backslashes that precede special characters.
void BackslashUnescape(absl::string_view src, unsigned char c,
                       std::string* dest);
void BackslashUnescape(absl::string_view src, const ztl::Charmap& charmap,
                       std::string* dest);
// Position of the first special character that no backslash escapes, or
// npos. When the backslash itself is special, a run of backslashes pairs up
// and an odd one out is the answer.
size_t BackslashUnescapedFind(absl::string_view src, unsigned char c);
size_t BackslashUnescapedFind(absl::string_view src,
                              const ztl::Charmap& charmap);

// MIME quoted-printable text ("=XX", soft line breaks "=\n" and "=\r\n");
// scanning stops at a NUL.
std::string QuotedPrintableUnescape(absl::string_view src);
// The Q encoding of encoded words: as above, "_" is a space and "=\n" is
// not a soft break.
std::string QEncodingUnescape(absl::string_view src);

// Appends `src` as a file name: '/' as '~', bytes outside
// escape_file_name_exceptions as "%xx".
void EscapeFileName(absl::string_view src, std::string* dst);
// Appends the inverse; a '%' without two characters after it stays.
void UnescapeFileName(absl::string_view src, std::string* dst);

// `src` as one POSIX shell word, quoted only when needed.
std::string ShellEscape(absl::string_view src);

// "\r\n" and lone "\r" become "\n"; with `auto_end_last_line`, non-empty
// text that does not end in "\n" gets one.
void CleanStringLineEndings(std::string* str, bool auto_end_last_line);
// Appends the cleaned form of `src` to `*dst`.
void CleanStringLineEndings(const std::string& src, std::string* dst,
                            bool auto_end_last_line);

// Copies the NUL-terminated `src` into `dest` with every '"' doubled, and
// NUL-terminates it. Returns the characters written (without the NUL), or
// -1, writing nothing, when they and the NUL do not fit in `dest_len` bytes.
long EscapeStrForCSV(const char* src, char* dest, long dest_len);

}  // namespace VANTRx_strings

#endif  // STRINGS_ESCAPING_H_
