// Byte-wise work on UTF-8 text and its conversions to and from code
// points, Latin-1 and UCS-2.
//
// Character lengths come from the lead byte alone (high four bits 0x0-0xB:
// 1, 0xC-0xD: 2, 0xE: 3, 0xF: 4), so stepping does not validate. Decoding
// yields U+FFFD for an ill-formed sequence (one byte) or one cut off by the
// length limit; a decode has failed when it yields U+FFFD from anything
// but the three bytes of an encoded U+FFFD. Nothing here fails on bad
// text: results are false, 0 or U+FFFD.
#ifndef I18N_UTF8_ENCODINGUTILS_H_
#define I18N_UTF8_ENCODINGUTILS_H_

#include <string>
#include <vector>

#include "absl/strings/cord.h"
#include "absl/strings/string_view.h"

class EncodingUtils {
 public:
  // Validity and classification.
  static bool IsUTF8String(const char* s, int len);  // structurally valid
  // True for len 0; `text_len` must not be negative.
  static bool IsASCII7BIT(const char* text, int text_len);
  static bool HasBothASCIIAndNonASCIIChars(const char* text, int len);
  // [begin, end) ends inside a character; *trailing is the number of bytes
  // after the last complete one.
  static bool IsTruncatedUTF8(const char* begin, const char* end,
                              int* trailing);
  static bool HasCJKChars(const char* s, int len);
  static bool HasThaiChars(const char* s, int len);
  static bool IsFirstLetterCJK(const char* s, int len);
  static bool IsLastLetterCJK(const char* s, int len);

  // s[0, len) is exactly one valid character of the class.
  static bool IsUTF8Quote(const char* s, int len);
  static bool IsUTF8Hyphen(const char* s, int len);
  static bool IsUTF8SoftHyphen(const char* s, int len);
  static bool IsUTF8Apostrophe(const char* s, int len);
  static bool IsUTF8Ignore(const char* s, int len);
  static bool IsUTF8Whitespace(const char* s, int len);
  // Quotation marks (19), hyphens and dashes (6), soft hyphens (U+00AD,
  // U+1806), apostrophes (U+0027, U+2019) and characters to ignore (the
  // soft hyphens and the zero-width joiners).
  static bool IsQuote(int c);
  static bool IsHyphen(int c);
  static bool IsSoftHyphen(int c);
  static bool IsApostrophe(int c);
  static bool IsIgnore(int c);

  // Single characters. The decoders return the byte count.
  static int DecodeUTF8Char(const char* s, int* cp);  // no length limit
  static int DecodeUTF8Char(const char* s, int len, int* cp);
  // begin >= end: *len = 0 and false; a failed decode: *len = 1 and false.
  static bool IsBeginWithUTF8Char(const char* begin, const char* end, int* len);
  // *cp = 0 and *len = 1 on failure.
  static bool GetUnicodeForUTF8Char(const char* begin, const char* end,
                                    int* len, int* cp);
  // Writes 1-4 bytes (U+FFFD for a negative value, a surrogate or a value
  // above U+10FFFF); returns their number.
  static int EncodeAsUTF8Char(int c, char* out);
  // Bytes that are not interchange-valid Latin-1 give U+FFFD.
  static int Latin1CharToUTF8Char(char b, char* out);
  // 0x80-0x9F are read as Windows-1252.
  static int UCS2CharToUTF8Char(unsigned short u, char* out);
  // 0 (and *out unchanged) for a failed decode or a character above
  // U+FFFF.
  static int UTF8CharToUCS2Char(const char* s, int len, unsigned short* out);
  static bool UTF8ToLatin1(const char* s, int len, char* out);

  // Stepping, counting and cutting.
  static const char* AdvanceOneUTF8Character(const char* p);
  // Stops early at a NUL byte.
  static const char* AdvanceUTF8Characters(const char* p, int n);
  // The nearest position before p that is not a continuation byte, not
  // before begin.
  static const char* BackUpOneUTF8Character(const char* begin, const char* p);
  // Bytes that are not continuation bytes.
  static int UTF8StrLen(absl::string_view s);
  static int UTF8StrLen(const absl::Cord& c);
  // Characters decoded before len bytes are used, a NUL byte or a failed
  // decode.
  static int UTF8StrLen(const char* s, int len);
  // Keeps the first n characters; false, changing nothing, when there are
  // not more than n.
  static bool TruncateUTF8String(std::string* s, int n);
  // Cuts the NUL-terminated s to at most `max` bytes ending in "...",
  // preferably at white space in its last twelve bytes; returns the new
  // length. Characters that are not interchange-valid become "?".
  static int ClipUTF8String(char* s, int max);
  static int ClipUTF8String(std::string* s, int max);
  // Failed decodes give U+FFFD and advance one byte.
  static void DecodeUTF8(const char* s, int len, std::vector<int>* out);
  static void DecodeUTF8(absl::string_view s, std::vector<int>* out);
  static std::string EncodeAsUTF8(const int* cps, int n);
  static std::string EncodeLatin1AsUTF8(const char* s, int len);
  static std::string EncodeLatin1AsUTF8(absl::string_view s);
  // ASCII is copied, other characters become "&#<decimal>;"; bytes that are
  // not valid UTF-8 become blanks first.
  static void ConvertToHtmlEntityDetectCopyASCII(const char* s, int len,
                                                 std::string* out);

  // Display widths (1 or 2 columns).
  static int UnicodeCharWidth(wchar_t c);
  static int UTF8StrWidth(const char* s, int len);
  static int UTF8StrWidth(const char* s);  // NUL-terminated
  static const char* AdvanceUTF8Width(const char* s, int width);
};

#endif  // I18N_UTF8_ENCODINGUTILS_H_
