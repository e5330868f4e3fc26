// Text helpers of the Japanese engine: UTF-8 decoding and encoding in the
// classic form (up to six bytes, surrogates accepted), script
// classification, kana and width conversions over compiled rule tables,
// ASCII case changes, a few string utilities and the C library's
// pseudo-random numbers.
#ifndef I18N_CJK_JA_I18N_YOMIRA_BASE_UTIL_H_
#define I18N_CJK_JA_I18N_YOMIRA_BASE_UTIL_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "absl/strings/string_view.h"

namespace i18n_yomira {

using char32 = uint32_t;

class Util {
 public:
  enum ScriptType {
    SCRIPT_UNKNOWN = 0,
    SCRIPT_KATAKANA = 1,
    SCRIPT_HIRAGANA = 2,
    SCRIPT_KANJI = 3,
    SCRIPT_NUMBER = 4,
    SCRIPT_ALPHABET = 5,
    SCRIPT_EMOJI = 6,
  };

  // Decodes the first character of `s`. On failure `*first` is 0 and
  // `*rest` empty. Either output may be null.
  static bool SplitFirstChar32(absl::string_view s, char32* first,
                               absl::string_view* rest);
  // Decodes the last character of `s`; `*rest` is the text before it.
  static bool SplitLastChar32(absl::string_view s, absl::string_view* rest,
                              char32* last);
  // The character at `begin`; its byte length goes to `*length` (0, and
  // the result 0, when it does not decode).
  static char32 UTF8ToUCS4(const char* begin, const char* end,
                           size_t* length);
  // Writes the UTF-8 form of `c` and a terminating 0 (`output` holds 7
  // bytes); returns the length, 0 for U+0000.
  static size_t UCS4ToUTF8(char32 c, char* output);
  static void UCS4ToUTF8(char32 c, std::string* output);
  static void UCS4ToUTF8Append(char32 c, std::string* output);
  // The length the lead byte announces, from its high four bits alone.
  static size_t OneCharLen(const char* p);
  // Characters in `length` bytes, stepping by OneCharLen.
  static size_t CharsLen(const char* p, size_t length);
  // Appends one string per character (lengths by OneCharLen).
  static void SplitStringToUtf8Chars(absl::string_view s,
                                     std::vector<std::string>* output);

  static ScriptType GetScriptType(char32 c);
  // The script common to the whole text; sound marks and the prolonged
  // sound mark take the script of their kana run, and a number may hold
  // decimal points.
  static ScriptType GetScriptType(absl::string_view s);
  // Every character has script `type` (U+30FC also counts as hiragana);
  // true for an empty text.
  static bool IsScriptType(absl::string_view s, ScriptType type);
  static bool ContainsScriptType(absl::string_view s, ScriptType type);

  // Conversions by the tables of japanese_util_rule.h; each replaces
  // `output`.
  static void KatakanaToHiragana(absl::string_view input, std::string* output);
  static void HiraganaToKatakana(absl::string_view input, std::string* output);
  static void HalfWidthAsciiToFullWidthAscii(absl::string_view input,
                                             std::string* output);
  static void FullWidthAsciiToHalfWidthAscii(absl::string_view input,
                                             std::string* output);
  static void HalfWidthKatakanaToFullWidthKatakana(absl::string_view input,
                                                   std::string* output);
  static void FullWidthKatakanaToHalfWidthKatakana(absl::string_view input,
                                                   std::string* output);
  static void NormalizeVoicedSoundMark(absl::string_view input,
                                       std::string* output);
  // Full-width ASCII, then full-width katakana, to half width.
  static void FullWidthToHalfWidth(absl::string_view input,
                                   std::string* output);
  // Half-width ASCII, then half-width katakana, to full width.
  static void HalfWidthToFullWidth(absl::string_view input,
                                   std::string* output);

  // Latin letters, ASCII and full-width, in place.
  static void LowerString(std::string* s);
  static void UpperString(std::string* s);
  static void CapitalizeString(std::string* s);
  static bool IsLowerAscii(absl::string_view s);
  static bool IsUpperAscii(absl::string_view s);

  // One line of comma-separated values; quoted fields double their quotes.
  static void SplitCSV(absl::string_view line, std::vector<std::string>* output);
  static void StripWhiteSpaces(absl::string_view s, std::string* output);
  // Every byte as "\xHH".
  static void Escape(absl::string_view s, std::string* output);
  static std::string Escape(absl::string_view s);
  // Removes trailing line feeds and carriage returns; true when any.
  static bool ChopReturns(std::string* s);

  // The C library's generator: a value in 0 ... n - 1.
  static int Random(int n);
  static void SetRandomSeed(uint32_t seed);
  static void GetRandomSequence(char* buffer, size_t length);
};

// The code points of a UTF-8 text, decoded one at a time; done at the end
// or at the first byte sequence that does not decode.
class ConstChar32Iterator {
 public:
  explicit ConstChar32Iterator(absl::string_view s);

  char32 Get() const { return current_; }
  bool Done() const { return done_; }
  void Next();

 private:
  absl::string_view rest_;
  char32 current_ = 0;
  bool done_ = false;
};

}  // namespace i18n_yomira

#endif  // I18N_CJK_JA_I18N_YOMIRA_BASE_UTIL_H_
