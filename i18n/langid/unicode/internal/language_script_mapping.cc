#include "i18n/langid/unicode/internal/language_script_mapping.h"

#include <cstdint>

#include "absl/log/check.h"
#include "absl/log/log.h"
#include "i18n/languages/internal/languages.h"

namespace LangId {
namespace {

using i18n::languages::Language;

struct LanguageScriptPair {
  Language language;
  UnicodeScript script;
};

// The class id of a pair is its index.
constexpr LanguageScriptPair k_language_to_scripts[] = {
    {i18n::languages::ENGLISH, UScript_Latin},
    {i18n::languages::DANISH, UScript_Latin},
    {i18n::languages::DUTCH, UScript_Latin},
    {i18n::languages::FINNISH, UScript_Latin},
    {i18n::languages::FRENCH, UScript_Latin},
    {i18n::languages::GERMAN, UScript_Latin},
    {i18n::languages::HEBREW, UScript_Hebrew},
    {i18n::languages::ITALIAN, UScript_Latin},
    {i18n::languages::JAPANESE, UScript_Katakana},
    {i18n::languages::JAPANESE, UScript_Hiragana},
    {i18n::languages::JAPANESE, UScript_Han},
    {i18n::languages::KOREAN, UScript_Hangul},
    {i18n::languages::KOREAN, UScript_Han},
    {i18n::languages::NORWEGIAN, UScript_Latin},
    {i18n::languages::POLISH, UScript_Latin},
    {i18n::languages::PORTUGUESE, UScript_Latin},
    {i18n::languages::RUSSIAN, UScript_Cyrillic},
    {i18n::languages::SPANISH, UScript_Latin},
    {i18n::languages::SWEDISH, UScript_Latin},
    {i18n::languages::CHINESE, UScript_Han},
    {i18n::languages::CZECH, UScript_Latin},
    {i18n::languages::GREEK, UScript_Greek},
    {i18n::languages::ICELANDIC, UScript_Latin},
    {i18n::languages::LATVIAN, UScript_Latin},
    {i18n::languages::LITHUANIAN, UScript_Latin},
    {i18n::languages::ROMANIAN, UScript_Latin},
    {i18n::languages::HUNGARIAN, UScript_Latin},
    {i18n::languages::ESTONIAN, UScript_Latin},
    {i18n::languages::BULGARIAN, UScript_Cyrillic},
    {i18n::languages::CROATIAN, UScript_Latin},
    {i18n::languages::SERBIAN, UScript_Latin},
    {i18n::languages::SERBIAN, UScript_Cyrillic},
    {i18n::languages::IRISH, UScript_Latin},
    {i18n::languages::GALICIAN, UScript_Latin},
    {i18n::languages::TAGALOG, UScript_Latin},
    {i18n::languages::TURKISH, UScript_Latin},
    {i18n::languages::UKRAINIAN, UScript_Cyrillic},
    {i18n::languages::HINDI, UScript_Devanagari},
    {i18n::languages::MACEDONIAN, UScript_Cyrillic},
    {i18n::languages::BENGALI, UScript_Bengali},
    {i18n::languages::INDONESIAN, UScript_Latin},
    {i18n::languages::LATIN, UScript_Latin},
    {i18n::languages::MALAY, UScript_Latin},
    {i18n::languages::MALAYALAM, UScript_Malayalam},
    {i18n::languages::WELSH, UScript_Latin},
    {i18n::languages::NEPALI, UScript_Devanagari},
    {i18n::languages::TELUGU, UScript_Telugu},
    {i18n::languages::ALBANIAN, UScript_Latin},
    {i18n::languages::TAMIL, UScript_Tamil},
    {i18n::languages::BELARUSIAN, UScript_Cyrillic},
    {i18n::languages::JAVANESE, UScript_Latin},
    {i18n::languages::OCCITAN, UScript_Latin},
    {i18n::languages::URDU, UScript_Arabic},
    {i18n::languages::BIHARI, UScript_Devanagari},
    {i18n::languages::GUJARATI, UScript_Gujarati},
    {i18n::languages::THAI, UScript_Thai},
    {i18n::languages::ARABIC, UScript_Arabic},
    {i18n::languages::CATALAN, UScript_Latin},
    {i18n::languages::ESPERANTO, UScript_Latin},
    {i18n::languages::BASQUE, UScript_Latin},
    {i18n::languages::INTERLINGUA, UScript_Latin},
    {i18n::languages::KANNADA, UScript_Kannada},
    {i18n::languages::PUNJABI, UScript_Gurmukhi},
    {i18n::languages::SCOTS_GAELIC, UScript_Latin},
    {i18n::languages::SWAHILI, UScript_Latin},
    {i18n::languages::SLOVENIAN, UScript_Latin},
    {i18n::languages::MARATHI, UScript_Devanagari},
    {i18n::languages::MALTESE, UScript_Latin},
    {i18n::languages::VIETNAMESE, UScript_Latin},
    {i18n::languages::FRISIAN, UScript_Latin},
    {i18n::languages::SLOVAK, UScript_Latin},
    {i18n::languages::CHINESE_T, UScript_Han},
    {i18n::languages::CHINESE_T, UScript_Bopomofo},
    {i18n::languages::FAROESE, UScript_Latin},
    {i18n::languages::SUNDANESE, UScript_Latin},
    {i18n::languages::UZBEK, UScript_Latin},
    {i18n::languages::UZBEK, UScript_Cyrillic},
    {i18n::languages::UZBEK, UScript_Arabic},
    {i18n::languages::AMHARIC, UScript_Ethiopic},
    {i18n::languages::AZERBAIJANI, UScript_Latin},
    {i18n::languages::AZERBAIJANI, UScript_Arabic},
    {i18n::languages::AZERBAIJANI, UScript_Cyrillic},
    {i18n::languages::GEORGIAN, UScript_Georgian},
    {i18n::languages::TIGRINYA, UScript_Ethiopic},
    {i18n::languages::PERSIAN, UScript_Arabic},
    {i18n::languages::BOSNIAN, UScript_Latin},
    {i18n::languages::SINHALESE, UScript_Sinhala},
    {i18n::languages::NORWEGIAN_N, UScript_Latin},
    {i18n::languages::PORTUGUESE_P, UScript_Latin},
    {i18n::languages::PORTUGUESE_B, UScript_Latin},
    {i18n::languages::XHOSA, UScript_Latin},
    {i18n::languages::ZULU, UScript_Latin},
    {i18n::languages::GUARANI, UScript_Latin},
    {i18n::languages::SESOTHO, UScript_Latin},
    {i18n::languages::TURKMEN, UScript_Latin},
    {i18n::languages::TURKMEN, UScript_Cyrillic},
    {i18n::languages::KYRGYZ, UScript_Cyrillic},
    {i18n::languages::BRETON, UScript_Latin},
    {i18n::languages::TWI, UScript_Latin},
    {i18n::languages::YIDDISH, UScript_Hebrew},
    {i18n::languages::SERBO_CROATIAN, UScript_Latin},
    {i18n::languages::SOMALI, UScript_Latin},
    {i18n::languages::UIGHUR, UScript_Latin},
    {i18n::languages::UIGHUR, UScript_Arabic},
    {i18n::languages::UIGHUR, UScript_Cyrillic},
    {i18n::languages::KURDISH, UScript_Latin},
    {i18n::languages::KURDISH, UScript_Arabic},
    {i18n::languages::KURDISH, UScript_Cyrillic},
    {i18n::languages::MONGOLIAN, UScript_Mongolian},
    {i18n::languages::MONGOLIAN, UScript_Cyrillic},
    {i18n::languages::ARMENIAN, UScript_Armenian},
    {i18n::languages::LAOTHIAN, UScript_Lao},
    {i18n::languages::SINDHI, UScript_Arabic},
    {i18n::languages::RHAETO_ROMANCE, UScript_Latin},
    {i18n::languages::AFRIKAANS, UScript_Latin},
    {i18n::languages::LUXEMBOURGISH, UScript_Latin},
    {i18n::languages::BURMESE, UScript_Myanmar},
    {i18n::languages::KHMER, UScript_Khmer},
    {i18n::languages::TIBETAN, UScript_Tibetan},
    {i18n::languages::DHIVEHI, UScript_Thaana},
    {i18n::languages::CHEROKEE, UScript_Cherokee},
    {i18n::languages::SYRIAC, UScript_Syriac},
    {i18n::languages::LIMBU, UScript_Devanagari},
    {i18n::languages::ORIYA, UScript_Oriya},
    {i18n::languages::ASSAMESE, UScript_Bengali},
    {i18n::languages::CORSICAN, UScript_Latin},
    {i18n::languages::INTERLINGUE, UScript_Latin},
    {i18n::languages::KAZAKH, UScript_Cyrillic},
    {i18n::languages::LINGALA, UScript_Latin},
    {i18n::languages::MOLDAVIAN, UScript_Latin},
    {i18n::languages::PASHTO, UScript_Arabic},
    {i18n::languages::QUECHUA, UScript_Latin},
    {i18n::languages::SHONA, UScript_Latin},
    {i18n::languages::TAJIK, UScript_Cyrillic},
    {i18n::languages::TAJIK, UScript_Arabic},
    {i18n::languages::TATAR, UScript_Latin},
    {i18n::languages::TONGA, UScript_Latin},
    {i18n::languages::YORUBA, UScript_Latin},
    {i18n::languages::CREOLES_AND_PIDGINS_ENGLISH_BASED, UScript_Latin},
    {i18n::languages::CREOLES_AND_PIDGINS_FRENCH_BASED, UScript_Latin},
    {i18n::languages::CREOLES_AND_PIDGINS_PORTUGUESE_BASED, UScript_Latin},
    {i18n::languages::CREOLES_AND_PIDGINS_OTHER, UScript_Latin},
    {i18n::languages::MAORI, UScript_Latin},
    {i18n::languages::WOLOF, UScript_Latin},
    {i18n::languages::ABKHAZIAN, UScript_Cyrillic},
    {i18n::languages::AFAR, UScript_Latin},
    {i18n::languages::AYMARA, UScript_Latin},
    {i18n::languages::BASHKIR, UScript_Cyrillic},
    {i18n::languages::BISLAMA, UScript_Latin},
    {i18n::languages::DZONGKHA, UScript_Tibetan},
    {i18n::languages::FIJIAN, UScript_Latin},
    {i18n::languages::GREENLANDIC, UScript_Latin},
    {i18n::languages::HAUSA, UScript_Latin},
    {i18n::languages::HAITIAN_CREOLE, UScript_Latin},
    {i18n::languages::INUPIAK, UScript_Latin},
    {i18n::languages::INUKTITUT, UScript_Canadian_Aboriginal},
    {i18n::languages::KASHMIRI, UScript_Arabic},
    {i18n::languages::KINYARWANDA, UScript_Latin},
    {i18n::languages::MALAGASY, UScript_Latin},
    {i18n::languages::NAURU, UScript_Latin},
    {i18n::languages::OROMO, UScript_Latin},
    {i18n::languages::RUNDI, UScript_Latin},
    {i18n::languages::SAMOAN, UScript_Latin},
    {i18n::languages::SANGO, UScript_Latin},
    {i18n::languages::SANSKRIT, UScript_Devanagari},
    {i18n::languages::SISWANT, UScript_Latin},
    {i18n::languages::TSONGA, UScript_Latin},
    {i18n::languages::TSWANA, UScript_Latin},
    {i18n::languages::VOLAPUK, UScript_Latin},
    {i18n::languages::ZHUANG, UScript_Han},
    {i18n::languages::KHASI, UScript_Latin},
    {i18n::languages::SCOTS, UScript_Latin},
    {i18n::languages::GANDA, UScript_Latin},
    {i18n::languages::MANX, UScript_Latin},
};

constexpr int kNumClasses =
    sizeof(k_language_to_scripts) / sizeof(k_language_to_scripts[0]);
static_assert(kNumClasses == 174, "one class per language-script pair");

// start[l] .. start[l + 1] - 1 are the classes of language l.
constexpr int kNumStarts = i18n::languages::NUM_LANGUAGES + 1;

struct LanguageToScriptMapping {
  int start[kNumStarts];
  std::vector<int> classids[UScript_NUM_SCRIPTS];
};

const LanguageToScriptMapping& Mapping() {
  static const LanguageToScriptMapping* const mapping = [] {
    auto* m = new LanguageToScriptMapping();
    int next = 0;  // next language whose start is not yet filled
    for (int id = 0; id < kNumClasses; ++id) {
      const LanguageScriptPair& pair = k_language_to_scripts[id];
      const int language = pair.language;
      if (language >= next) {
        for (; next <= language; ++next) m->start[next] = id;
        VLOG(3) << "starting pos for " << LanguageName(pair.language) << " : "
                << m->start[language];
      }
      m->classids[pair.script].push_back(id);
      VLOG(3) << "Adding: script " << UnicodeScriptName(pair.script)
              << ", language " << LanguageName(pair.language);
    }
    for (; next < kNumStarts; ++next) m->start[next] = kNumClasses;
    return m;
  }();
  return *mapping;
}

bool ValidLanguage(Language language) {
  return language >= 0 && language < i18n::languages::NUM_LANGUAGES;
}

bool ValidScript(UnicodeScript script) {
  return script >= 0 && script < UScript_NUM_SCRIPTS;
}

void CheckScript(UnicodeScript s) {
  // Unsigned, so that negative values fail the same check.
  const uint32_t script = static_cast<uint32_t>(s);
  CHECK(script < UScript_NUM_SCRIPTS) << "Invlid script enum id: " << s;
}

}  // namespace

int ScriptsFromLanguage(Language language,
                        std::vector<UnicodeScript>* scripts) {
  const LanguageToScriptMapping& m = Mapping();
  int size = 0;
  int first = 0;
  if (ValidLanguage(language)) {
    first = m.start[language];
    size = m.start[language + 1] - first;
  }
  CHECK(size >= 0);
  if (scripts != nullptr) {
    scripts->resize(size);
    for (int i = 0; i < size; ++i) {
      (*scripts)[i] = k_language_to_scripts[first + i].script;
    }
  }
  return size;
}

const std::vector<int>& ClassidsFromScript(UnicodeScript script) {
  const LanguageToScriptMapping& m = Mapping();
  CheckScript(script);
  return m.classids[script];
}

int LanguagesFromScript(UnicodeScript script,
                        std::vector<Language>* languages) {
  const LanguageToScriptMapping& m = Mapping();
  CheckScript(script);
  const std::vector<int>& ids = m.classids[script];
  if (languages != nullptr) {
    languages->resize(ids.size());
    for (size_t i = 0; i < ids.size(); ++i) {
      (*languages)[i] = k_language_to_scripts[ids[i]].language;
    }
  }
  return static_cast<int>(ids.size());
}

int ScriptAndLanguageClassSize() { return kNumClasses; }

int ScriptAndLanguageToClassid(UnicodeScript script, Language language) {
  const LanguageToScriptMapping& m = Mapping();
  if (!ValidLanguage(language) || !ValidScript(script)) return -1;
  for (int id = m.start[language]; id < m.start[language + 1]; ++id) {
    if (k_language_to_scripts[id].script == script) return id;
  }
  return -1;
}

bool ScriptAndLanguageFromClassid(int id, UnicodeScript* script,
                                  Language* language) {
  Mapping();
  if (id < 0 || id >= kNumClasses) return false;
  *script = k_language_to_scripts[id].script;
  *language = k_language_to_scripts[id].language;
  return true;
}

bool IsLanguageScriptCompatible(Language l, UnicodeScript script) {
  const LanguageToScriptMapping& m = Mapping();
  // Unsigned, so that negative values fail the same check.
  const uint32_t language = static_cast<uint32_t>(l);
  CHECK(language < i18n::languages::NUM_LANGUAGES)
      << "Invliad language enum :" << l;
  if (!ValidScript(script)) return false;
  for (int id = m.start[l]; id < m.start[l + 1]; ++id) {
    if (k_language_to_scripts[id].script == script) return true;
  }
  return false;
}

bool LanguagesBelongToSameScript(Language a, Language b) {
  const LanguageToScriptMapping& m = Mapping();
  if (!ValidLanguage(a) || !ValidLanguage(b)) return false;
  for (int i = m.start[a]; i < m.start[a + 1]; ++i) {
    for (int j = m.start[b]; j < m.start[b + 1]; ++j) {
      if (k_language_to_scripts[i].script == k_language_to_scripts[j].script) {
        return true;
      }
    }
  }
  return false;
}

}  // namespace LangId
