// Language codes from text, for the tests of this directory.
#ifndef I18N_IDENTIFIERS_LANGUAGECODE_TESTING_H_
#define I18N_IDENTIFIERS_LANGUAGECODE_TESTING_H_

#include "i18n/identifiers/languagecode.h"
#include "i18n/identifiers/languagecodeconverter.h"

namespace i18n_identifiers {

// The code the default converter reads from `text`.
inline LanguageCode Code(const char* text) {
  return LanguageCodeConverter::GetSingleton()->FromOther(text);
}

// The same, keeping synonyms apart.
inline LanguageCode Distinct(const char* text) {
  return LanguageCodeConverter::GetSingleton()->FromOtherGeneral(
      text, DISTINGUISH_SYNONYMS);
}

}  // namespace i18n_identifiers

#endif  // I18N_IDENTIFIERS_LANGUAGECODE_TESTING_H_
