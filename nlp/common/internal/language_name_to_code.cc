#include "nlp/common/internal/language_name_to_code.h"

#include <utility>

#include "absl/strings/ascii.h"
#include "i18n/identifiers/languagecodeconverter.h"
#include "nlp/nmt/data/public/language_util.h"

namespace nlp {
namespace {

constexpr std::pair<const char*, const char*> kNamesAndCodes[] = {
    {"acoli", "ach"},
    {"akan", "ak"},
    {"assamese", "as"},
    {"aymara", "ay"},
    {"balinese", "ban"},
    {"bambara", "bm"},
    {"bashkir", "ba"},
    {"bhojpuri", "bho"},
    {"bodo (india)", "brx"},
    {"cantonese", "yue"},
    {"central khmer", "km"},
    {"central kurdish", "ckb"},
    {"chichewa", "ny"},
    {"chinese (china)", "zh-CN"},
    {"chinese (hong kong)", "zh-HK"},
    {"chinese (taiwan)", "zh-TW"},
    {"divehi", "dv"},
    {"dogri", "doi"},
    {"english (british)", "en-GB"},
    {"ewe", "ee"},
    {"farsi", "fa"},
    {"filipino", "fil"},
    {"french (canadian)", "fr-CA"},
    {"fulah", "ff"},
    {"fyro macedonian", "mk"},
    {"ganda", "lg"},
    {"goan konkani", "gom"},
    {"guarani", "gn"},
    {"haitian", "ht"},
    {"ilocano", "ilo"},
    {"javanese", "jw"},
    {"k'iche'", "quc"},
    {"kalaallisut", "kl"},
    {"kashmiri", "ks"},
    {"krio", "kri"},
    {"lao", "lo"},
    {"lingala", "ln"},
    {"lozi", "loz"},
    {"luba-lulua", "lua"},
    {"maithili", "mai"},
    {"manipuri", "mni"},
    {"mauritian creole", "mfe"},
    {"mizo", "lus"},
    {"montenegrin", "sr-ME"},
    {"nigerian pidgin", "pcm"},
    {"nyankole", "nyn"},
    {"nynorsk", "nn"},
    {"oromo", "om"},
    {"pedi", "nso"},
    {"portuguese (brazilian)", "pt-BR"},
    {"portuguese (european)", "pt-PT"},
    {"quechua", "qu"},
    {"romanian (moldova)", "ro-MD"},
    {"romansh", "rm"},
    {"rundi", "rn"},
    {"sanskrit", "sa"},
    {"santali (latin)", "sat-Latn"},
    {"seselwa creole french", "crs"},
    {"sinhala", "si"},
    {"sorani", "ckb"},
    {"sotho", "st"},
    {"spanish (american)", "es-419"},
    {"tigrinya", "ti"},
    {"tsonga", "ts"},
    {"yucateco", "yua"},
};

const absl::flat_hash_map<std::string, std::string>* BuildNameToCode() {
  auto* map = new absl::flat_hash_map<std::string, std::string>;
  for (const auto& [name, code] : kNamesAndCodes) map->emplace(name, code);
  return map;
}

}  // namespace

const absl::flat_hash_map<std::string, std::string>* const
    kLanguageNameToCode = BuildNameToCode();

i18n_identifiers::LanguageCode GetLanguageCode(absl::string_view name_or_code) {
  const std::string lower = absl::AsciiStrToLower(name_or_code);
  absl::string_view text = name_or_code;
  if (const auto it = kLanguageNameToCode->find(lower);
      it != kLanguageNameToCode->end()) {
    text = it->second;
  }
  return i18n_identifiers::LanguageCodeConverter::GetSingleton()->FromOther(
      nmt::data::LanguageCodeFromNameOrCode(text));
}

std::set<std::string> GetDisplayLanguageNames(absl::string_view code) {
  // Keyed by the lower-cased code, so that "zh-CN" is found as well as
  // "ckb".
  static const auto* const code_to_names = [] {
    auto* map = new absl::flat_hash_map<std::string, std::set<std::string>>;
    for (const auto& [name, table_code] : *kLanguageNameToCode) {
      (*map)[absl::AsciiStrToLower(table_code)].insert(name);
    }
    return map;
  }();
  const auto it = code_to_names->find(absl::AsciiStrToLower(code));
  if (it == code_to_names->end()) return {};
  return it->second;
}

}  // namespace nlp
