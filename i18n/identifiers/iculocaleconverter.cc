#include "i18n/identifiers/iculocaleconverter.h"

#include <string>

#include "i18n/icu/errorcode.h"
#include "unicode/ucurr.h"
#include "unicode/unistr.h"

namespace i18n_identifiers {
namespace {

// A new locale for a tag text; the locale "und" when ICU cannot read the
// text. Any other ICU failure is fatal.
std::unique_ptr<const icu::Locale> LocaleForLanguageTag(
    const std::string& text) {
  static const icu::Locale* const kUnd = new icu::Locale("und");
  velkicu::ErrorCode error(velkicu::ErrorCode::kLogError);
  auto locale =
      std::make_unique<const icu::Locale>(icu::Locale::forLanguageTag(text,
                                                                      error));
  if (error.get() == U_ILLEGAL_ARGUMENT_ERROR) {
    error.reset();
    return std::make_unique<const icu::Locale>(*kUnd);
  }
  error.assertSuccess();
  return locale;
}

// ICU's BCP 47 text of a locale that is not bogus; a failure is fatal.
std::string LanguageTagOf(const icu::Locale& locale) {
  velkicu::ErrorCode error(velkicu::ErrorCode::kLogError);
  std::string tag = locale.toLanguageTag<std::string>(error);
  error.assertSuccess();
  return tag;
}

}  // namespace

const IcuLocaleConverter* IcuLocaleConverter::GetSingleton() {
  static const IcuLocaleConverter* const converter = new IcuLocaleConverter();
  return converter;
}

IcuLocaleConverter::IcuLocaleConverter()
    : cache_(4),
      language_code_converter_(LanguageCodeConverter::GetSingleton()) {}

const icu::Locale& IcuLocaleConverter::ToOther(const LanguageCode& code) const {
  const std::string& text = code.ToString();
  if (const Entry* entry = cache_.Find(text)) return *entry->second;
  // Another thread may store the same text first; its locale is then used.
  return *cache_.TryEmplace(text, Entry(code, LocaleForLanguageTag(text)))
              .first->second;
}

LanguageCode IcuLocaleConverter::FromOther(const icu::Locale& locale) const {
  if (locale.isBogus()) return GetUnknown();
  const std::string tag = LanguageTagOf(locale);
  if (const Entry* entry = cache_.Find(tag)) return entry->first;
  LanguageCode code = language_code_converter_->FromOther(tag);
  if (code == LanguageCode::UNDEFINED()) return code;
  return cache_
      .TryEmplace(tag, Entry(code, std::make_unique<const icu::Locale>(locale)))
      .first->first;
}

CodeStatus IcuLocaleConverter::GetStatusFromOther(
    const icu::Locale& locale) const {
  if (locale.isBogus()) return ILL_FORMED;
  return language_code_converter_->GetStatusFromOther(LanguageTagOf(locale));
}

CodeStatus IcuLocaleConverter::GetStatus(const LanguageCode& code) const {
  velkicu::ErrorCode error(velkicu::ErrorCode::kLogError);
  icu::Locale::forLanguageTag(code.ToString(), error);
  if (error.get() == U_ILLEGAL_ARGUMENT_ERROR) {
    error.reset();
    return ILL_FORMED;
  }
  error.assertSuccess();
  return language_code_converter_->GetStatus(code);
}

const LanguageCode& IcuLocaleConverter::GetUnknown() const {
  return language_code_converter_->GetUnknown();
}

std::unique_ptr<const icu::Locale> IcuLocaleConverter::CreateOther(
    const LanguageCode& code) const {
  return LocaleForLanguageTag(code.ToString());
}

const ICUWrapper* ICUWrapper::GetSingleton() {
  static const ICUWrapper* const wrapper = new ICUWrapper();
  return wrapper;
}

ICUWrapper::ICUWrapper()
    : currency_converter_(CanonicalCurrencyCodeConverter::GetSingleton()) {}

CurrencyCode ICUWrapper::GetCurrency(const char* locale_id,
                                     const absl::Time* date) const {
  UChar buffer[4];
  velkicu::ErrorCode error(velkicu::ErrorCode::kLogError);
  const int32_t length =
      date == nullptr
          ? ucurr_forLocale(locale_id, buffer, 4, error)
          : ucurr_forLocaleAndDate(
                locale_id, static_cast<UDate>(absl::ToUnixMillis(*date)),
                /*index=*/1, buffer, 4, error);
  // Missing data (U_MISSING_RESOURCE_ERROR) is the common failure; none is
  // worth a log line.
  if (error.isFailure() || length <= 0) {
    error.reset();
    return currency_converter_->GetUnknown();
  }
  std::string text;
  icu::UnicodeString(buffer, length).toUTF8String(text);
  return currency_converter_->FromOther(text);
}

}  // namespace i18n_identifiers
