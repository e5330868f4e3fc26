// Letters, case and capitalisation over UTF-8 text: whether a character is
// a letter, case conversion by character and by string, the capitalisation
// class of a word, case-insensitive comparison and fingerprints, and
// half-width/full-width conversion.
//
// Lower-casing goes through UniLib::ToLowerHack (full-width digits and
// Latin letters become ASCII), with half-width katakana made full width
// while --ja_normalize is set (the default). Invalid UTF-8 never fails an
// operation: character converters log and emit a blank, the capitalisation
// class is taken of a repaired copy, and letter tests answer false.
//
// Character lengths come from the lead byte (high nibble 0x0-0xB: 1,
// 0xC-0xD: 2, 0xE: 3, 0xF: 4).
#ifndef I18N_UTF8_LETTER_H_
#define I18N_UTF8_LETTER_H_

#include <cstdint>
#include <string>

#include "absl/flags/declare.h"
#include "absl/strings/string_view.h"

class OffsetMap;

ABSL_DECLARE_FLAG(bool, ja_normalize);

// Letters below U+0080: '+', the digits, A-Z, '_' and a-z.
extern const bool ASCII_Letters[128];

// A code point is a letter when it is in ASCII_Letters, or above U+007F and
// a Unicode letter (UnicodeProps::IsLetter). Negative values are not.
bool IsQuillonLetter(int c);
// *is_cjk: c is a CJK letter; true for those and for other letters.
bool IsQuillonLetter(int c, bool* is_cjk);
bool IsQuillonCJKCharacter(int c);
// A letter that is not a CJK letter.
bool IsQuillonNonCJKCharacter(int c);

// The first character of [s, end): *cp its code point, *len its length
// (for ill-formed bytes the lead and the continuation bytes after it);
// *is_cjk, when given, whether it is a CJK letter. For s >= end, *cp is
// U+FFFD and *len 0. Returns whether it is a letter.
bool IsQuillonUTF8Letter(const char* s, const char* end, int* cp, int* len,
                         bool* is_cjk);
bool IsQuillonUTF8Letter(const char* s, const char* end, int* cp, int* len);
bool IsQuillonUTF8Letter(const char* s, const char* end, int* len);
bool IsQuillonUTF8Letter(const char* s, const char* end, bool* is_cjk,
                         int* len);
// On NUL-terminated text.
bool IsQuillonUTF8Letter(const char* s);
bool IsQuillonUTF8Letter(const char* s, bool* is_cjk);
// For a character known to be complete.
bool IsQuillonUTF8LetterKnownLength(const char* s, const char* end);
bool IsQuillonUTF8LetterKnownLength(const char* s, const char* end,
                                    bool* is_cjk);

// Skips to the first letter or ASCII digit and sets *term to the run of
// letters and digits from there. Returns the bytes consumed up to the end
// of the term, or 0 (term unchanged) when there is no letter.
int LeadingQuillonUTF8Term(absl::string_view text, absl::string_view* term);

// Whole strings: upper case (UniLib::ToUpper) and lower case.
std::string UTF8ToUpper(const char* s, int len);
void UTF8ToUpper(const char* s, int len, std::string* out);
std::string UTF8UpperString(absl::string_view s);
void UTF8UpperString(std::string* s);
std::string UTF8ToLower(const char* s, int len);
void UTF8ToLower(const char* s, int len, std::string* out);
std::string UTF8LowerString(absl::string_view s);
void UTF8LowerString(std::string* s);
// Into a buffer of at least len bytes; returns 241 when everything was
// converted, 239 when out was too small.
int UTF8ToLower(const char* s, int len, char* out, int out_len, int* filled);

// Converts the first character of s[0, len) into out[0, out_max): on valid
// text as UniLib::ToUpper or the lower-case hack; a character that is cut
// off or ill-formed is logged and becomes one blank (1 consumed, 1 filled).
// Nothing is done (0 and 0) when len or out_max is below 1.
enum Direction { kDownward = 0, kUpward = 1 };
void UTF8CharConvertCase(const char* s, char* out, int len, int out_max,
                         int* consumed, int* filled, Direction dir);
void UTF8CharToUpper(const char* s, char* out, int len, int out_max,
                     int* consumed, int* filled);
void UTF8CharToLower(const char* s, char* out, int len, int out_max,
                     int* consumed, int* filled);
void UTF8CharToLower(const char* s, char* out, int len, int* consumed,
                     int* filled);  // out holds 4 bytes
void UTF8CharToLower(const unsigned char* s, unsigned char* out, int len,
                     int out_max, int* consumed, int* filled);
void UTF8CharToLower(const unsigned char* s, unsigned char* out, int len,
                     int* consumed, int* filled);
void UTF8UpperFirstChar(std::string* s);

// The case of the first character; false for an empty text or one whose
// first character does not decode.
bool UTF8IsFirstCharUpper(const char* s);  // NUL-terminated
bool UTF8IsFirstCharLower(const char* s);
bool UTF8IsFirstCharTitlecase(const char* s);
bool UTF8IsFirstCharUpper(const char* s, int len);
bool UTF8IsFirstCharLower(const char* s, int len);
bool UTF8IsFirstCharTitlecase(const char* s, int len);

// Lead-byte length of the first character; 0 for an empty text.
int UTF8FirstLetterNumBytes(const char* s);  // NUL-terminated
int UTF8FirstLetterNumBytes(const char* s, int len);

// Start index of the character of buf that ends at pos, or -1 when no
// whole character ends there.
int PreviousUTF8CharInBuffer(const char* buf, int pos);

// Capitalisation class of a word: 0 all cased letters lower case, 1 all
// upper (or title) case, 2 first upper and the rest lower, 3 mixed, 4 no
// cased letter. Title-case letters count as upper case in the first two
// cased positions and are ignored after them.
int GetCapitalizationFromUTF8String(const char* s, int len);

// Orders by the lower-case form of each character in turn: by its byte
// length first, then by its bytes; a proper prefix sorts first.
int UTF8CompareIgnoreCase(absl::string_view a, absl::string_view b);

// Fingerprint of UniLib::ToLower of the text.
uint64_t UTF8FingerprintIgnoreCase(const char* s, unsigned len);
uint64_t UTF8FingerprintIgnoreCase(absl::string_view s);

// Width. html: the text is HTML, so the full-width forms of the five
// HTML-significant characters become character references.
void UTF8FullWidthASCIIToHalfWidth(absl::string_view s, bool html,
                                   std::string* out);
void UTF8FullWidthAlphaNumToHalfWidth(std::string* s);
void UTF8FullWidthKatakanaToHalfWidth(absl::string_view s, std::string* out);
// Half-width katakana U+FF61-U+FF9F to full width; a base letter followed
// by a voiced or semi-voiced sound mark becomes the combined letter where
// one exists.
void UTF8HalfWidthKatakanaToFullWidth(absl::string_view in, std::string* out);

// Lower-casing that also records its edits into an optional offset map.
namespace util_utf8_deprecated {

std::string UTF8ToLower(const char* s, int len, OffsetMap* map);
void UTF8ToLower(const char* s, int len, std::string* out, OffsetMap* map);
std::string UTF8LowerString(absl::string_view s, OffsetMap* map);
void UTF8LowerString(std::string* s, OffsetMap* map);
// Returns 241 when everything was converted, 239 when out was too small
// (out_len must be at least len to start).
int UTF8ToLower(const char* s, int len, char* out, int out_len, int* filled);
// Lower-cases buf[0, len) in place and sets *out_len to the new length.
// Some characters grow when lower-cased: when the result does not fit in
// len bytes, returns false and leaves buf unchanged (*out_len = len).
bool UTF8ToLower(char* buf, int len, int* out_len);
bool UTF8ToLower(unsigned char* buf, int len, int* out_len);

}  // namespace util_utf8_deprecated

#endif  // I18N_UTF8_LETTER_H_
