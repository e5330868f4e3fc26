#include "i18n/identifiers/langenclanguagecodeconverter.h"

#include <cstdint>
#include <utility>

#include "absl/log/check.h"
#include "absl/strings/string_view.h"
#include "i18n/identifiers/canonicalregionconverter.h"
#include "i18n/identifiers/languagecodes.h"
#include "i18n/identifiers/languagematcher.h"
#include "i18n/identifiers/languageprioritylist.h"

namespace i18n_identifiers {
namespace {

using i18n::languages::Language;
using namespace i18n::languages;  // NOLINT: the enumerators of the tables

struct Row {
  const char* code;
  Language language;
};

bool IsValid(Language language) {
  return static_cast<uint32_t>(language) < NUM_LANGUAGES;
}

// A slot of the code table, for the check that it is still free.
struct Mapping {
  const LanguageCode& code;
  bool IsUnknown() const { return code == language_code::UNDEFINED(); }
};

}  // namespace

const LanguageEnumLanguageCodeConverter*
LanguageEnumLanguageCodeConverter::GetSingleton() {
  static const LanguageEnumLanguageCodeConverter* const converter =
      new LanguageEnumLanguageCodeConverter();
  return converter;
}

LanguageEnumLanguageCodeConverter::LanguageEnumLanguageCodeConverter()
    : language_code_converter_(LanguageCodeConverter::GetSingleton()),
      from_other_(NUM_LANGUAGES, language_code::UNDEFINED()) {
  // Every value but PORTUGUESE, TWI and MOLDAVIAN, both ways. Synonyms fold
  // here ("bh" is stored as "bho", "sh" as "sr-Latn").
  static constexpr Row both_directions[] = {
      {"en", ENGLISH}, {"da", DANISH}, {"nl", DUTCH}, {"fi", FINNISH},
      {"fr", FRENCH}, {"de", GERMAN}, {"iw", HEBREW}, {"it", ITALIAN},
      {"ja", JAPANESE}, {"ko", KOREAN}, {"no", NORWEGIAN}, {"pl", POLISH},
      {"ru", RUSSIAN}, {"es", SPANISH}, {"sv", SWEDISH}, {"zh", CHINESE},
      {"cs", CZECH}, {"el", GREEK}, {"is", ICELANDIC}, {"lv", LATVIAN},
      {"lt", LITHUANIAN}, {"ro", ROMANIAN}, {"hu", HUNGARIAN},
      {"et", ESTONIAN}, {"mul", TG_UNKNOWN_LANGUAGE},
      {"und", UNKNOWN_LANGUAGE}, {"bg", BULGARIAN}, {"hr", CROATIAN},
      {"sr", SERBIAN}, {"ga", IRISH}, {"gl", GALICIAN}, {"fil", TAGALOG},
      {"tr", TURKISH}, {"uk", UKRAINIAN}, {"hi", HINDI}, {"mk", MACEDONIAN},
      {"bn", BENGALI}, {"id", INDONESIAN}, {"la", LATIN}, {"ms", MALAY},
      {"ml", MALAYALAM}, {"cy", WELSH}, {"ne", NEPALI}, {"te", TELUGU},
      {"sq", ALBANIAN}, {"ta", TAMIL}, {"be", BELARUSIAN}, {"jv", JAVANESE},
      {"oc", OCCITAN}, {"ur", URDU}, {"bh", BIHARI}, {"gu", GUJARATI},
      {"th", THAI}, {"ar", ARABIC}, {"ca", CATALAN}, {"eo", ESPERANTO},
      {"eu", BASQUE}, {"ia", INTERLINGUA}, {"kn", KANNADA}, {"pa", PUNJABI},
      {"gd", SCOTS_GAELIC}, {"sw", SWAHILI}, {"sl", SLOVENIAN},
      {"mr", MARATHI}, {"mt", MALTESE}, {"vi", VIETNAMESE}, {"fy", FRISIAN},
      {"sk", SLOVAK}, {"zh-Hant", CHINESE_T}, {"fo", FAROESE},
      {"su", SUNDANESE}, {"uz", UZBEK}, {"am", AMHARIC}, {"az", AZERBAIJANI},
      {"ka", GEORGIAN}, {"ti", TIGRINYA}, {"fa", PERSIAN}, {"bs", BOSNIAN},
      {"si", SINHALESE}, {"nn", NORWEGIAN_N}, {"pt-PT", PORTUGUESE_P},
      {"pt", PORTUGUESE_B}, {"xh", XHOSA}, {"zu", ZULU}, {"gn", GUARANI},
      {"st", SESOTHO}, {"tk", TURKMEN}, {"ky", KYRGYZ}, {"br", BRETON},
      {"yi", YIDDISH}, {"sh", SERBO_CROATIAN}, {"so", SOMALI}, {"ug", UIGHUR},
      {"ku", KURDISH}, {"mn", MONGOLIAN}, {"hy", ARMENIAN}, {"lo", LAOTHIAN},
      {"sd", SINDHI}, {"rm", RHAETO_ROMANCE}, {"af", AFRIKAANS},
      {"lb", LUXEMBOURGISH}, {"my", BURMESE}, {"km", KHMER}, {"bo", TIBETAN},
      {"dv", DHIVEHI}, {"chr", CHEROKEE}, {"syr", SYRIAC}, {"sit-NP", LIMBU},
      {"or", ORIYA}, {"as", ASSAMESE}, {"co", CORSICAN}, {"ie", INTERLINGUE},
      {"kk", KAZAKH}, {"ln", LINGALA}, {"ps", PASHTO}, {"qu", QUECHUA},
      {"sn", SHONA}, {"tg", TAJIK}, {"tt", TATAR}, {"to", TONGA},
      {"yo", YORUBA}, {"cpe", CREOLES_AND_PIDGINS_ENGLISH_BASED},
      {"cpf", CREOLES_AND_PIDGINS_FRENCH_BASED},
      {"cpp", CREOLES_AND_PIDGINS_PORTUGUESE_BASED},
      {"crp", CREOLES_AND_PIDGINS_OTHER}, {"mi", MAORI}, {"wo", WOLOF},
      {"ab", ABKHAZIAN}, {"aa", AFAR}, {"ay", AYMARA}, {"ba", BASHKIR},
      {"bi", BISLAMA}, {"dz", DZONGKHA}, {"fj", FIJIAN}, {"kl", GREENLANDIC},
      {"ha", HAUSA}, {"ht", HAITIAN_CREOLE}, {"ik", INUPIAK},
      {"iu", INUKTITUT}, {"ks", KASHMIRI}, {"rw", KINYARWANDA},
      {"mg", MALAGASY}, {"na", NAURU}, {"om", OROMO}, {"rn", RUNDI},
      {"sm", SAMOAN}, {"sg", SANGO}, {"sa", SANSKRIT}, {"ss", SISWANT},
      {"ts", TSONGA}, {"tn", TSWANA}, {"vo", VOLAPUK}, {"za", ZHUANG},
      {"kha", KHASI}, {"sco", SCOTS}, {"lg", GANDA}, {"gv", MANX},
      {"sr-ME", MONTENEGRIN}, {"ak", AKAN}, {"ig", IGBO},
      {"mfe", MAURITIAN_CREOLE}, {"haw", HAWAIIAN}, {"ceb", CEBUANO},
      {"ee", EWE}, {"gaa", GA}, {"hmn", HMONG}, {"kri", KRIO}, {"loz", LOZI},
      {"lua", LUBA_LULUA}, {"luo", LUO_KENYA_AND_TANZANIA}, {"new", NEWARI},
      {"ny", NYANJA}, {"os", OSSETIAN}, {"pam", PAMPANGA}, {"nso", PEDI},
      {"raj", RAJASTHANI}, {"crs", SESELWA_CREOLE_FRENCH}, {"tum", TUMBUKA},
      {"ve", VENDA}, {"war", WARAY_PHILIPPINES},
  };
  // Code to value only; synonyms are kept as written.
  static constexpr Row backwards_only[] = {
      {"ckb", KURDISH}, {"kmr", KURDISH},  {"he", HEBREW},
      {"in", INDONESIAN}, {"jw", JAVANESE}, {"ji", YIDDISH},
      {"tl", TAGALOG},  {"pt-BR", PORTUGUESE_B}, {"nb", NORWEGIAN},
      {"mo", MOLDAVIAN}, {"tw", TWI},      {"sd-IN", SINDHI},
  };
  // Value to code only.
  static constexpr Row forwards_only[] = {
      {"pt-PT", PORTUGUESE},
      {"ro", MOLDAVIAN},
      {"tw", TWI},
  };

  // "und" comes first, so it is the matcher's default.
  LanguagePriorityList supported;
  supported.AddLang(LanguageCode(language_code::UNDEFINED()));

  absl::MutexLock lock(&mutex_);
  for (const Row& row : both_directions) {
    LanguageCode code = language_code_converter_->FromOther(row.code);
    SetToOther(code, row.language);
    SetFromOther(row.language, code);
    if (row.language != UNKNOWN_LANGUAGE) supported.AddLang(std::move(code));
  }
  for (const Row& row : backwards_only) {
    LanguageCode code =
        language_code_converter_->FromOtherGeneral(row.code,
                                                   DISTINGUISH_SYNONYMS);
    SetToOther(code, row.language);
    supported.AddLang(std::move(code));
  }
  for (const Row& row : forwards_only) {
    SetFromOther(row.language,
                 language_code_converter_->FromOtherGeneral(
                     row.code, DISTINGUISH_SYNONYMS));
  }
  cache_limit_ = 2 * to_other_.size();
  matcher_ = std::make_unique<LanguageMatcher>(supported);
}

LanguageEnumLanguageCodeConverter::~LanguageEnumLanguageCodeConverter() =
    default;

void LanguageEnumLanguageCodeConverter::SetToOther(const LanguageCode& code,
                                                   Language language) {
  const std::string& s = code.ToString();
  CHECK(!to_other_.contains(s))
      << s << " is already mapped to " << to_other_[s].language
      << ". Can't map it to " << language;
  to_other_[s] = LookupValue{true, language};
}

void LanguageEnumLanguageCodeConverter::SetFromOther(Language language,
                                                     const LanguageCode& code) {
  const Mapping mapping{from_other_[language]};
  CHECK(mapping.IsUnknown()) << language << " is already mapped to "
                             << mapping.code << ". Can't map it to " << code;
  from_other_[language] = code;
}

Language LanguageEnumLanguageCodeConverter::ToOther(
    const LanguageCode& code) const {
  absl::ReaderMutexLock lock(&mutex_);
  const auto it = to_other_.find(code.ToString());
  return it != to_other_.end() && it->second.exact ? it->second.language
                                                   : UNKNOWN_LANGUAGE;
}

const LanguageCode& LanguageEnumLanguageCodeConverter::FromOther(
    Language language) const {
  return IsValid(language) ? from_other_[language] : GetUnknown();
}

CodeStatus LanguageEnumLanguageCodeConverter::GetStatusFromOther(
    Language language) const {
  if (!IsValid(language)) return ILL_FORMED;
  return language_code_converter_->GetStatus(FromOther(language));
}

CodeStatus LanguageEnumLanguageCodeConverter::GetStatus(
    const LanguageCode& code) const {
  if (ToOther(code) == UNKNOWN_LANGUAGE && code != GetUnknown()) {
    return UNKNOWN;
  }
  return language_code_converter_->GetStatus(code);
}

const LanguageCode& LanguageEnumLanguageCodeConverter::GetUnknown() const {
  return language_code::UNDEFINED();
}

Language LanguageEnumLanguageCodeConverter::ToOtherBestMatch(
    const LanguageCode& code) const {
  const std::string& text = code.ToString();
  {
    absl::ReaderMutexLock lock(&mutex_);
    const auto it = to_other_.find(text);
    if (it != to_other_.end()) return it->second.language;
  }
  absl::MutexLock lock(&mutex_);
  const auto it = to_other_.find(text);
  if (it != to_other_.end()) return it->second.language;

  static const LanguageCode* const kMoldavian = new LanguageCode(
      language_code_converter_->FromOtherGeneral("mo", DISTINGUISH_SYNONYMS));
  Language result = UNKNOWN_LANGUAGE;
  const LanguageCode language = code.language_subtag();
  const bool latin_or_none = !code.has_script() || code.script() == Zzzz ||
                             code.script() == Latn;
  if (latin_or_none && language == *kMoldavian) {
    result = MOLDAVIAN;
  } else if (latin_or_none && language == language_code::ROMANIAN()) {
    result = ROMANIAN;
  } else if (const absl::optional<LanguageCode> match =
                 matcher_->GetBestMatchForLang(code)) {
    const auto entry = to_other_.find(match->ToString());
    if (entry != to_other_.end()) result = entry->second.language;
  }
  // Bounded, so that arbitrary input cannot grow the map without limit.
  if (to_other_.size() < cache_limit_) {
    to_other_[text] = LookupValue{false, result};
  }
  return result;
}

Language TavexEnumFromLanguageCode(const LanguageCode& code) {
  if (code.language_subtag() == language_code::PORTUGUESE()) {
    if (code == language_code::PORTUGUESE()) return PORTUGUESE;
    const std::string& region =
        CanonicalRegionConverter::GetSingleton()->ToOther(code.region());
    if (region == "BR") return PORTUGUESE_B;
    if (region == "PT") return PORTUGUESE_P;
    if (region == "ZZ") return PORTUGUESE;
  }
  return LanguageEnumLanguageCodeConverter::GetSingleton()->ToOtherBestMatch(
      code);
}

const LanguageCode& TavexLanguageCodeFromEnum(Language language) {
  switch (language) {
    case PORTUGUESE:
      return language_code::PORTUGUESE();
    case CHINESE:
      return language_code::CHINA_CHINESE();
    case CHINESE_T:
      return language_code::TAIWAN_CHINESE();
    case PORTUGUESE_B:
      return language_code::BRAZILIAN_PORTUGUESE();
    default:
      return LanguageEnumLanguageCodeConverter::GetSingleton()->FromOther(
          language);
  }
}

Language HackEnumFromLangIdLanguageCode(const LanguageCode& code) {
  const Language best =
      LanguageEnumLanguageCodeConverter::GetSingleton()->ToOtherBestMatch(code);
  if (best != UNKNOWN_LANGUAGE || !code.has_script()) return best;
  static constexpr Row kWrittenLanguages[] = {
      {"bg-Latn", BULGARIAN}, {"el-Latn", GREEK},  {"ks-Deva", KASHMIRI},
      {"ms-Arab", MALAY},     {"pa-Arab", PUNJABI}, {"ru-Latn", RUSSIAN},
  };
  const std::string written = code.written_language().ToString();
  for (const Row& row : kWrittenLanguages) {
    if (written == row.code) return row.language;
  }
  return UNKNOWN_LANGUAGE;
}

}  // namespace i18n_identifiers
