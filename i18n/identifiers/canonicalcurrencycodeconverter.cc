#include "i18n/identifiers/canonicalcurrencycodeconverter.h"

#include "re2/re2.h"

namespace i18n_identifiers {

CanonicalCurrencyCodeConverter::CanonicalCurrencyCodeConverter()
    : CaseNormalizingStringConverter(kUpperCase) {
  // The table starts with "XXX", so ToOther always finds an answer; the
  // iterator repeats "XXX" after its end.
  CurrencyCode::Iterator it;
  for (CurrencyCode code = it.Next(); !ContainsQuillonCode(code);
       code = it.Next()) {
    Add(std::string(code.text()), code);
  }
}

const CanonicalCurrencyCodeConverter*
CanonicalCurrencyCodeConverter::GetSingleton() {
  static const CanonicalCurrencyCodeConverter* const converter =
      new CanonicalCurrencyCodeConverter;
  return converter;
}

CodeStatus CanonicalCurrencyCodeConverter::GetStatusFromOther(
    const std::string& text) const {
  static const RE2* const kWellFormedPattern = new RE2("[a-zA-Z]{3}");
  if (!RE2::FullMatch(text, *kWellFormedPattern)) return ILL_FORMED;
  return ContainsOther(Normalize(text)) ? VALID : UNKNOWN;
}

}  // namespace i18n_identifiers
