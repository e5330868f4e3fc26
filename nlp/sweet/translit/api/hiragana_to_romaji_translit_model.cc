#include "nlp/sweet/translit/api/hiragana_to_romaji_translit_model.h"

#include <algorithm>
#include <cstdint>

#include "absl/container/flat_hash_map.h"

namespace translit {
namespace api {
namespace {

struct RomajiEntry {
  const char* reading;
  const char* latin;
  // Input bytes given back after the match, to be read again.
  int back;
};

// The voiced mark after う is U+309B; the wave is U+301C and the long mark
// U+30FC.
constexpr RomajiEntry kHiraganaToRomajiTable[] = {
    {"#っっ", "t", 3},    {"〜", "~", 0},        {"ぁ", "xa", 0},
    {"あ", "a", 0},       {"ぃ", "xi", 0},       {"い", "i", 0},
    {"いぇ", "ye", 0},    {"ぅ", "xu", 0},       {"う", "u", 0},
    {"うぁ", "wha", 0},   {"う゛", "vu", 0},     {"う゛ぁ", "va", 0},
    {"う゛ぃ", "vi", 0},  {"う゛ぇ", "ve", 0},   {"う゛ぉ", "vo", 0},
    {"う゛ゃ", "vya", 0}, {"う゛ゅ", "vyu", 0},  {"う゛ょ", "vyo", 0},
    {"ぇ", "xe", 0},      {"え", "e", 0},        {"ぉ", "xo", 0},
    {"お", "o", 0},       {"か", "ka", 0},       {"が", "ga", 0},
    {"き", "ki", 0},      {"きぃ", "kyi", 0},    {"きぇ", "kye", 0},
    {"きゃ", "kya", 0},   {"きゅ", "kyu", 0},    {"きょ", "kyo", 0},
    {"ぎ", "gi", 0},      {"ぎぃ", "gyi", 0},    {"ぎぇ", "gye", 0},
    {"ぎゃ", "gya", 0},   {"ぎゅ", "gyu", 0},    {"ぎょ", "gyo", 0},
    {"く", "ku", 0},      {"くぁ", "qa", 0},     {"くぃ", "qi", 0},
    {"くぇ", "qe", 0},    {"くぉ", "qo", 0},     {"ぐ", "gu", 0},
    {"け", "ke", 0},      {"げ", "ge", 0},       {"こ", "ko", 0},
    {"ご", "go", 0},      {"さ", "sa", 0},       {"ざ", "za", 0},
    {"し", "si", 0},      {"しぃ", "syi", 0},    {"しぇ", "sye", 0},
    {"しゃ", "sya", 0},   {"しゅ", "syu", 0},    {"しょ", "syo", 0},
    {"じ", "zi", 0},      {"じぃ", "zyi", 0},    {"じぇ", "zye", 0},
    {"じゃ", "zya", 0},   {"じゅ", "zyu", 0},    {"じょ", "zyo", 0},
    {"す", "su", 0},      {"ず", "zu", 0},       {"せ", "se", 0},
    {"ぜ", "ze", 0},      {"そ", "so", 0},       {"ぞ", "zo", 0},
    {"た", "ta", 0},      {"だ", "da", 0},       {"ち", "ti", 0},
    {"ちぃ", "tyi", 0},   {"ちぇ", "tye", 0},    {"ちゃ", "tya", 0},
    {"ちゅ", "tyu", 0},   {"ちょ", "tyo", 0},    {"ぢ", "di", 0},
    {"ぢぃ", "dyi", 0},   {"ぢぇ", "dye", 0},    {"ぢゃ", "dya", 0},
    {"ぢゅ", "dyu", 0},   {"ぢょ", "dyo", 0},    {"っ", "xtu", 0},
    {"っぁ", "xxa", 0},   {"っぃ", "xxi", 0},    {"っぅ", "xxu", 0},
    {"っう", "wwu", 0},   {"っうぁ", "wwha", 0}, {"っうぃ", "wwi", 0},
    {"っうぇ", "wwe", 0}, {"っうぉ", "wwho", 0}, {"っう゛", "v", 3},
    {"っぇ", "xxe", 0},   {"っぉ", "xxo", 0},    {"っか", "kka", 0},
    {"っが", "gga", 0},   {"っき", "k", 3},      {"っぎ", "g", 3},
    {"っく", "kku", 0},   {"っぐ", "ggu", 0},    {"っけ", "kke", 0},
    {"っげ", "gge", 0},   {"っこ", "kko", 0},    {"っご", "ggo", 0},
    {"っさ", "ssa", 0},   {"っざ", "zza", 0},    {"っし", "s", 3},
    {"っじ", "z", 3},     {"っす", "ssu", 0},    {"っず", "zzu", 0},
    {"っせ", "sse", 0},   {"っぜ", "zze", 0},    {"っそ", "sso", 0},
    {"っぞ", "zzo", 0},   {"った", "tta", 0},    {"っだ", "dda", 0},
    {"っち", "t", 3},     {"っぢ", "d", 3},      {"っつ", "ttu", 0},
    {"っづ", "ddu", 0},   {"って", "tte", 0},    {"っで", "dde", 0},
    {"っと", "tto", 0},   {"っど", "ddo", 0},    {"っは", "hha", 0},
    {"っば", "bba", 0},   {"っぱ", "ppa", 0},    {"っひ", "h", 3},
    {"っび", "b", 3},     {"っぴ", "p", 3},      {"っふ", "hhu", 0},
    {"っぶ", "bbu", 0},   {"っぷ", "ppu", 0},    {"っへ", "hhe", 0},
    {"っべ", "bbe", 0},   {"っぺ", "ppe", 0},    {"っほ", "hho", 0},
    {"っぼ", "bbo", 0},   {"っぽ", "ppo", 0},    {"っま", "mma", 0},
    {"っみ", "m", 3},     {"っむ", "mmu", 0},    {"っめ", "mme", 0},
    {"っも", "mmo", 0},   {"っゃ", "xxya", 0},   {"っや", "yya", 0},
    {"っゅ", "xxyu", 0},  {"っゆ", "yyu", 0},    {"っょ", "xxyo", 0},
    {"っよ", "yyo", 0},   {"っら", "rra", 0},    {"っり", "r", 3},
    {"っる", "rru", 0},   {"っれ", "rre", 0},    {"っろ", "rro", 0},
    {"っゎ", "xxwa", 0},  {"っわ", "wwa", 0},    {"っゐ", "wwyi", 0},
    {"っゑ", "wwye", 0},  {"っを", "wwo", 0},    {"っゔ", "v", 3},
    {"つ", "tu", 0},      {"つぁ", "tsa", 0},    {"つぃ", "tsi", 0},
    {"つぇ", "tse", 0},   {"つぉ", "tso", 0},    {"づ", "du", 0},
    {"て", "te", 0},      {"てぃ", "thi", 0},    {"てぇ", "the", 0},
    {"てゃ", "tha", 0},   {"てゅ", "thu", 0},    {"てょ", "tho", 0},
    {"で", "de", 0},      {"でぃ", "dhi", 0},    {"でぇ", "dhe", 0},
    {"でゃ", "dha", 0},   {"でゅ", "dhu", 0},    {"でょ", "dho", 0},
    {"と", "to", 0},      {"とぁ", "twa", 0},    {"とぃ", "twi", 0},
    {"とぅ", "twu", 0},   {"とぇ", "twe", 0},    {"とぉ", "two", 0},
    {"ど", "do", 0},      {"どぁ", "dwa", 0},    {"どぃ", "dwi", 0},
    {"どぅ", "dwu", 0},   {"どぇ", "dwe", 0},    {"どぉ", "dwo", 0},
    {"な", "na", 0},      {"に", "ni", 0},       {"にぃ", "nyi", 0},
    {"にぇ", "nye", 0},   {"にゃ", "nya", 0},    {"にゅ", "nyu", 0},
    {"にょ", "nyo", 0},   {"ぬ", "nu", 0},       {"ね", "ne", 0},
    {"の", "no", 0},      {"は", "ha", 0},       {"ば", "ba", 0},
    {"ぱ", "pa", 0},      {"ひ", "hi", 0},       {"ひぃ", "hyi", 0},
    {"ひぇ", "hye", 0},   {"ひゃ", "hya", 0},    {"ひゅ", "hyu", 0},
    {"ひょ", "hyo", 0},   {"び", "bi", 0},       {"びぃ", "byi", 0},
    {"びぇ", "bye", 0},   {"びゃ", "bya", 0},    {"びゅ", "byu", 0},
    {"びょ", "byo", 0},   {"ぴ", "pi", 0},       {"ぴぃ", "pyi", 0},
    {"ぴぇ", "pye", 0},   {"ぴゃ", "pya", 0},    {"ぴゅ", "pyu", 0},
    {"ぴょ", "pyo", 0},   {"ふ", "hu", 0},       {"ふゃ", "fya", 0},
    {"ふゅ", "fyu", 0},   {"ふょ", "fyo", 0},    {"ぶ", "bu", 0},
    {"ぷ", "pu", 0},      {"へ", "he", 0},       {"べ", "be", 0},
    {"ぺ", "pe", 0},      {"ほ", "ho", 0},       {"ぼ", "bo", 0},
    {"ぽ", "po", 0},      {"ま", "ma", 0},       {"み", "mi", 0},
    {"みぃ", "myi", 0},   {"みぇ", "mye", 0},    {"みゃ", "mya", 0},
    {"みゅ", "myu", 0},   {"みょ", "myo", 0},    {"む", "mu", 0},
    {"め", "me", 0},      {"も", "mo", 0},       {"ゃ", "xya", 0},
    {"や", "ya", 0},      {"ゅ", "xyu", 0},      {"ゆ", "yu", 0},
    {"ょ", "xyo", 0},     {"よ", "yo", 0},       {"ら", "ra", 0},
    {"り", "ri", 0},      {"りぃ", "ryi", 0},    {"りぇ", "rye", 0},
    {"りゃ", "rya", 0},   {"りゅ", "ryu", 0},    {"りょ", "ryo", 0},
    {"る", "ru", 0},      {"れ", "re", 0},       {"ろ", "ro", 0},
    {"ゎ", "xwa", 0},     {"わ", "wa", 0},       {"ゐ", "wyi", 0},
    {"ゑ", "wye", 0},     {"を", "wo", 0},       {"ん", "n", 0},
    {"んあ", "n'a", 0},   {"んい", "n'i", 0},    {"んう", "n'u", 0},
    {"んえ", "n'e", 0},   {"んお", "n'o", 0},    {"ゔ", "vu", 0},
    {"ゔぁ", "va", 0},    {"ゔぃ", "vi", 0},     {"ゔぇ", "ve", 0},
    {"ゔぉ", "vo", 0},    {"ゔゃ", "vya", 0},    {"ゔゅ", "vyu", 0},
    {"ゔょ", "vyo", 0},   {"ヵ", "xka", 0},      {"ヶ", "xke", 0},
    {"ー", "-", 0},
};

constexpr int kLongestReading = 9;

// Table index by reading.
const absl::flat_hash_map<absl::string_view, int>& ReadingIndex() {
  static const auto* const index = [] {
    auto* map = new absl::flat_hash_map<absl::string_view, int>();
    for (int i = 0; i < static_cast<int>(std::size(kHiraganaToRomajiTable));
         ++i) {
      map->emplace(kHiraganaToRomajiTable[i].reading, i);
    }
    return map;
  }();
  return *index;
}

}  // namespace

int HiraganaToRomajiTranslitModel::OneCharLen(const char* bytes) {
  const uint8_t lead = static_cast<uint8_t>(*bytes);
  if (lead < 0xC0) return 1;
  if (lead < 0xE0) return 2;
  if (lead < 0xF0) return 3;
  return 4;
}

int HiraganaToRomajiTranslitModel::LookupLongestMatch(const char* bytes,
                                                      int length,
                                                      int* result) const {
  *result = -1;
  const auto& index = ReadingIndex();
  for (int n = std::min(length, kLongestReading); n > 0; --n) {
    auto it = index.find(absl::string_view(bytes, n));
    if (it != index.end()) {
      *result = it->second;
      return n;
    }
  }
  return 0;
}

void HiraganaToRomajiTranslitModel::GetTransliteration(absl::string_view text,
                                                       std::string* out) const {
  out->clear();
  const int size = static_cast<int>(text.size());
  int position = 0;
  while (position < size) {
    int entry = -1;
    const int matched =
        LookupLongestMatch(text.data() + position, size - position, &entry);
    if (matched > 0) {
      out->append(kHiraganaToRomajiTable[entry].latin);
      position += matched - kHiraganaToRomajiTable[entry].back;
    } else {
      const int length =
          std::min(OneCharLen(text.data() + position), size - position);
      out->append(text.data() + position, length);
      position += length;
    }
  }
}

}  // namespace api
}  // namespace translit
