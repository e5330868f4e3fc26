#include "util/utf8/proptables/script_enum.h"

#include <iterator>

#include "absl/log/check.h"
#include "absl/strings/ascii.h"

const char* const UnicodeScriptNames[UScript_NUM_SCRIPTS] = {
    "Common", "Latin", "Greek", "Cyrillic", "Armenian", "Hebrew", "Arabic",
    "Syriac", "Thaana", "Devanagari", "Bengali", "Gurmukhi", "Gujarati",
    "Oriya", "Tamil", "Telugu", "Kannada", "Malayalam", "Sinhala", "Thai",
    "Lao", "Tibetan", "Myanmar", "Georgian", "Hangul", "Ethiopic", "Cherokee",
    "Canadian_Aboriginal", "Ogham", "Runic", "Khmer", "Mongolian", "Hiragana",
    "Katakana", "Bopomofo", "Han", "Yi", "Old_Italic", "Gothic", "Deseret",
    "Inherited", "Tagalog", "Hanunoo", "Buhid", "Tagbanwa", "Limbu", "Tai_Le",
    "Linear_B", "Ugaritic", "Shavian", "Osmanya", "Cypriot", "Braille",
    "Buginese", "Coptic", "New_Tai_Lue", "Glagolitic", "Tifinagh",
    "Syloti_Nagri", "Old_Persian", "Kharoshthi", "Balinese", "Cuneiform",
    "Phoenician", "Phags_Pa", "Nko", "Sundanese", "Lepcha", "Ol_Chiki", "Vai",
    "Saurashtra", "Kayah_Li", "Rejang", "Lycian", "Carian", "Lydian", "Cham",
    "Tai_Tham", "Tai_Viet", "Avestan", "Egyptian_Hieroglyphs", "Samaritan",
    "Lisu", "Bamum", "Javanese", "Meetei_Mayek", "Imperial_Aramaic",
    "Old_South_Arabian", "Inscriptional_Parthian", "Inscriptional_Pahlavi",
    "Old_Turkic", "Kaithi", "Batak", "Brahmi", "Mandaic", "Chakma",
    "Meroitic_Cursive", "Meroitic_Hieroglyphs", "Miao", "Sharada",
    "Sora_Sompeng", "Takri", "Caucasian_Albanian", "Bassa_Vah", "Duployan",
    "Elbasan", "Grantha", "Pahawh_Hmong", "Khojki", "Linear_A", "Mahajani",
    "Manichaean", "Mende_Kikakui", "Modi", "Mro", "Old_North_Arabian",
    "Nabataean", "Palmyrene", "Pau_Cin_Hau", "Old_Permic", "Psalter_Pahlavi",
    "Siddham", "Khudawadi", "Tirhuta", "Warang_Citi", "Ahom",
    "Anatolian_Hieroglyphs", "Hatran", "Multani", "Old_Hungarian",
    "SignWriting", "Adlam", "Bhaiksuki", "Marchen", "Newa", "Osage", "Tangut",
    "Masaram_Gondi", "Nushu", "Soyombo", "Zanabazar_Square", "Dogra",
    "Gunjala_Gondi", "Makasar", "Medefaidrin", "Hanifi_Rohingya", "Sogdian",
    "Old_Sogdian", "Elymaic", "Nandinagari", "Nyiakeng_Puachue_Hmong",
    "Wancho", "Chorasmian", "Dives_Akuru", "Khitan_Small_Script", "Yezidi",
    "Cypro_Minoan", "Old_Uyghur", "Tangsa", "Toto", "Vithkuqi"};

namespace {

// One entry per ICU script code 0-197 (USCRIPT_CODE_LIMIT of ICU 71).
constexpr UnicodeScript kFromIcu[] = {
    UScript_Common,  // 0
    UScript_Inherited,  // 1
    UScript_Arabic,  // 2
    UScript_Armenian,  // 3
    UScript_Bengali,  // 4
    UScript_Bopomofo,  // 5
    UScript_Cherokee,  // 6
    UScript_Coptic,  // 7
    UScript_Cyrillic,  // 8
    UScript_Deseret,  // 9
    UScript_Devanagari,  // 10
    UScript_Ethiopic,  // 11
    UScript_Georgian,  // 12
    UScript_Gothic,  // 13
    UScript_Greek,  // 14
    UScript_Gujarati,  // 15
    UScript_Gurmukhi,  // 16
    UScript_Han,  // 17
    UScript_Hangul,  // 18
    UScript_Hebrew,  // 19
    UScript_Hiragana,  // 20
    UScript_Kannada,  // 21
    UScript_Katakana,  // 22
    UScript_Khmer,  // 23
    UScript_Lao,  // 24
    UScript_Latin,  // 25
    UScript_Malayalam,  // 26
    UScript_Mongolian,  // 27
    UScript_Myanmar,  // 28
    UScript_Ogham,  // 29
    UScript_Old_Italic,  // 30
    UScript_Oriya,  // 31
    UScript_Runic,  // 32
    UScript_Sinhala,  // 33
    UScript_Syriac,  // 34
    UScript_Tamil,  // 35
    UScript_Telugu,  // 36
    UScript_Thaana,  // 37
    UScript_Thai,  // 38
    UScript_Tibetan,  // 39
    UScript_Canadian_Aboriginal,  // 40
    UScript_Yi,  // 41
    UScript_Tagalog,  // 42
    UScript_Hanunoo,  // 43
    UScript_Buhid,  // 44
    UScript_Tagbanwa,  // 45
    UScript_Braille,  // 46
    UScript_Cypriot,  // 47
    UScript_Limbu,  // 48
    UScript_Linear_B,  // 49
    UScript_Osmanya,  // 50
    UScript_Shavian,  // 51
    UScript_Tai_Le,  // 52
    UScript_Ugaritic,  // 53
    UScript_Common,  // 54: Katakana_Or_Hiragana
    UScript_Buginese,  // 55
    UScript_Glagolitic,  // 56
    UScript_Kharoshthi,  // 57
    UScript_Syloti_Nagri,  // 58
    UScript_New_Tai_Lue,  // 59
    UScript_Tifinagh,  // 60
    UScript_Old_Persian,  // 61
    UScript_Balinese,  // 62
    UScript_Batak,  // 63
    UScript_Common,  // 64: Blis
    UScript_Brahmi,  // 65
    UScript_Cham,  // 66
    UScript_Common,  // 67: Cirt
    UScript_Common,  // 68: Cyrs
    UScript_Common,  // 69: Egyd
    UScript_Common,  // 70: Egyh
    UScript_Egyptian_Hieroglyphs,  // 71
    UScript_Common,  // 72: Geok
    UScript_Common,  // 73: Hans
    UScript_Common,  // 74: Hant
    UScript_Pahawh_Hmong,  // 75
    UScript_Old_Hungarian,  // 76
    UScript_Common,  // 77: Inds
    UScript_Javanese,  // 78
    UScript_Kayah_Li,  // 79
    UScript_Common,  // 80: Latf
    UScript_Common,  // 81: Latg
    UScript_Lepcha,  // 82
    UScript_Linear_A,  // 83
    UScript_Mandaic,  // 84
    UScript_Common,  // 85: Maya
    UScript_Meroitic_Hieroglyphs,  // 86
    UScript_Nko,  // 87
    UScript_Old_Turkic,  // 88
    UScript_Old_Permic,  // 89
    UScript_Phags_Pa,  // 90
    UScript_Phoenician,  // 91
    UScript_Miao,  // 92
    UScript_Common,  // 93: Roro
    UScript_Common,  // 94: Sara
    UScript_Common,  // 95: Syre
    UScript_Common,  // 96: Syrj
    UScript_Common,  // 97: Syrn
    UScript_Common,  // 98: Teng
    UScript_Vai,  // 99
    UScript_Common,  // 100: Visp
    UScript_Cuneiform,  // 101
    UScript_Common,  // 102: Zxxx
    UScript_Common,  // 103: Unknown
    UScript_Carian,  // 104
    UScript_Common,  // 105: Jpan
    UScript_Tai_Tham,  // 106
    UScript_Lycian,  // 107
    UScript_Lydian,  // 108
    UScript_Ol_Chiki,  // 109
    UScript_Rejang,  // 110
    UScript_Saurashtra,  // 111
    UScript_SignWriting,  // 112
    UScript_Sundanese,  // 113
    UScript_Common,  // 114: Moon
    UScript_Meetei_Mayek,  // 115
    UScript_Imperial_Aramaic,  // 116
    UScript_Avestan,  // 117
    UScript_Chakma,  // 118
    UScript_Common,  // 119: Kore
    UScript_Kaithi,  // 120
    UScript_Manichaean,  // 121
    UScript_Inscriptional_Pahlavi,  // 122
    UScript_Psalter_Pahlavi,  // 123
    UScript_Common,  // 124: Phlv
    UScript_Inscriptional_Parthian,  // 125
    UScript_Samaritan,  // 126
    UScript_Tai_Viet,  // 127
    UScript_Common,  // 128: Zmth
    UScript_Common,  // 129: Zsym
    UScript_Bamum,  // 130
    UScript_Lisu,  // 131
    UScript_Common,  // 132: Nkgb
    UScript_Old_South_Arabian,  // 133
    UScript_Bassa_Vah,  // 134
    UScript_Duployan,  // 135
    UScript_Elbasan,  // 136
    UScript_Grantha,  // 137
    UScript_Common,  // 138: Kpel
    UScript_Common,  // 139: Loma
    UScript_Mende_Kikakui,  // 140
    UScript_Meroitic_Cursive,  // 141
    UScript_Old_North_Arabian,  // 142
    UScript_Nabataean,  // 143
    UScript_Palmyrene,  // 144
    UScript_Khudawadi,  // 145
    UScript_Warang_Citi,  // 146
    UScript_Common,  // 147: Afak
    UScript_Common,  // 148: Jurc
    UScript_Mro,  // 149
    UScript_Nushu,  // 150
    UScript_Sharada,  // 151
    UScript_Sora_Sompeng,  // 152
    UScript_Takri,  // 153
    UScript_Tangut,  // 154
    UScript_Common,  // 155: Wole
    UScript_Anatolian_Hieroglyphs,  // 156
    UScript_Khojki,  // 157
    UScript_Tirhuta,  // 158
    UScript_Caucasian_Albanian,  // 159
    UScript_Mahajani,  // 160
    UScript_Ahom,  // 161
    UScript_Hatran,  // 162
    UScript_Modi,  // 163
    UScript_Multani,  // 164
    UScript_Pau_Cin_Hau,  // 165
    UScript_Siddham,  // 166
    UScript_Adlam,  // 167
    UScript_Bhaiksuki,  // 168
    UScript_Marchen,  // 169
    UScript_Newa,  // 170
    UScript_Osage,  // 171
    UScript_Common,  // 172: Hanb
    UScript_Common,  // 173: Jamo
    UScript_Common,  // 174: Zsye
    UScript_Masaram_Gondi,  // 175
    UScript_Soyombo,  // 176
    UScript_Zanabazar_Square,  // 177
    UScript_Dogra,  // 178
    UScript_Gunjala_Gondi,  // 179
    UScript_Makasar,  // 180
    UScript_Medefaidrin,  // 181
    UScript_Hanifi_Rohingya,  // 182
    UScript_Sogdian,  // 183
    UScript_Old_Sogdian,  // 184
    UScript_Elymaic,  // 185
    UScript_Nyiakeng_Puachue_Hmong,  // 186
    UScript_Nandinagari,  // 187
    UScript_Wancho,  // 188
    UScript_Chorasmian,  // 189
    UScript_Dives_Akuru,  // 190
    UScript_Khitan_Small_Script,  // 191
    UScript_Yezidi,  // 192
    UScript_Cypro_Minoan,  // 193
    UScript_Old_Uyghur,  // 194
    UScript_Tangsa,  // 195
    UScript_Toto,  // 196
    UScript_Vithkuqi,  // 197
};
static_assert(std::size(kFromIcu) == 198, "one entry per ICU 71 script code");

}  // namespace

const char* UnicodeScriptName(UnicodeScript s) {
  CHECK(s >= 0 && s < UScript_NUM_SCRIPTS);
  return UnicodeScriptNames[s];
}

UnicodeScript UnicodeScriptFromName(const char* script_name) {
  CHECK(script_name != nullptr);
  return ScriptFromName::GetSingleton()->Lookup(script_name);
}

UnicodeScript UnicodeScriptFromIcuScriptCode(UScriptCode code) {
  if (code < 0 || code >= static_cast<int>(std::size(kFromIcu))) {
    return UScript_Common;
  }
  return kFromIcu[code];
}

ScriptFromName::ScriptFromName() {
  scripts_.reserve(UScript_NUM_SCRIPTS);
  for (int s = 0; s < UScript_NUM_SCRIPTS; ++s) {
    scripts_.emplace(absl::AsciiStrToLower(UnicodeScriptNames[s]),
                     static_cast<UnicodeScript>(s));
  }
}

const ScriptFromName* ScriptFromName::GetSingleton() {
  static const ScriptFromName* const singleton = new ScriptFromName;
  return singleton;
}

UnicodeScript ScriptFromName::Lookup(const char* name) const {
  auto it = scripts_.find(absl::AsciiStrToLower(name));
  return it == scripts_.end() ? UScript_NUM_SCRIPTS : it->second;
}
