// Two levels of UTF-8 validity, and repair of text that lacks them.
//
// Structurally valid: well-formed UTF-8 as the Unicode Standard defines it
// (no overlong forms, no encoded surrogates, nothing above U+10FFFF, no
// stray continuation bytes, no truncated sequences); NUL and controls are
// allowed. Interchange valid: structurally valid and free of the controls
// other than TAB, LF, FF and CR, of DEL and the C1 controls, of surrogates,
// of U+FDD0-U+FDEF and of the last two code points of every plane.
//
// A "span" is the length of the longest valid prefix.
//
// The conversions (case, width, escaping) accept any bytes: text that is
// not structurally valid is logged and converted with every bad byte
// replaced by a blank. Their buffer forms take (src, src_len, dst, dst_len,
// ..., &bytes_consumed, &bytes_filled); the case conversions need dst_len
// >= src_len to start and return 241 when everything was converted or 239
// when dst was too small (continue from the consumed bytes with more
// room). The string forms grow their output as needed.
#ifndef UTIL_UTF8_INTERNAL_UNILIB_H_
#define UTIL_UTF8_INTERNAL_UNILIB_H_

#include <cstdint>
#include <string>

#include "absl/strings/cord.h"
#include "absl/strings/string_view.h"
#include "util/utf8/internal/utf8statetable.h"

class OffsetMap;

// Nonzero for the interchange-valid code points of Latin-1: 0x09, 0x0A,
// 0x0C, 0x0D, 0x20-0x7E and 0xA0-0xFF.
extern const uint8_t kValidLatin1Tbl[256];

class UniLib {
 public:
  static bool IsTrailByte(char c) {
    return (static_cast<uint8_t>(c) & 0xC0) == 0x80;
  }

  static bool IsStructurallyValid(const char* p, int len) {
    return SpanStructurallyValid(p, len) == len;
  }
  static bool IsStructurallyValid(absl::string_view text) {
    return IsStructurallyValid(text.data(), text.size());
  }
  static int SpanStructurallyValid(const char* p, int len);
  static int SpanStructurallyValid(absl::string_view text) {
    return SpanStructurallyValid(text.data(), text.size());
  }
  // Chunk by chunk; a character may be split between chunks.
  static bool CordIsStructurallyValid(const absl::Cord& cord);

  static bool IsInterchangeValid(const char* p, int len) {
    return SpanInterchangeValid(p, len) == len;
  }
  static bool IsInterchangeValid(absl::string_view text) {
    return IsInterchangeValid(text.data(), text.size());
  }
  static bool IsInterchangeValid(int code_point);
  static int SpanInterchangeValid(const char* p, int len);
  static int SpanInterchangeValid(absl::string_view text) {
    return SpanInterchangeValid(text.data(), text.size());
  }

  // Every byte is TAB, LF, FF, CR or 0x20-0x7E.
  static bool IsInterchangeValid7BitAscii(const char* p, int len);
  static bool IsInterchangeValid7BitAscii(absl::string_view text) {
    return IsInterchangeValid7BitAscii(text.data(), text.size());
  }
  static int SpanInterchangeValid7BitAscii(const char* p, int len);
  static int SpanInterchangeValid7BitAscii(absl::string_view text) {
    return SpanInterchangeValid7BitAscii(text.data(), text.size());
  }

  // Every byte is marked in kValidLatin1Tbl (true for len <= 0).
  static bool IsValidLatin1(const char* p, int len);

  // The first character of `text` decodes to a Unicode scalar value; the
  // bytes after it are not examined.
  static bool IsUTF8ValidCodepoint(absl::string_view text);

  // Copy src to dst (which may equal src), replacing every byte that is not
  // part of a valid character with replace_char (printable ASCII), so the
  // length never changes. dst_bytes must be at least src_bytes. Returns
  // src_bytes.
  static int CoerceToStructurallyValid(const char* src, int src_bytes,
                                       char replace_char, char* dst,
                                       int dst_bytes);
  static std::string CoerceToStructurallyValid(const char* p, int len,
                                               char replace_char);
  static void CoerceToStructurallyValid(std::string* text, char replace_char);
  // `text` itself when valid, else the repaired text, held in *scratch.
  static absl::string_view MaybeCoerceToStructurallyValid(
      absl::string_view text, std::string* scratch, char replace_char);
  // Replaces each maximal subpart of an ill-formed sequence with U+FFFD.
  static std::string CoerceToStructurallyValidWithFFFD(absl::string_view text);
  static std::string& CoerceToStructurallyValidWithFFFD(std::string* text);

  static int CoerceToInterchangeValid(const char* src, int src_bytes,
                                      char replace_char, char* dst,
                                      int dst_bytes);
  static std::string CoerceToInterchangeValid(const char* p, int len,
                                              char replace_char);
  static std::string CoerceToInterchangeValid(absl::string_view text,
                                              char replace_char) {
    return CoerceToInterchangeValid(text.data(), text.size(), replace_char);
  }
  static void CoerceToInterchangeValid(std::string* text, char replace_char);

  // The largest length <= pos that ends on a complete character.
  static int CompleteCharLength(const char* p, int pos);

  // The characters at a and b have the same bytes (length from a's lead
  // byte; comparison stops at a NUL byte).
  static bool UTF8CharEqual(const char* a, const char* b);

  // Full case folding ("Straße" to "strasse").
  static int ToFolded(const char* src, int src_len, char* dst, int dst_len,
                      int* bytes_consumed, int* bytes_filled);
  static std::string ToFolded(const char* p, int len);
  static std::string ToFolded(absl::string_view text);

  // Simple lower-case mapping; every length change is recorded into
  // `offset_map` when it is not null.
  static int ToLower(const char* src, int src_len, char* dst, int dst_len,
                     int* bytes_consumed, int* bytes_filled,
                     OffsetMap* offset_map = nullptr);
  static std::string ToLower(const char* p, int len);
  static std::string ToLower(absl::string_view text);

  // Lower case that also turns full-width digits and Latin letters into
  // ASCII and, when `japanese` is set, half-width katakana into full width
  // (folding a following voiced or semi-voiced sound mark into the letter).
  static int ToLowerHack(const char* src, int src_len, bool japanese,
                         char* dst, int dst_len, int* bytes_consumed,
                         int* bytes_filled, OffsetMap* offset_map);
  static std::string ToLowerHack(const char* p, int len, bool japanese,
                                 OffsetMap* offset_map = nullptr);

  // Simple upper-case and title-case mappings of every character.
  static int ToUpper(const char* src, int src_len, char* dst, int dst_len,
                     int* bytes_consumed, int* bytes_filled);
  static std::string ToUpper(const char* p, int len);
  static std::string ToUpper(absl::string_view text);
  static std::string ToTitle(const char* p, int len);

  // Full-width forms (and the ideographic space) to their ordinary forms.
  // Unless the text is plain text, the full-width quotation mark,
  // ampersand, apostrophe, less-than and greater-than signs become
  // "&quot;", "&amp;", "&apos;", "&lt;" and "&gt;". Nothing is done when
  // dst_len < src_len.
  static void FullwidthToHalfwidth(const char* src, int src_len, char* dst,
                                   int dst_len, bool plain_text,
                                   int* bytes_consumed, int* bytes_filled);
  static std::string FullwidthToHalfwidth(const char* p, int len,
                                          bool plain_text);
  // Full-width digits and Latin letters only.
  static void FullwidthAlphanumToHalfwidth(const char* src, int src_len,
                                           char* dst, int dst_len,
                                           int* bytes_consumed,
                                           int* bytes_filled);
  static std::string FullwidthAlphanumToHalfwidth(const char* p, int len);
  // Full-width katakana and Japanese punctuation to half width; voiced
  // letters become the base letter and a sound mark.
  static void FullwidthKatakanaToHalfwidth(const char* src, int src_len,
                                           char* dst, int dst_len,
                                           int* bytes_consumed,
                                           int* bytes_filled);
  static std::string FullwidthKatakanaToHalfwidth(const char* p, int len);

  // Escapes text into printable ASCII: LF, CR, TAB, the double quote, the
  // apostrophe and the backslash become a backslash and n, r, t, the quote
  // or a backslash; other characters outside 0x20-0x7E become a backslash,
  // "u" and 4 upper-case hex digits, or "U" and 8 above U+FFFF. The buffer
  // form stops before a character whose escape does not fit.
  static void UTF8EscapeString(const char* src, int src_len, char* dst,
                               int dst_len, int* bytes_consumed,
                               int* bytes_filled);
  static std::string UTF8EscapeString(absl::string_view text);
  static std::string UTF8EscapeString(const char* p, int len);

 private:
  // Copies the prefix that the scan machine passes, then converts the rest
  // with the conversion machine.
  static void ApplyWideCompatibility(const char* src, int src_len, char* dst,
                                     int dst_len, bool plain_text,
                                     int* bytes_consumed, int* bytes_filled,
                                     const UTF8StateMachineObj& scan,
                                     const UTF8StateMachineObj& convert);
};

#endif  // UTIL_UTF8_INTERNAL_UNILIB_H_
