// Bridges between LanguageCode and ICU: the ICU locale of a code (built once
// per code and kept for the life of the process, so that it can be handed
// out by reference), and ICU's currency of a locale.

#ifndef I18N_IDENTIFIERS_ICULOCALECONVERTER_H_
#define I18N_IDENTIFIERS_ICULOCALECONVERTER_H_

#include <memory>
#include <utility>

#include "absl/time/time.h"
#include "i18n/identifiers/canonicalcurrencycodeconverter.h"
#include "i18n/identifiers/codeconverter.h"
#include "i18n/identifiers/currencycode.h"
#include "i18n/identifiers/growonlystringmap.h"
#include "i18n/identifiers/languagecode.h"
#include "i18n/identifiers/languagecodeconverter.h"
#include "unicode/locid.h"

namespace i18n_identifiers {

class alignas(64) IcuLocaleConverter
    : public CodeConverter<const LanguageCode&, const icu::Locale&,
                           LanguageCode, const icu::Locale&> {
 public:
  // The process-wide converter, built on first use and never destroyed.
  static const IcuLocaleConverter* GetSingleton();

  IcuLocaleConverter(const IcuLocaleConverter&) = delete;
  IcuLocaleConverter& operator=(const IcuLocaleConverter&) = delete;

  // The cached locale of the code; the locale "und" when ICU cannot read the
  // code's text. Valid for the life of the process.
  const icu::Locale& ToOther(const LanguageCode& code) const override;
  // The code of the locale's BCP 47 text; "und" for a bogus locale or a text
  // the language-code parser cannot read.
  LanguageCode FromOther(const icu::Locale& locale) const override;
  // ILL_FORMED for a bogus locale, else the parser's status of its text.
  CodeStatus GetStatusFromOther(const icu::Locale& locale) const override;
  // ILL_FORMED when ICU cannot read the code's text, else the parser's
  // status of the code.
  CodeStatus GetStatus(const LanguageCode& code) const override;
  // "und".
  const LanguageCode& GetUnknown() const override;

  // A new, uncached locale for the code, as ToOther would build it.
  std::unique_ptr<const icu::Locale> CreateOther(
      const LanguageCode& code) const;

 private:
  using Entry = std::pair<LanguageCode, std::unique_ptr<const icu::Locale>>;

  IcuLocaleConverter();

  // Keyed by a code's text (ToOther) and by ICU's text of a locale
  // (FromOther).
  mutable GrowOnlyStringMap<Entry> cache_;
  const LanguageCodeConverter* language_code_converter_;
};

// Asks ICU for currencies.
class ICUWrapper {
 public:
  // The process-wide wrapper, built on first use and never destroyed.
  static const ICUWrapper* GetSingleton();

  ICUWrapper(const ICUWrapper&) = delete;
  ICUWrapper& operator=(const ICUWrapper&) = delete;

  // The currency of the ICU locale id (BCP 47 tags are accepted): the one in
  // use on `date` when a date is given, else the current one. "XXX" when ICU
  // knows none.
  CurrencyCode GetCurrency(const char* locale_id, const absl::Time* date) const;

 private:
  ICUWrapper();

  const CanonicalCurrencyCodeConverter* currency_converter_;
};

}  // namespace i18n_identifiers

#endif  // I18N_IDENTIFIERS_ICULOCALECONVERTER_H_
