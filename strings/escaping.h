// Binary-to-text encodings that Abseil does not offer: Base32 (standard and
// extended-hex alphabets, RFC 4648), Base64 length and padding variants,
// lowercase hexadecimal and strings of binary digits. Base64 proper and
// C-style escaping come from absl/strings/escaping.h.
#ifndef STRINGS_ESCAPING_H_
#define STRINGS_ESCAPING_H_

#include <cstddef>
#include <string>

#include "absl/strings/string_view.h"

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

}  // namespace VANTRx_strings

#endif  // STRINGS_ESCAPING_H_
