#include "examples/translate/package_language.h"

#include <unicode/locid.h>
#include <unicode/unistr.h>

#include "absl/status/status.h"
#include "absl/strings/str_cat.h"
#include "i18n/identifiers/languagecode.h"
#include "i18n/identifiers/languagecodeconverter.h"
#include "i18n/identifiers/languageinfo.h"
#include "i18n/languages/internal/languages.h"
#include "nlp/pagelight/util/language_utils.h"

namespace lingoweave::examples {

absl::StatusOr<PackageLanguage> ToPackageLanguage(absl::string_view text) {
  const auto unknown = [&] {
    return absl::InvalidArgumentError(absl::StrCat(
        "unknown language '", text,
        "': give a language code such as en, de or zh-TW (docs/packages.md, "
        "\"Languages and packages\", lists them)"));
  };
  const auto* converter =
      i18n_identifiers::LanguageCodeConverter::GetSingleton();
  const i18n_identifiers::CodeStatus status =
      converter->GetStatusFromOther(text);
  if (status != i18n_identifiers::VALID &&
      status != i18n_identifiers::DEPRECATED) {
    return unknown();
  }
  const i18n_identifiers::LanguageCode code = converter->FromOther(text);
  std::string engine = code.language_subtag().ToString();
  if (engine == "zh") {
    const auto script =
        i18n_identifiers::LanguageInfo::GetSingleton()->GetLikelyScriptCode(
            code);
    engine = script == i18n_identifiers::Hant ? "zh-Hant" : "zh-Hans";
  }
  // The engine's "zh-Hant" is the service code "zh-TW".
  i18n::languages::Language language;
  if (!pagelight::IsPathSafeLanguageCode(engine) ||
      !LanguageFromCode(pagelight::GetServiceLangFromPageLightLang(engine),
                        &language)) {
    return unknown();
  }
  icu::UnicodeString display;
  icu::Locale(engine.c_str()).getDisplayName(icu::Locale::getEnglish(),
                                             display);
  std::string name;
  display.toUTF8String(name);
  return PackageLanguage{engine, name.empty() ? engine : name};
}

}  // namespace lingoweave::examples
