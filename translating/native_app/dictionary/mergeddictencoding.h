// Conversions between UTF-8 and a merged dictionary's private character
// encoding (one- or two-byte code units), and the encoding's case, accent
// and hash-class tables. Pure functions over the read-only Encoding segment.
#ifndef TRANSLATING_NATIVE_APP_DICTIONARY_MERGEDDICTENCODING_H_
#define TRANSLATING_NATIVE_APP_DICTIONARY_MERGEDDICTENCODING_H_

#include <cstdint>
#include <string>

#include "absl/strings/string_view.h"
#include "translating/native_app/dictionary/mergeddictformat.h"

namespace translating::native_app::mergeddict {

// Index of key among the first count ascending values, or -1.
int BinarySearchFromUni(const uint16_t* values, int count, int key);

// The internal code of a code point, or -1 when the encoding lacks it.
int ToInternal(const EncodingSegment& enc, int code_point);
// Of the first character of well-formed UTF-8 text.
int ToInternal(const EncodingSegment& enc, const char* utf8);

// The length comes from the lead byte alone: the text must be well-formed
// and hold the whole character.
int GetUTF8Char(const char* utf8);
int NextUTF8Char(const char** utf8);

// Tables indexed by codes 0-255; above 255 ToUpper/ToLower return the code,
// ToUnaccented and ToHash -1, ToHashClamp 0.
int ToUpper(const EncodingSegment& enc, int code);
int ToLower(const EncodingSegment& enc, int code);
int ToUnaccented(const EncodingSegment& enc, int code);
int ToHash(const EncodingSegment& enc, int code);
// Classes below 0 count as class 0.
int ToHashClamp(const EncodingSegment& enc, int code);
// The representative code of a class 0-31; '?' otherwise.
int FromHash(const EncodingSegment& enc, int hash_class);
int ToUnicode(const EncodingSegment& enc, int code);

// "-BOGUS_charactersize-" for a character size other than 1 or 2.
std::string InternalToUTF8(const EncodingSegment& enc, absl::string_view s);
// U+1E9E appends "SS".
void AppendUTF8Char(int code_point, std::string* out);
std::string ToUTF8(int code_point);
// "-BOGUS-" when a character is outside the encoding or cut by the end of
// the text; "-BOGUS_charactersize-" for a bad character size.
std::string UTF8ToInternal(const EncodingSegment& enc, absl::string_view text);
std::string UTF8ToCapsUTF8(const EncodingSegment& enc, const std::string& s);
// Bytes that are not continuation bytes.
int UTF8CharCount(absl::string_view s);
// Thai, Lao and U+3000..U+FFFF: scripts written without spaces.
bool IsUnsegmentedLanguageChar(int code_point);
// A blank after each such character, unless last or before a blank.
std::string MakePhraseCharPerWord(absl::string_view text);

}  // namespace translating::native_app::mergeddict

#endif  // TRANSLATING_NATIVE_APP_DICTIONARY_MERGEDDICTENCODING_H_
