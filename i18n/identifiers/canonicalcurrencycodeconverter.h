// Converts ISO 4217 currency codes to and from their texts, ignoring the
// letter case of the texts.

#ifndef I18N_IDENTIFIERS_CANONICALCURRENCYCODECONVERTER_H_
#define I18N_IDENTIFIERS_CANONICALCURRENCYCODECONVERTER_H_

#include <string>

#include "i18n/identifiers/codeconverter.h"
#include "i18n/identifiers/currencycode.h"

namespace i18n_identifiers {

// Knows the currencies of CurrencyCode::Iterator. Unknown or unreadable
// texts give "XXX", and ToOther of a code outside the table gives "XXX".
class CanonicalCurrencyCodeConverter
    : public CaseNormalizingStringConverter<CurrencyCode, CurrencyCode> {
 public:
  // The process-wide converter, built on first use and never destroyed.
  static const CanonicalCurrencyCodeConverter* GetSingleton();

  // ILL_FORMED unless the whole text is three ASCII letters; then VALID when
  // the currency is in the table, else UNKNOWN.
  CodeStatus GetStatusFromOther(const std::string& text) const override;
  // Always VALID.
  CodeStatus GetStatus(CurrencyCode code) const override { return VALID; }
  CurrencyCode GetUnknown() const override { return CurrencyCode("XXX"); }

 private:
  CanonicalCurrencyCodeConverter();
};

}  // namespace i18n_identifiers

#endif  // I18N_IDENTIFIERS_CANONICALCURRENCYCODECONVERTER_H_
