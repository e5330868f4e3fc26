// Language-code questions of the camera-translation library: unspaced and
// Chinese languages, the translation service's codes against the codes and
// dictionary names of the language packages, right-to-left and
// complex-script rendering, and a second set of UTF-8 character functions.
// Everything is a pure function of its arguments or of constant tables.
#ifndef NLP_PAGELIGHT_UTIL_LANGUAGE_UTILS_H_
#define NLP_PAGELIGHT_UTIL_LANGUAGE_UTILS_H_

#include <map>
#include <set>
#include <string>

#include "absl/strings/string_view.h"

namespace pagelight {

// False for null.
bool PageLightLangIsComplexScriptForRendering(const char* code);
const std::set<std::string>& GetRTLPageLightLangs();
bool PageLightLangIsRightToLeft(const char* code);

const std::map<std::string, std::string>& GetServiceToPageLightLangs();
const std::map<std::string, std::string>& GetPageLightToServiceLangs();
std::string GetPageLightLangFromServiceLang(const std::string& code);
std::string GetServiceLangFromPageLightLang(const std::string& code);
// "zh" for "zh-Hans" and "zh-Hant", "sr" for "sr-Cyrl", else the code.
std::string GetDLCNameForPageLightLang(const std::string& code);
std::string GetDictionaryLangFromServiceLang(const std::string& code);

// The part before the first "-" (a view into the argument).
absl::string_view GetBaseLanguageCode(absl::string_view code);
bool IsUnsegmentedLanguageCode(absl::string_view code);
bool IsUnsegmentedNoSegmenterLanguageCode(absl::string_view code);
bool IsChinese(absl::string_view code);
// Only the exact code "zh-Hant".
bool IsChineseTraditional(absl::string_view code);
// "ja", "ko" (whole code) or Chinese.
bool IsCJK(absl::string_view code);

// Whether a code may become part of a file or directory name: a safe path
// component (file::IsSafePathComponent) of only ASCII letters, digits and
// "-". Package names are formed from codes
// that come with package descriptions, so "../x" or "a/b" must never reach
// a path.
bool IsPathSafeLanguageCode(absl::string_view code);

// UTF-8 without validation: the length comes from the lead byte alone.
// Characters are the bytes outside 0x80-0xBF up to the NUL; 0 for null.
int JXGetUTF8CharCount(const char* text);
int JXGetUTF8Char(const char* text);
int JXNextUTF8Char(const char** text);
// Writes 1 to 4 bytes (no terminator) into a buffer of at least 4.
int JXAppendUTF8Char(unsigned int code_point, char* buffer);
void JXAppendUTF8Char(unsigned int code_point, std::string* out);

}  // namespace pagelight

#endif  // NLP_PAGELIGHT_UTIL_LANGUAGE_UTILS_H_
