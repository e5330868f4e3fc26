// Language tags, region, script and currency codes and weighted language
// lists read from untrusted text: canonical results read back as
// themselves, and nothing stops the process.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

#include "absl/log/check.h"
#include "i18n/identifiers/canonicalcurrencycodeconverter.h"
#include "i18n/identifiers/canonicalregionconverter.h"
#include "i18n/identifiers/languagecode.h"
#include "i18n/identifiers/languagecodeconverter.h"
#include "i18n/identifiers/languageprioritylist.h"
#include "i18n/identifiers/scriptcodeconverter.h"

namespace i = i18n_identifiers;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);

  const i::LanguageCodeConverter& languages =
      *i::LanguageCodeConverter::GetSingleton();
  const i::LanguageCode code = languages.FromOther(text);
  const std::string& tag = languages.ToOther(code);
  CHECK(languages.FromOther(tag) == code) << tag;
  languages.GetStatusFromOther(text);
  languages.GetStatus(code);
  const i::LanguageCode lenient = languages.TryFromOther(text);
  CHECK(languages.FromOther(languages.ToOther(lenient)) == lenient)
      << lenient.ToString();
  const i::LanguageCode distinct =
      languages.FromOtherGeneral(text, i::DISTINGUISH_SYNONYMS);
  CHECK(languages.FromOtherGeneral(distinct.ToString(),
                                   i::DISTINGUISH_SYNONYMS) == distinct)
      << distinct.ToString();
  languages.GetStatusFromOtherGeneral(text, i::DISTINGUISH_SYNONYMS);

  const i::CanonicalRegionConverter& regions =
      *i::CanonicalRegionConverter::GetSingleton();
  const i::RegionCode region = regions.FromOther(text);
  CHECK(regions.FromOther(regions.ToOther(region)) == region);
  regions.GetStatusFromOther(text);
  regions.GetCanonicalDate(region);
  regions.GetNoncanonicalDate(region);

  const i::ScriptCodeConverter& scripts = *i::ScriptCodeConverter::GetSingleton();
  const i::ScriptCode script = scripts.FromOther(text);
  CHECK(scripts.FromOther(scripts.ToOther(script)) == script);
  scripts.GetStatusFromOther(text);
  // Any byte as a script value.
  const auto any_script =
      static_cast<i::ScriptCode>(size == 0 ? 0 : data[0]);
  scripts.ToOther(any_script);
  scripts.GetStatus(any_script);

  const i::CanonicalCurrencyCodeConverter& currencies =
      *i::CanonicalCurrencyCodeConverter::GetSingleton();
  const i::CurrencyCode currency = currencies.FromOther(text);
  CHECK(currencies.FromOther(currencies.ToOther(currency)) == currency);
  currencies.GetStatusFromOther(text);

  for (const bool strict : {true, false}) {
    i::LanguagePriorityList list;
    list.AddLangListStringGeneral(text, strict);
    for (const i::LanguageWeightPair& pair : list.GetList()) {
      CHECK(pair.weight > 0 && pair.weight <= 1) << pair.weight;
    }
    // The printed list reads back as the same codes in the same order
    // (the root code prints as nothing and is not read back).
    i::LanguagePriorityList again;
    again.AddLangListString(list.ToString());
    auto a = again.GetList().begin();
    for (const i::LanguageWeightPair& pair : list.GetList()) {
      if (pair.code.ToString().empty()) continue;
      CHECK(a != again.GetList().end()) << list.ToString();
      CHECK(a->code == pair.code) << list.ToString();
      ++a;
    }
    CHECK(a == again.GetList().end()) << list.ToString();
  }
  return 0;
}
