// The Unicode scripts the text code distinguishes, their names, and the
// mapping from ICU's script codes.
#ifndef UTIL_UTF8_PROPTABLES_SCRIPT_ENUM_H_
#define UTIL_UTF8_PROPTABLES_SCRIPT_ENUM_H_

#include <string>

#include "absl/container/flat_hash_map.h"
#include "unicode/uscript.h"

// A fixed underlying type, so that values outside the enumerators (which
// callers may pass and the checks refuse) are defined.
enum UnicodeScript : int {
  UScript_Common = 0,
  UScript_Latin,
  UScript_Greek,
  UScript_Cyrillic,
  UScript_Armenian,
  UScript_Hebrew,
  UScript_Arabic,
  UScript_Syriac,
  UScript_Thaana,
  UScript_Devanagari,
  UScript_Bengali,
  UScript_Gurmukhi,
  UScript_Gujarati,
  UScript_Oriya,
  UScript_Tamil,
  UScript_Telugu,
  UScript_Kannada,
  UScript_Malayalam,
  UScript_Sinhala,
  UScript_Thai,
  UScript_Lao,
  UScript_Tibetan,
  UScript_Myanmar,
  UScript_Georgian,
  UScript_Hangul,
  UScript_Ethiopic,
  UScript_Cherokee,
  UScript_Canadian_Aboriginal,
  UScript_Ogham,
  UScript_Runic,
  UScript_Khmer,
  UScript_Mongolian,
  UScript_Hiragana,
  UScript_Katakana,
  UScript_Bopomofo,
  UScript_Han,
  UScript_Yi,
  UScript_Old_Italic,
  UScript_Gothic,
  UScript_Deseret,
  UScript_Inherited,
  UScript_Tagalog,
  UScript_Hanunoo,
  UScript_Buhid,
  UScript_Tagbanwa,
  UScript_Limbu,
  UScript_Tai_Le,
  UScript_Linear_B,
  UScript_Ugaritic,
  UScript_Shavian,
  UScript_Osmanya,
  UScript_Cypriot,
  UScript_Braille,
  UScript_Buginese,
  UScript_Coptic,
  UScript_New_Tai_Lue,
  UScript_Glagolitic,
  UScript_Tifinagh,
  UScript_Syloti_Nagri,
  UScript_Old_Persian,
  UScript_Kharoshthi,
  UScript_Balinese,
  UScript_Cuneiform,
  UScript_Phoenician,
  UScript_Phags_Pa,
  UScript_Nko,
  UScript_Sundanese,
  UScript_Lepcha,
  UScript_Ol_Chiki,
  UScript_Vai,
  UScript_Saurashtra,
  UScript_Kayah_Li,
  UScript_Rejang,
  UScript_Lycian,
  UScript_Carian,
  UScript_Lydian,
  UScript_Cham,
  UScript_Tai_Tham,
  UScript_Tai_Viet,
  UScript_Avestan,
  UScript_Egyptian_Hieroglyphs,
  UScript_Samaritan,
  UScript_Lisu,
  UScript_Bamum,
  UScript_Javanese,
  UScript_Meetei_Mayek,
  UScript_Imperial_Aramaic,
  UScript_Old_South_Arabian,
  UScript_Inscriptional_Parthian,
  UScript_Inscriptional_Pahlavi,
  UScript_Old_Turkic,
  UScript_Kaithi,
  UScript_Batak,
  UScript_Brahmi,
  UScript_Mandaic,
  UScript_Chakma,
  UScript_Meroitic_Cursive,
  UScript_Meroitic_Hieroglyphs,
  UScript_Miao,
  UScript_Sharada,
  UScript_Sora_Sompeng,
  UScript_Takri,
  UScript_Caucasian_Albanian,
  UScript_Bassa_Vah,
  UScript_Duployan,
  UScript_Elbasan,
  UScript_Grantha,
  UScript_Pahawh_Hmong,
  UScript_Khojki,
  UScript_Linear_A,
  UScript_Mahajani,
  UScript_Manichaean,
  UScript_Mende_Kikakui,
  UScript_Modi,
  UScript_Mro,
  UScript_Old_North_Arabian,
  UScript_Nabataean,
  UScript_Palmyrene,
  UScript_Pau_Cin_Hau,
  UScript_Old_Permic,
  UScript_Psalter_Pahlavi,
  UScript_Siddham,
  UScript_Khudawadi,
  UScript_Tirhuta,
  UScript_Warang_Citi,
  UScript_Ahom,
  UScript_Anatolian_Hieroglyphs,
  UScript_Hatran,
  UScript_Multani,
  UScript_Old_Hungarian,
  UScript_SignWriting,
  UScript_Adlam,
  UScript_Bhaiksuki,
  UScript_Marchen,
  UScript_Newa,
  UScript_Osage,
  UScript_Tangut,
  UScript_Masaram_Gondi,
  UScript_Nushu,
  UScript_Soyombo,
  UScript_Zanabazar_Square,
  UScript_Dogra,
  UScript_Gunjala_Gondi,
  UScript_Makasar,
  UScript_Medefaidrin,
  UScript_Hanifi_Rohingya,
  UScript_Sogdian,
  UScript_Old_Sogdian,
  UScript_Elymaic,
  UScript_Nandinagari,
  UScript_Nyiakeng_Puachue_Hmong,
  UScript_Wancho,
  UScript_Chorasmian,
  UScript_Dives_Akuru,
  UScript_Khitan_Small_Script,
  UScript_Yezidi,
  UScript_Cypro_Minoan,
  UScript_Old_Uyghur,
  UScript_Tangsa,
  UScript_Toto,
  UScript_Vithkuqi,
  // The number of scripts; also the answer for an unknown name.
  UScript_NUM_SCRIPTS
};

// The names, in value order ("Common", "Latin", ...).
extern const char* const UnicodeScriptNames[UScript_NUM_SCRIPTS];

// The name of s, which must be a script (not UScript_NUM_SCRIPTS).
const char* UnicodeScriptName(UnicodeScript s);

// The script whose name equals `script_name` ignoring ASCII case, else
// UScript_NUM_SCRIPTS. The name must not be null.
UnicodeScript UnicodeScriptFromName(const char* script_name);

// The script of an ICU script code. ICU codes that name no script of the
// list (Katakana_Or_Hiragana, Unknown, Japanese, the Han and Latin variants,
// ...) and codes newer than the table give UScript_Common.
UnicodeScript UnicodeScriptFromIcuScriptCode(UScriptCode code);

// Lower-cased script names to scripts; one process-wide instance.
class ScriptFromName {
 public:
  static const ScriptFromName* GetSingleton();

  UnicodeScript Lookup(const char* name) const;

 private:
  ScriptFromName();

  absl::flat_hash_map<std::string, UnicodeScript> scripts_;
};

#endif  // UTIL_UTF8_PROPTABLES_SCRIPT_ENUM_H_
