// English language names as configuration labels write them ("farsi",
// "chinese (taiwan)", "sorani"), with the codes they stand for, consulted
// before the language identifiers.
//
//   nlp::GetLanguageCode("Farsi");                // the code of "fa"
//   nlp::GetDisplayLanguageNames("ckb");          // {"central kurdish", "sorani"}
#ifndef NLP_COMMON_INTERNAL_LANGUAGE_NAME_TO_CODE_H_
#define NLP_COMMON_INTERNAL_LANGUAGE_NAME_TO_CODE_H_

#include <set>
#include <string>

#include "absl/container/flat_hash_map.h"
#include "absl/strings/string_view.h"
#include "i18n/identifiers/languagecode.h"

namespace nlp {

// Lower-case name to code, codes written as they stand ("zh-CN",
// "sat-Latn"). Built by a static initialiser, never changed or freed.
extern const absl::flat_hash_map<std::string, std::string>* const
    kLanguageNameToCode;

// The code of a name of the table (in any ASCII case) or, failing that, of
// the text as a language name of the enumeration ("French") or as a code.
i18n_identifiers::LanguageCode GetLanguageCode(absl::string_view name_or_code);

// The names of the table that give the code, in byte order; codes compare
// without regard to ASCII case ("zh-cn" finds "chinese (china)"). Empty for
// a code no name gives.
std::set<std::string> GetDisplayLanguageNames(absl::string_view code);

}  // namespace nlp

#endif  // NLP_COMMON_INTERNAL_LANGUAGE_NAME_TO_CODE_H_
