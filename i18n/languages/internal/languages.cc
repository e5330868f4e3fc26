#include "i18n/languages/internal/languages.h"

#include <cstdint>

#include "absl/container/flat_hash_map.h"
#include "absl/log/check.h"
#include "absl/strings/ascii.h"
#include "absl/strings/match.h"

namespace i18n {
namespace languages {
namespace internal {

constexpr LanguageInfo kLanguageInfoTable[NUM_LANGUAGES] = {
    {"ENGLISH", "en", "eng", nullptr},  // 0
    {"DANISH", "da", "dan", nullptr},  // 1
    {"DUTCH", "nl", "dut", nullptr},  // 2
    {"FINNISH", "fi", "fin", nullptr},  // 3
    {"FRENCH", "fr", "fre", nullptr},  // 4
    {"GERMAN", "de", "ger", nullptr},  // 5
    {"HEBREW", "iw", "heb", "he"},  // 6
    {"ITALIAN", "it", "ita", nullptr},  // 7
    {"Japanese", "ja", "jpn", nullptr},  // 8 JAPANESE
    {"Korean", "ko", "kor", nullptr},  // 9 KOREAN
    {"NORWEGIAN", "no", "nor", "nb"},  // 10
    {"POLISH", "pl", "pol", nullptr},  // 11
    {"PORTUGUESE", "pt", "por", nullptr},  // 12
    {"RUSSIAN", "ru", "rus", nullptr},  // 13
    {"SPANISH", "es", "spa", nullptr},  // 14
    {"SWEDISH", "sv", "swe", nullptr},  // 15
    {"Chinese", "zh", "chi", "zh-CN"},  // 16 CHINESE
    {"CZECH", "cs", "cze", nullptr},  // 17
    {"GREEK", "el", "gre", nullptr},  // 18
    {"ICELANDIC", "is", "ice", nullptr},  // 19
    {"LATVIAN", "lv", "lav", nullptr},  // 20
    {"LITHUANIAN", "lt", "lit", nullptr},  // 21
    {"ROMANIAN", "ro", "rum", nullptr},  // 22
    {"HUNGARIAN", "hu", "hun", nullptr},  // 23
    {"ESTONIAN", "et", "est", nullptr},  // 24
    {"TG_UNKNOWN_LANGUAGE", nullptr, nullptr, "ut"},  // 25
    {"Unknown", nullptr, nullptr, "un"},  // 26 UNKNOWN_LANGUAGE
    {"BULGARIAN", "bg", "bul", nullptr},  // 27
    {"CROATIAN", "hr", "scr", nullptr},  // 28
    {"SERBIAN", "sr", "scc", nullptr},  // 29
    {"IRISH", "ga", "gle", nullptr},  // 30
    {"GALICIAN", "gl", "glg", nullptr},  // 31
    {"TAGALOG", "tl", "tgl", "fil"},  // 32
    {"TURKISH", "tr", "tur", nullptr},  // 33
    {"UKRAINIAN", "uk", "ukr", nullptr},  // 34
    {"HINDI", "hi", "hin", nullptr},  // 35
    {"MACEDONIAN", "mk", "mac", nullptr},  // 36
    {"BENGALI", "bn", "ben", nullptr},  // 37
    {"INDONESIAN", "id", "ind", "in"},  // 38
    {"LATIN", "la", "lat", nullptr},  // 39
    {"MALAY", "ms", "may", nullptr},  // 40
    {"MALAYALAM", "ml", "mal", nullptr},  // 41
    {"WELSH", "cy", "wel", nullptr},  // 42
    {"NEPALI", "ne", "nep", nullptr},  // 43
    {"TELUGU", "te", "tel", nullptr},  // 44
    {"ALBANIAN", "sq", "alb", nullptr},  // 45
    {"TAMIL", "ta", "tam", nullptr},  // 46
    {"BELARUSIAN", "be", "bel", nullptr},  // 47
    {"JAVANESE", "jw", "jav", "jv"},  // 48
    {"OCCITAN", "oc", "oci", nullptr},  // 49
    {"URDU", "ur", "urd", nullptr},  // 50
    {"BIHARI", "bh", "bih", nullptr},  // 51
    {"GUJARATI", "gu", "guj", nullptr},  // 52
    {"THAI", "th", "tha", nullptr},  // 53
    {"ARABIC", "ar", "ara", nullptr},  // 54
    {"CATALAN", "ca", "cat", nullptr},  // 55
    {"ESPERANTO", "eo", "epo", nullptr},  // 56
    {"BASQUE", "eu", "baq", nullptr},  // 57
    {"INTERLINGUA", "ia", "ina", nullptr},  // 58
    {"KANNADA", "kn", "kan", nullptr},  // 59
    {"PUNJABI", "pa", "pan", nullptr},  // 60
    {"SCOTS_GAELIC", "gd", "gla", nullptr},  // 61
    {"SWAHILI", "sw", "swa", nullptr},  // 62
    {"SLOVENIAN", "sl", "slv", nullptr},  // 63
    {"MARATHI", "mr", "mar", nullptr},  // 64
    {"MALTESE", "mt", "mlt", nullptr},  // 65
    {"VIETNAMESE", "vi", "vie", nullptr},  // 66
    {"FRISIAN", "fy", "fry", nullptr},  // 67
    {"SLOVAK", "sk", "slo", nullptr},  // 68
    {"ChineseT", nullptr, nullptr, "zh-TW"},  // 69 CHINESE_T
    {"FAROESE", "fo", "fao", nullptr},  // 70
    {"SUNDANESE", "su", "sun", nullptr},  // 71
    {"UZBEK", "uz", "uzb", nullptr},  // 72
    {"AMHARIC", "am", "amh", nullptr},  // 73
    {"AZERBAIJANI", "az", "aze", nullptr},  // 74
    {"GEORGIAN", "ka", "geo", nullptr},  // 75
    {"TIGRINYA", "ti", "tir", nullptr},  // 76
    {"PERSIAN", "fa", "per", nullptr},  // 77
    {"BOSNIAN", "bs", "bos", nullptr},  // 78
    {"SINHALESE", "si", "sin", nullptr},  // 79
    {"NORWEGIAN_N", "nn", "nno", nullptr},  // 80
    {"PORTUGUESE_P", nullptr, nullptr, "pt-PT"},  // 81
    {"PORTUGUESE_B", nullptr, nullptr, "pt-BR"},  // 82
    {"XHOSA", "xh", "xho", nullptr},  // 83
    {"ZULU", "zu", "zul", nullptr},  // 84
    {"GUARANI", "gn", "grn", nullptr},  // 85
    {"SESOTHO", "st", "sot", nullptr},  // 86
    {"TURKMEN", "tk", "tuk", nullptr},  // 87
    {"KYRGYZ", "ky", "kir", nullptr},  // 88
    {"BRETON", "br", "bre", nullptr},  // 89
    {"TWI", "tw", "twi", nullptr},  // 90
    {"YIDDISH", "yi", "yid", "ji"},  // 91
    {"SERBO_CROATIAN", "sh", nullptr, "sr-Latn"},  // 92
    {"SOMALI", "so", "som", nullptr},  // 93
    {"UIGHUR", "ug", "uig", nullptr},  // 94
    {"KURDISH", "ku", "kur", nullptr},  // 95
    {"MONGOLIAN", "mn", "mon", nullptr},  // 96
    {"ARMENIAN", "hy", "arm", nullptr},  // 97
    {"LAOTHIAN", "lo", "lao", nullptr},  // 98
    {"SINDHI", "sd", "snd", nullptr},  // 99
    {"RHAETO_ROMANCE", "rm", "roh", nullptr},  // 100
    {"AFRIKAANS", "af", "afr", nullptr},  // 101
    {"LUXEMBOURGISH", "lb", "ltz", nullptr},  // 102
    {"BURMESE", "my", "bur", nullptr},  // 103
    {"KHMER", "km", "khm", nullptr},  // 104
    {"TIBETAN", "bo", "tib", nullptr},  // 105
    {"DHIVEHI", "dv", "div", nullptr},  // 106
    {"CHEROKEE", nullptr, "chr", nullptr},  // 107
    {"SYRIAC", nullptr, "syr", nullptr},  // 108
    {"LIMBU", nullptr, nullptr, "sit-NP"},  // 109
    {"ORIYA", "or", "ori", nullptr},  // 110
    {"ASSAMESE", "as", "asm", nullptr},  // 111
    {"CORSICAN", "co", "cos", nullptr},  // 112
    {"INTERLINGUE", "ie", "ine", nullptr},  // 113
    {"KAZAKH", "kk", "kaz", nullptr},  // 114
    {"LINGALA", "ln", "lin", nullptr},  // 115
    {"MOLDAVIAN", "mo", "mol", "ro-MD"},  // 116
    {"PASHTO", "ps", "pus", nullptr},  // 117
    {"QUECHUA", "qu", "que", nullptr},  // 118
    {"SHONA", "sn", "sna", nullptr},  // 119
    {"TAJIK", "tg", "tgk", nullptr},  // 120
    {"TATAR", "tt", "tat", nullptr},  // 121
    {"TONGA", "to", "tog", nullptr},  // 122
    {"YORUBA", "yo", "yor", nullptr},  // 123
    {"CREOLES_AND_PIDGINS_ENGLISH_BASED", nullptr, "cpe", nullptr},  // 124
    {"CREOLES_AND_PIDGINS_FRENCH_BASED", nullptr, "cpf", nullptr},  // 125
    {"CREOLES_AND_PIDGINS_PORTUGUESE_BASED", nullptr, "cpp", nullptr},  // 126
    {"CREOLES_AND_PIDGINS_OTHER", nullptr, "crp", nullptr},  // 127
    {"MAORI", "mi", "mao", nullptr},  // 128
    {"WOLOF", "wo", "wol", nullptr},  // 129
    {"ABKHAZIAN", "ab", "abk", nullptr},  // 130
    {"AFAR", "aa", "aar", nullptr},  // 131
    {"AYMARA", "ay", "aym", nullptr},  // 132
    {"BASHKIR", "ba", "bak", nullptr},  // 133
    {"BISLAMA", "bi", "bis", nullptr},  // 134
    {"DZONGKHA", "dz", "dzo", nullptr},  // 135
    {"FIJIAN", "fj", "fij", nullptr},  // 136
    {"GREENLANDIC", "kl", "kal", nullptr},  // 137
    {"HAUSA", "ha", "hau", nullptr},  // 138
    {"HAITIAN_CREOLE", "ht", "hat", nullptr},  // 139
    {"INUPIAK", "ik", "ipk", nullptr},  // 140
    {"INUKTITUT", "iu", "iku", nullptr},  // 141
    {"KASHMIRI", "ks", "kas", nullptr},  // 142
    {"KINYARWANDA", "rw", "kin", nullptr},  // 143
    {"MALAGASY", "mg", "mlg", nullptr},  // 144
    {"NAURU", "na", "nau", nullptr},  // 145
    {"OROMO", "om", "orm", nullptr},  // 146
    {"RUNDI", "rn", "run", nullptr},  // 147
    {"SAMOAN", "sm", "smo", nullptr},  // 148
    {"SANGO", "sg", "sag", nullptr},  // 149
    {"SANSKRIT", "sa", "san", nullptr},  // 150
    {"SISWANT", "ss", "ssw", nullptr},  // 151
    {"TSONGA", "ts", "tso", nullptr},  // 152
    {"TSWANA", "tn", "tsn", nullptr},  // 153
    {"VOLAPUK", "vo", "vol", nullptr},  // 154
    {"ZHUANG", "za", "zha", nullptr},  // 155
    {"KHASI", nullptr, "kha", nullptr},  // 156
    {"SCOTS", nullptr, "sco", nullptr},  // 157
    {"GANDA", "lg", "lug", nullptr},  // 158
    {"MANX", "gv", "glv", nullptr},  // 159
    {"MONTENEGRIN", nullptr, nullptr, "sr-ME"},  // 160
    {"AKAN", "ak", "aka", nullptr},  // 161
    {"IGBO", "ig", "ibo", nullptr},  // 162
    {"MAURITIAN_CREOLE", nullptr, "mfe", nullptr},  // 163
    {"HAWAIIAN", nullptr, "haw", nullptr},  // 164
    {"CEBUANO", nullptr, "ceb", nullptr},  // 165
    {"EWE", "ee", "ewe", nullptr},  // 166
    {"GA", nullptr, "gaa", nullptr},  // 167
    {"HMONG", nullptr, "hmn", nullptr},  // 168
    {"KRIO", nullptr, "kri", nullptr},  // 169
    {"LOZI", nullptr, "loz", nullptr},  // 170
    {"LUBA_LULUA", nullptr, "lua", nullptr},  // 171
    {"LUO_KENYA_AND_TANZANIA", nullptr, "luo", nullptr},  // 172
    {"NEWARI", nullptr, "new", nullptr},  // 173
    {"NYANJA", "ny", "nya", nullptr},  // 174
    {"OSSETIAN", "os", "oss", nullptr},  // 175
    {"PAMPANGA", nullptr, "pam", nullptr},  // 176
    {"PEDI", nullptr, "nso", nullptr},  // 177
    {"RAJASTHANI", nullptr, "raj", nullptr},  // 178
    {"SESELWA_CREOLE_FRENCH", nullptr, "crs", nullptr},  // 179
    {"TUMBUKA", nullptr, "tum", nullptr},  // 180
    {"VENDA", "ve", "ven", nullptr},  // 181
    {"WARAY_PHILIPPINES", nullptr, "war", nullptr},  // 182
};

}  // namespace internal
}  // namespace languages
}  // namespace i18n

using i18n::languages::Language;
using i18n::languages::internal::kLanguageInfoTable;
using i18n::languages::internal::LanguageInfo;

namespace {

constexpr char kInvalidLanguageName[] = "invalid_language";
// The leading blank is part of the stored text; callers compare against
// invalid_language_code().
constexpr char kInvalidLanguageCode[] = " invalid_language_code";
constexpr size_t kMaxCodeLength = 8;

bool IsValid(Language lang) {
  return static_cast<uint32_t>(lang) <
         static_cast<uint32_t>(i18n::languages::NUM_LANGUAGES);
}

const char* CodeOrInvalid(const char* code) {
  return code != nullptr ? code : kInvalidLanguageCode;
}

// Names compare and hash without regard to ASCII case, in place.
struct NameHash {
  size_t operator()(absl::string_view name) const {
    uint64_t h = 5381;
    for (char c : name) {
      h = h * 33 + static_cast<unsigned char>(absl::ascii_tolower(c));
    }
    return static_cast<size_t>(h);
  }
};

struct StringViewCaseEqual {
  bool operator()(absl::string_view a, absl::string_view b) const {
    return absl::EqualsIgnoreCase(a, b);
  }
};

using NameMap = absl::flat_hash_map<absl::string_view, Language, NameHash,
                                    StringViewCaseEqual>;

const NameMap& GetNameMap() {
  static const NameMap* const map = [] {
    auto* m = new NameMap;
    for (int i = 0; i < i18n::languages::NUM_LANGUAGES; ++i) {
      const char* name = kLanguageInfoTable[i].name;
      auto result = m->emplace(name, static_cast<Language>(i));
      CHECK(result.second) << "The name " << name << " is already defined as "
                           << result.first->first;
    }
    // Two misspellings kept as aliases, and the enumeration names of rows
    // whose display name differs.
    m->emplace("HATIAN_CREOLE", i18n::languages::HAITIAN_CREOLE);
    m->emplace("QUECHAU", i18n::languages::QUECHUA);
    m->emplace("UNKNOWN_LANGUAGE", i18n::languages::UNKNOWN_LANGUAGE);
    m->emplace("CHINESE_T", i18n::languages::CHINESE_T);
    return m;
  }();
  return *map;
}

// Packs a code of at most 8 bytes into one integer, lower-cased and with
// "_" read as "-", so that a lookup is a single integer probe.
uint64_t CodeKey(absl::string_view code) {
  uint64_t key = 0;
  for (char c : code) {
    key = key * 256 + static_cast<unsigned char>(
                          c == '_' ? '-' : absl::ascii_tolower(c));
  }
  return key;
}

class CodeToLanguage {
 public:
  CodeToLanguage() {
    for (int i = 0; i < i18n::languages::NUM_LANGUAGES; ++i) {
      const LanguageInfo& row = kLanguageInfoTable[i];
      const auto lang = static_cast<Language>(i);
      Add(row.code_639_1, lang);
      Add(row.code_639_2, lang);
      Add(row.code_other, lang);
    }
    Add("lif", i18n::languages::LIMBU);
    Add("mul", i18n::languages::TG_UNKNOWN_LANGUAGE);
    Add("und", i18n::languages::UNKNOWN_LANGUAGE);
  }

  bool Find(absl::string_view code, Language* lang) const {
    if (code.size() <= kMaxCodeLength) {
      auto it = map_.find(CodeKey(code));
      if (it != map_.end()) {
        *lang = it->second;
        return true;
      }
    }
    *lang = i18n::languages::UNKNOWN_LANGUAGE;
    return false;
  }

 private:
  void Add(const char* code, Language lang) {
    if (code == nullptr) return;
    auto result = map_.emplace(CodeKey(code), lang);
    CHECK(result.second) << "The code " << code << " is already defined";
  }

  absl::flat_hash_map<uint64_t, Language> map_;
};

const CodeToLanguage& GetCodeMap() {
  static const CodeToLanguage* const map = new CodeToLanguage;
  return *map;
}

}  // namespace

Language default_language() { return i18n::languages::ENGLISH; }
const char* default_language_name() { return "ENGLISH"; }
const char* default_language_code() { return "en"; }
const char* invalid_language_name() { return kInvalidLanguageName; }
const char* invalid_language_code() { return kInvalidLanguageCode; }

const char* LanguageName(Language lang) {
  return IsValid(lang) ? kLanguageInfoTable[lang].name : kInvalidLanguageName;
}

const char* LanguageEnumName(Language lang) {
  switch (lang) {
    case i18n::languages::JAPANESE:
      return "JAPANESE";
    case i18n::languages::KOREAN:
      return "KOREAN";
    case i18n::languages::CHINESE:
      return "CHINESE";
    case i18n::languages::UNKNOWN_LANGUAGE:
      return "UNKNOWN_LANGUAGE";
    case i18n::languages::CHINESE_T:
      return "CHINESE_T";
    default:
      return IsValid(lang) ? kLanguageInfoTable[lang].name : "NUM_LANGUAGES";
  }
}

const char* LanguageCode(Language lang) {
  if (!IsValid(lang)) return kInvalidLanguageCode;
  const LanguageInfo& row = kLanguageInfoTable[lang];
  if (row.code_639_1 != nullptr) return row.code_639_1;
  if (row.code_639_2 != nullptr) return row.code_639_2;
  return row.code_other;  // every row has at least one code
}

const char* LanguageCodeISO639_1(Language lang) {
  return IsValid(lang) ? CodeOrInvalid(kLanguageInfoTable[lang].code_639_1)
                       : kInvalidLanguageCode;
}

const char* LanguageCodeISO639_2(Language lang) {
  return IsValid(lang) ? CodeOrInvalid(kLanguageInfoTable[lang].code_639_2)
                       : kInvalidLanguageCode;
}

const char* LanguageCodeWithDialects(Language lang) {
  return lang == i18n::languages::CHINESE ? "zh-CN" : LanguageCode(lang);
}

bool LanguageFromName(absl::string_view name, Language* lang) {
  const NameMap& map = GetNameMap();
  auto it = map.find(name);
  if (it == map.end()) {
    *lang = i18n::languages::UNKNOWN_LANGUAGE;
    return false;
  }
  *lang = it->second;
  return true;
}

bool LanguageFromCode(absl::string_view code, Language* lang) {
  return GetCodeMap().Find(code, lang);
}

bool LanguageFromCodeOrName(absl::string_view text, Language* lang) {
  return LanguageFromCode(text, lang) || LanguageFromName(text, lang);
}

const char* LanguageNameFromCode(absl::string_view code) {
  Language lang;
  return LanguageFromCode(code, &lang) ? LanguageName(lang)
                                       : kInvalidLanguageName;
}

bool LanguageCodeToUnderscoreForm(absl::string_view code, char* buffer,
                                  int buffer_size) {
  if (buffer_size >= 1) buffer[0] = '\0';
  if (static_cast<int>(code.size()) >= buffer_size) return false;
  bool after_separator = false;
  char* out = buffer;
  for (char c : code) {
    if (c == '-' || c == '_') {
      *out++ = '_';
      after_separator = true;
    } else {
      *out++ =
          after_separator ? absl::ascii_toupper(c) : absl::ascii_tolower(c);
    }
  }
  *out = '\0';
  return true;
}

bool IsCJKLanguage(Language lang) {
  return lang == i18n::languages::JAPANESE || lang == i18n::languages::KOREAN ||
         IsChineseLanguage(lang);
}

bool IsChineseLanguage(Language lang) {
  return lang == i18n::languages::CHINESE || lang == i18n::languages::CHINESE_T;
}

bool IsNorwegianLanguage(Language lang) {
  return lang == i18n::languages::NORWEGIAN ||
         lang == i18n::languages::NORWEGIAN_N;
}

bool IsPortugueseLanguage(Language lang) {
  return lang == i18n::languages::PORTUGUESE ||
         lang == i18n::languages::PORTUGUESE_P ||
         lang == i18n::languages::PORTUGUESE_B;
}

bool IsRomanianLanguage(Language lang) {
  return lang == i18n::languages::ROMANIAN ||
         lang == i18n::languages::MOLDAVIAN;
}

bool IsRightToLeftLanguage(Language lang) {
  switch (lang) {
    case i18n::languages::HEBREW:
    case i18n::languages::URDU:
    case i18n::languages::ARABIC:
    case i18n::languages::PERSIAN:
    case i18n::languages::YIDDISH:
    case i18n::languages::UIGHUR:
    case i18n::languages::SINDHI:
    case i18n::languages::DHIVEHI:
    case i18n::languages::SYRIAC:
    case i18n::languages::PASHTO:
    case i18n::languages::KASHMIRI:
      return true;
    default:
      return false;
  }
}

bool IsMaybeRightToLeftLanguage(Language lang) {
  switch (lang) {
    // Languages also written in a right-to-left script.
    case i18n::languages::PUNJABI:
    case i18n::languages::UZBEK:
    case i18n::languages::AZERBAIJANI:
    case i18n::languages::TURKMEN:
    case i18n::languages::KYRGYZ:
    case i18n::languages::KURDISH:
    case i18n::languages::KAZAKH:
    case i18n::languages::TAJIK:
    case i18n::languages::TATAR:
    case i18n::languages::WOLOF:
    case i18n::languages::HAUSA:
      return true;
    default:
      return IsRightToLeftLanguage(lang);
  }
}

bool IsSameLanguage(Language a, Language b) {
  if (!IsValid(a) || !IsValid(b)) return false;
  if (a == b) return true;
  return (IsChineseLanguage(a) && IsChineseLanguage(b)) ||
         (IsNorwegianLanguage(a) && IsNorwegianLanguage(b)) ||
         (IsPortugueseLanguage(a) && IsPortugueseLanguage(b)) ||
         (IsRomanianLanguage(a) && IsRomanianLanguage(b));
}
