// UTF-8 and ASCII helpers of the input engine for keys, candidate strings
// and user input.
//
// "Stepping" moves from one character to the next by the high four bits of
// its lead byte (0x00-0xBF one byte, 0xC0-0xDF two, 0xE0-0xEF three,
// 0xF0-0xFF four) without validating what it skips; a character cut short
// by the end of the text (or, for the unbounded steps, by a zero byte) ends
// there. "Decoding" goes through UnicodeText, which repairs ill-formed
// input. ASCII classes are Abseil's; bytes 0x80 and above are in none.
#ifndef I18N_INPUT_ENGINE_LIB_INTERNAL_STRING_UTILS_H_
#define I18N_INPUT_ENGINE_LIB_INTERNAL_STRING_UTILS_H_

#include <string>
#include <vector>

#include "absl/strings/string_view.h"

namespace i18n_input {
namespace engine {
namespace string_utils {

// Over zero-terminated text: one step, never past a zero byte inside the
// character.
const char* AdvanceOneUTF8Character(const char* p);
// Up to n steps, stopping at a zero byte.
const char* AdvanceUTF8Characters(const char* p, int n);
// Up to n steps while before `end`; never past `end`.
const char* SafeAdvanceUTF8Characters(const char* p, int n, const char* end);
// The byte offset after n steps from the start of `s`, stopping at its end
// or at a zero byte.
int GetUTF8ByteIndex(absl::string_view s, int n);

// `length` characters after the first `start` (a negative length: to the
// end); always inside `s`.
absl::string_view UTF8Substring(absl::string_view s, int start, int length);
absl::string_view UTF8Prefix(absl::string_view s, int n);
absl::string_view UTF8Suffix(absl::string_view s, int start);
// Appends characters start .. end - 1; false, `out` unchanged, when start is
// negative or not below end, or `s` decodes to fewer than end characters.
bool GetUTF8Substring(absl::string_view s, int start, int end,
                      std::string* out);
// The same as a new string, empty on failure.
std::string GetUTF8Substring(absl::string_view s, int start, int end);

// Append one element per character and return how many; `out` is not
// cleared.
int SplitToUTF8Chars(absl::string_view s, std::vector<std::string>* out);
int SplitToUTF8Chars(absl::string_view s, std::vector<absl::string_view>* out);
// Replaces `out` with the code points of `s`; returns their number.
int SplitToUnicodePoints(const std::string& s, std::vector<int>* out);
// The code points in reverse order.
std::string ReverseUTF8String(absl::string_view s);
// The first or last code point as UTF-8; empty for an empty text.
std::string GetFirstUTF8Char(const std::string& s);
std::string GetLastUTF8Char(const std::string& s);

std::string Char32ToUtf8String(int code_point);
// The first code point; 0 for an empty text.
int Utf8StringToChar32(absl::string_view s);
// "U+4E2D" or "u+4e2d" to the character: the first "U+" and then the first
// "u+" are removed and the rest is read as hexadecimal (the digits before a
// bad character count).
std::string UnicodeStringToUtf8String(absl::string_view s);
bool ContainNonBmpUnicodes(absl::string_view s);

// `text` becomes begin_tag + text + end_tag.
void AddWordSeparatorTags(const std::string& begin_tag,
                          const std::string& end_tag, std::string* text);
// Deletes every begin tag, turns every end tag into a space and trims ASCII
// white space: with "{" and "}", "{ni}{hao}" becomes "ni hao".
void StripWordSeparatorTags(const std::string& begin_tag,
                            const std::string& end_tag, std::string* text);

// True for an empty text as well.
bool IsAllAsciiChar(absl::string_view s);
bool IsAllPunct(absl::string_view s);
bool IsAllDigit(absl::string_view s);
bool IsAllAlpha(absl::string_view s);
bool IsAllAlphaNum(absl::string_view s);
// False for an empty text.
bool HasDigit(absl::string_view s);
bool ContainsOnlyAlphaNumOrSpace(absl::string_view s);
// Structurally valid UTF-8 with a character whose lead byte is an ASCII
// letter or digit.
bool ContainsAlphaNum(absl::string_view s);
bool HasChineseChar(absl::string_view s);
// A run of n equal consecutive characters (any text for n <= 0, any
// non-empty one for n == 1).
bool ContainRepeatedUtf8Characters(absl::string_view s, int n);

}  // namespace string_utils
}  // namespace engine
}  // namespace i18n_input

#endif  // I18N_INPUT_ENGINE_LIB_INTERNAL_STRING_UTILS_H_
