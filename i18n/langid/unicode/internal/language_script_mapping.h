// Which Unicode scripts each language of the enumeration is written in.
// Every (language, script) pair has a class id (0 to 173, ordered by
// language and then by the language's scripts) so that classifiers can use
// the pairs as classes.
#ifndef I18N_LANGID_UNICODE_INTERNAL_LANGUAGE_SCRIPT_MAPPING_H_
#define I18N_LANGID_UNICODE_INTERNAL_LANGUAGE_SCRIPT_MAPPING_H_

#include <vector>

#include "i18n/languages/languages.pb.h"
#include "util/utf8/proptables/script_enum.h"

namespace LangId {

// The number of scripts of `language`; `scripts` (may be null) receives
// them in class-id order. 0 for a language outside the enumeration.
int ScriptsFromLanguage(i18n::languages::Language language,
                        std::vector<UnicodeScript>* scripts);
// Ascending class ids of `script`, which must be a valid script (fatal).
const std::vector<int>& ClassidsFromScript(UnicodeScript script);
// The number of classes of `script` (valid, fatal otherwise); `languages`
// (may be null) receives their languages in class-id order.
int LanguagesFromScript(UnicodeScript script,
                        std::vector<i18n::languages::Language>* languages);
int ScriptAndLanguageClassSize();
// -1 when (language, script) is not a pair.
int ScriptAndLanguageToClassid(UnicodeScript script,
                               i18n::languages::Language language);
// False, outputs untouched, for an id outside 0..173.
bool ScriptAndLanguageFromClassid(int id, UnicodeScript* script,
                                  i18n::languages::Language* language);
// `language` must be in the enumeration (fatal otherwise).
bool IsLanguageScriptCompatible(i18n::languages::Language language,
                                UnicodeScript script);
// Whether some script of `a` is also a script of `b`.
bool LanguagesBelongToSameScript(i18n::languages::Language a,
                                 i18n::languages::Language b);

}  // namespace LangId

#endif  // I18N_LANGID_UNICODE_INTERNAL_LANGUAGE_SCRIPT_MAPPING_H_
