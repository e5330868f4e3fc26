// The language enumeration's code and name tables, and simple tests on
// languages. Texts are returned as pointers to constant storage that lives
// for the whole process.

#ifndef I18N_LANGUAGES_INTERNAL_LANGUAGES_H_
#define I18N_LANGUAGES_INTERNAL_LANGUAGES_H_

#include <string>

#include "absl/strings/string_view.h"
#include "i18n/languages/languages.pb.h"  // IWYU pragma: export

namespace i18n {
namespace languages {

// Overloads beside the generated Language_Parse(const std::string&, ...),
// so that views and literals parse alike. Exact, case-sensitive match of an
// enumeration name ("NUM_LANGUAGES" included); the output is untouched on
// failure.
inline bool Language_Parse(absl::string_view name, Language* value) {
  return Language_Parse(std::string(name), value);
}
inline bool Language_Parse(const char* name, Language* value) {
  return Language_Parse(std::string(name), value);
}

namespace internal {

// One row of the constant table. Absent codes are null.
struct LanguageInfo {
  const char* name;
  const char* code_639_1;  // two-letter code
  const char* code_639_2;  // three-letter (bibliographic) code
  const char* code_other;  // alternative, region/script-qualified or private
};

// Row i describes the language with value i, for 0 to NUM_LANGUAGES - 1.
// Constant-initialised, so it may be read during static initialisation.
extern const LanguageInfo kLanguageInfoTable[NUM_LANGUAGES];

}  // namespace internal
}  // namespace languages
}  // namespace i18n

i18n::languages::Language default_language();
const char* default_language_name();
const char* default_language_code();
const char* invalid_language_name();
const char* invalid_language_code();

// The row's display name; invalid_language_name() for an invalid value.
const char* LanguageName(i18n::languages::Language lang);
// The enumeration name; "NUM_LANGUAGES" for an invalid value.
const char* LanguageEnumName(i18n::languages::Language lang);
// The first present of the two-letter, three-letter and other code;
// invalid_language_code() for an invalid value.
const char* LanguageCode(i18n::languages::Language lang);
const char* LanguageCodeISO639_1(i18n::languages::Language lang);
const char* LanguageCodeISO639_2(i18n::languages::Language lang);
// "zh-CN" for CHINESE, otherwise LanguageCode(lang).
const char* LanguageCodeWithDialects(i18n::languages::Language lang);

// Lookups ignore ASCII case; codes also take "_" for "-" and are at most 8
// bytes long. On failure they return false and write UNKNOWN_LANGUAGE.
bool LanguageFromName(absl::string_view name, i18n::languages::Language* lang);
bool LanguageFromCode(absl::string_view code, i18n::languages::Language* lang);
bool LanguageFromCodeOrName(absl::string_view text,
                            i18n::languages::Language* lang);
// invalid_language_name() when the code is unknown.
const char* LanguageNameFromCode(absl::string_view code);

// Writes the code with "_" as separator, lower case before the first
// separator and upper case after it ("zh-tw" gives "zh_TW"). Returns false,
// leaving the empty text, when the code and its NUL do not fit.
bool LanguageCodeToUnderscoreForm(absl::string_view code, char* buffer,
                                  int buffer_size);

bool IsCJKLanguage(i18n::languages::Language lang);
bool IsChineseLanguage(i18n::languages::Language lang);
bool IsNorwegianLanguage(i18n::languages::Language lang);
bool IsPortugueseLanguage(i18n::languages::Language lang);
bool IsRomanianLanguage(i18n::languages::Language lang);
bool IsRightToLeftLanguage(i18n::languages::Language lang);
bool IsMaybeRightToLeftLanguage(i18n::languages::Language lang);
// Equal languages, or two members of one of the Chinese, Norwegian,
// Portuguese or Romanian groups; false when either value is invalid.
bool IsSameLanguage(i18n::languages::Language a, i18n::languages::Language b);

#endif  // I18N_LANGUAGES_INTERNAL_LANGUAGES_H_
