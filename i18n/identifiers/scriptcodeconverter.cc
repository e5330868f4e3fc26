#include "i18n/identifiers/scriptcodeconverter.h"

#include "re2/re2.h"

namespace i18n_identifiers {
namespace {

// The text of script code i, in title case.
constexpr const char* kScriptCodes[] = {
    "Zzzz", "Qaai", "Arab", "Armn", "Beng", "Bopo", "Cher", "Copt",  // 0
    "Cyrl", "Dsrt", "Deva", "Ethi", "Geor", "Goth", "Grek", "Gujr",  // 8
    "Guru", "Hani", "Hang", "Hebr", "Hira", "Knda", "Kana", "Khmr",  // 16
    "Laoo", "Latn", "Mlym", "Mong", "Mymr", "Ogam", "Ital", "Orya",  // 24
    "Runr", "Sinh", "Syrc", "Taml", "Telu", "Thaa", "Thai", "Tibt",  // 32
    "Cans", "Yiii", "Tglg", "Hano", "Buhd", "Tagb", "Brai", "Cprt",  // 40
    "Limb", "Linb", "Osma", "Shaw", "Tale", "Ugar", "Hrkt", "Bugi",  // 48
    "Glag", "Khar", "Sylo", "Talu", "Tfng", "Xpeo", "Bali", "Batk",  // 56
    "Blis", "Brah", "Cham", "Cirt", "Cyrs", "Egyd", "Egyh", "Egyp",  // 64
    "Geok", "Hans", "Hant", "Hmng", "Hung", "Inds", "Java", "Kali",  // 72
    "Latf", "Latg", "Lepc", "Lina", "Mand", "Maya", "Mero", "Nkoo",  // 80
    "Orkh", "Perm", "Phag", "Phnx", "Plrd", "Roro", "Sara", "Syre",  // 88
    "Syrj", "Syrn", "Teng", "Vaii", "Visp", "Xsux", "Zxxx", "Zyyy",  // 96
    "Cari", "Jpan", "Lana", "Lyci", "Lydi", "Olck", "Rjng", "Saur",  // 104
    "Sgnw", "Sund", "Moon", "Mtei", "Armi", "Avst", "Cakm", "Kore",  // 112
    "Kthi", "Mani", "Phli", "Phlp", "Phlv", "Prti", "Samr", "Tavt",  // 120
    "Zmth", "Zsym", "Bamu", "Lisu", "Nkgb", "Sarb", "Bass", "Dupl",  // 128
    "Elba", "Gran", "Kpel", "Loma", "Mend", "Merc", "Narb", "Nbat",  // 136
    "Palm", "Sind", "Wara", "Afak", "Jurc", "Mroo", "Nshu", "Shrd",  // 144
    "Sora", "Takr", "Tang", "Wole", "Hluw", "Khoj", "Tirh", "Aghb",  // 152
    "Mahj", "Ahom", "Hatr", "Modi", "Mult", "Pauc", "Sidd", "Adlm",  // 160
    "Bhks", "Marc", "Newa", "Osge", "Hanb", "Jamo", "Zsye", "Gonm",  // 168
    "Soyo", "Zanb", "Dogr", "Gong", "Maka", "Medf", "Rohg", "Sogd",  // 176
    "Sogo", "Elym", "Hmnp", "Nand", "Wcho", "Chrs", "Diak", "Kits",  // 184
    "Yezi", "Cpmn", "Ougr", "Tnsa", "Toto", "Vith",  // 192
};
constexpr int kNumScriptCodes = sizeof(kScriptCodes) / sizeof(kScriptCodes[0]);
static_assert(kNumScriptCodes == Vith + 1, "one text per script code");

}  // namespace

ScriptCodeConverter::ScriptCodeConverter()
    : CaseNormalizingStringConverter(kTitleCase) {
  for (int i = 0; i < kNumScriptCodes; ++i) {
    Add(kScriptCodes[i], static_cast<ScriptCode>(i));
  }
}

const ScriptCodeConverter* ScriptCodeConverter::GetSingleton() {
  static const ScriptCodeConverter* const converter = new ScriptCodeConverter;
  return converter;
}

CodeStatus ScriptCodeConverter::GetStatusFromOther(
    absl::string_view text) const {
  static const RE2* const kWellFormed = new RE2("[a-zA-Z]{4}");
  if (!RE2::FullMatch(re2::StringPiece(text.data(), text.size()),
                      *kWellFormed)) {
    return ILL_FORMED;
  }
  return ContainsOther(Normalize(text)) ? VALID : UNKNOWN;
}

CodeStatus ScriptCodeConverter::GetStatusFromOther(
    const std::string& text) const {
  return GetStatusFromOther(absl::string_view(text));
}

CodeStatus ScriptCodeConverter::GetStatus(ScriptCode code) const {
  return code < kNumScriptCodes ? VALID : ILL_FORMED;
}

}  // namespace i18n_identifiers
