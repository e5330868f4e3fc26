#include "nlp/preproc/internal/unicode_normalizer.h"

#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

#include "absl/container/flat_hash_map.h"

#include "absl/log/check.h"
#include "absl/log/log.h"
#include "i18n/icu/errorcode.h"
#include "i18n/utf8/encodingutils.h"
#include "util/utf8/internal/rune.h"
#include "unicode/normalizer2.h"
#include "unicode/unistr.h"

namespace nlp {
namespace {

struct Range {
  int first;
  int last;
};

// Characters whose value is their NFKC form.
constexpr Range kNfkcKeys[] = {
    {0x00A0, 0x00A0},   {0x00B5, 0x00B5},   {0x017F, 0x017F},
    {0x037E, 0x037E},   {0x03D0, 0x03D6},   {0x03F0, 0x03F2},
    {0x03F4, 0x03F5},   {0x03F9, 0x03F9},   {0x0587, 0x0587},
    {0x0675, 0x0678},   {0x0958, 0x095F},   {0x09DC, 0x09DD},
    {0x09DF, 0x09DF},   {0x0A33, 0x0A33},   {0x0A36, 0x0A36},
    {0x0A59, 0x0A5B},   {0x0A5E, 0x0A5E},   {0x0EB3, 0x0EB3},
    {0x0EDC, 0x0EDD},   {0x0F0C, 0x0F0C},   {0x2000, 0x200A},
    {0x2024, 0x2024},   {0x205F, 0x205F},   {0x2126, 0x2126},
    {0x213C, 0x213F},   {0x3000, 0x3000},   {0xFB00, 0xFB04},
    {0xFB06, 0xFB06},   {0xFB13, 0xFB17},   {0xFB1D, 0xFB1D},
    {0xFB20, 0xFB36},   {0xFB38, 0xFB3C},   {0xFB3E, 0xFB3E},
    {0xFB40, 0xFB41},   {0xFB43, 0xFB44},   {0xFB46, 0xFBA3},
    {0xFBA6, 0xFBAF},   {0xFBD3, 0xFC5D},   {0xFC64, 0xFCF1},
    {0xFCF5, 0xFD3D},   {0xFD50, 0xFD8F},   {0xFD92, 0xFDC7},
    {0xFDF0, 0xFDF9},   {0xFE33, 0xFE33},   {0xFE35, 0xFE38},
    {0xFE50, 0xFE50},   {0xFE52, 0xFE52},   {0xFE54, 0xFE57},
    {0xFE59, 0xFE5C},   {0xFE5F, 0xFE66},   {0xFE68, 0xFE6B},
    {0xFE80, 0xFEFC},   {0xFF01, 0xFF63},   {0xFF66, 0xFF9F},
    {0xFFE0, 0xFFE2},   {0xFFE4, 0xFFE6},   {0xFFE8, 0xFFEE},
    {0x1D6A8, 0x1D6C0}, {0x1D6C2, 0x1D6DA}, {0x1D6DC, 0x1D6F2},
    {0x1D6F5, 0x1D6FA}, {0x1D6FC, 0x1D714}, {0x1D716, 0x1D734},
    {0x1D736, 0x1D74E}, {0x1D750, 0x1D76E}, {0x1D770, 0x1D788},
    {0x1D78A, 0x1D798}, {0x1D79A, 0x1D7A8}, {0x1D7AA, 0x1D7C2},
    {0x1D7C4, 0x1D7CB},
};

// Characters whose value is their compatibility decomposition.
constexpr Range kNfkdKeys[] = {
    {0x06C0, 0x06C0}, {0x06C2, 0x06C2}, {0x06D3, 0x06D3}, {0x0929, 0x0929},
    {0x0931, 0x0931}, {0x0934, 0x0934}, {0x0B94, 0x0B94}, {0x0BCA, 0x0BCC},
    {0x0C48, 0x0C48}, {0x0CC0, 0x0CC0}, {0x0CC7, 0x0CC8}, {0x0CCA, 0x0CCB},
    {0x0D4A, 0x0D4C}, {0x1026, 0x1026}, {0xFBA4, 0xFBA5}, {0xFBB0, 0xFBB1},
};

// Zeros of the decimal digit runs that become ASCII digits.
constexpr int kDigitZeros[] = {
    0x0660, 0x06F0, 0x0966, 0x09E6, 0x0A66, 0x0AE6, 0x0BE6, 0x0C66,
    0x0CE6, 0x0D66, 0x0E50, 0x0ED0, 0x0F20, 0x1040, 0x1090, 0x17E0,
};
// The Bengali digit two keeps its form.
constexpr int kDigitWithoutEntry = 0x09E8;

constexpr Range kDeletedKeys[] = {
    {0x02C4, 0x02C4}, {0x02C6, 0x02C8}, {0x02CD, 0x02CD}, {0x0300, 0x0303},
    {0x030E, 0x030E}, {0x0331, 0x0332}, {0x0342, 0x0345}, {0x037A, 0x037A},
    {0x0384, 0x0385}, {0x0559, 0x055B}, {0x055E, 0x055F}, {0x0610, 0x0615},
    {0x0640, 0x0640}, {0x064B, 0x065E}, {0x0670, 0x0670}, {0x06D6, 0x06DC},
    {0x06DF, 0x06E8}, {0x06EA, 0x06ED}, {0x093D, 0x093D}, {0x0950, 0x0954},
    {0x0F04, 0x0F07}, {0x0F34, 0x0F37}, {0x1FBD, 0x1FC1}, {0x1FCD, 0x1FCF},
    {0x1FDD, 0x1FDF}, {0x1FED, 0x1FEF}, {0x1FFD, 0x1FFE}, {0x200C, 0x200D},
};

// A run of keys mapped to a run of values of the same length.
struct ShiftedRange {
  int first;
  int last;
  int first_value;
};

constexpr ShiftedRange kShiftedKeys[] = {
    // Georgian capitals and Nuskhuri to Mkhedruli.
    {0x10A0, 0x10C5, 0x10D0},
    {0x2D00, 0x2D25, 0x10D0},
    // Half-width Hangul to the compatibility letters.
    {0xFFA0, 0xFFA0, 0x3164},
    {0xFFA1, 0xFFBE, 0x3131},
    {0xFFC2, 0xFFC7, 0x314F},
    {0xFFCA, 0xFFCF, 0x3155},
    {0xFFD2, 0xFFD7, 0x315B},
    {0xFFDA, 0xFFDC, 0x3161},
};

// Keys with a fixed replacement text.
struct Replacement {
  int first;
  int last;
  const char* value;
};

constexpr Replacement kReplacements[] = {
    // Arabic vowel-mark forms give the bare mark.
    {0xFE70, 0xFE71, "\u064B"},
    {0xFE72, 0xFE72, "\u064C"},
    {0xFE74, 0xFE74, "\u064D"},
    {0xFE76, 0xFE77, "\u064E"},
    {0xFE78, 0xFE79, "\u064F"},
    {0xFE7A, 0xFE7B, "\u0650"},
    {0xFE7C, 0xFE7D, "\u0651"},
    {0xFE7E, 0xFE7F, "\u0652"},
    // Shadda ligatures without their leading space or tatweel.
    {0xFC5E, 0xFC5E, "\u0651\u064C"},
    {0xFC5F, 0xFC5F, "\u0651\u064D"},
    {0xFC60, 0xFC60, "\u0651\u064E"},
    {0xFCF2, 0xFCF2, "\u0651\u064E"},
    {0xFC61, 0xFC61, "\u0651\u064F"},
    {0xFCF3, 0xFCF3, "\u0651\u064F"},
    {0xFC62, 0xFC62, "\u0651\u0650"},
    {0xFCF4, 0xFCF4, "\u0651\u0650"},
    {0xFC63, 0xFC63, "\u0651\u0670"},
    // Single replacements.
    {0x1360, 0x1361, " "},
    {0x1368, 0x1368, " "},
    {0x200E, 0x200F, " "},
    {0xFEFF, 0xFEFF, " "},
    {0x01C3, 0x01C3, "!"},
    {0x203C, 0x203C, "!"},
    {0x02BA, 0x02BA, "\""},
    {0x05F4, 0x05F4, "\""},
    {0x201C, 0x201F, "\""},
    {0x2033, 0x2033, "\""},
    {0x2036, 0x2036, "\""},
    {0x300A, 0x300B, "\""},
    {0x301D, 0x301F, "\""},
    {0x066A, 0x066A, "%"},
    {0x03D7, 0x03D7, "&"},
    {0x00B4, 0x00B4, "'"},
    {0x02B9, 0x02B9, "'"},
    {0x02BB, 0x02BF, "'"},
    {0x02CA, 0x02CB, "'"},
    {0x05F3, 0x05F3, "'"},
    {0x2018, 0x2019, "'"},
    {0x201B, 0x201B, "'"},
    {0x2032, 0x2032, "'"},
    {0x0F3A, 0x0F3A, "("},
    {0x0F3C, 0x0F3C, "("},
    {0xFD3E, 0xFD3E, "("},
    {0x0F3B, 0x0F3B, ")"},
    {0x0F3D, 0x0F3D, ")"},
    {0xFD3F, 0xFD3F, ")"},
    {0x061E, 0x061E, "*"},
    {0x066D, 0x066D, "*"},
    {0x2217, 0x2217, "*"},
    {0x055D, 0x055D, ","},
    {0x060C, 0x060C, ","},
    {0x066C, 0x066C, ","},
    {0x104A, 0x104A, ","},
    {0x1363, 0x1363, ","},
    {0x201A, 0x201A, ","},
    {0x3001, 0x3001, ","},
    {0xFF64, 0xFF64, ","},
    {0x00AD, 0x00AD, "-"},
    {0x058A, 0x058A, "-"},
    {0x05BE, 0x05BE, "-"},
    {0x2010, 0x2015, "-"},
    {0x2212, 0x2212, "-"},
    {0x0589, 0x0589, "."},
    {0x066B, 0x066B, "."},
    {0x06D4, 0x06D4, "."},
    {0x0964, 0x0965, "."},
    {0x0970, 0x0970, "."},
    {0x09F7, 0x09F7, "."},
    {0x104B, 0x104B, "."},
    {0x104D, 0x104D, "."},
    {0x1362, 0x1362, "."},
    {0x17D4, 0x17D5, "."},
    {0x060D, 0x060D, "/"},
    {0x2044, 0x2044, "/"},
    {0x2215, 0x2215, "/"},
    {0x05C3, 0x05C3, ":"},
    {0x1365, 0x1366, ":"},
    {0x17D6, 0x17D6, ":"},
    {0x2236, 0x2236, ":"},
    {0x061B, 0x061B, ";"},
    {0x1364, 0x1364, ";"},
    {0x2039, 0x2039, "<"},
    {0x2329, 0x2329, "<"},
    {0x3008, 0x3008, "<"},
    {0x301B, 0x301B, "="},
    {0x203A, 0x203A, ">"},
    {0x232A, 0x232A, ">"},
    {0x3009, 0x3009, ">"},
    {0x061F, 0x061F, "?"},
    {0x1367, 0x1367, "?"},
    {0x301A, 0x301A, "["},
    {0x2303, 0x2303, "^"},
    {0x2035, 0x2035, "`"},
    {0xFB05, 0xFB05, "ft"},
    {0x00A6, 0x00A6, "|"},
    {0x01C0, 0x01C0, "|"},
    {0x05C0, 0x05C0, "|"},
    {0x2223, 0x2223, "|"},
    {0x2758, 0x2758, "|"},
    {0x02DC, 0x02DC, "~"},
    {0x203E, 0x203E, "~"},
    {0x223C, 0x223C, "~"},
    {0x301C, 0x301C, "~"},
    {0x226A, 0x226A, "\u00AB"},
    {0x27EA, 0x27EA, "\u00AB"},
    {0xFFE3, 0xFFE3, "\u00AF"},
    {0x30FB, 0x30FB, "\u00B7"},
    {0xFF65, 0xFF65, "\u00B7"},
    {0x226B, 0x226B, "\u00BB"},
    {0x27EB, 0x27EB, "\u00BB"},
    {0x0218, 0x0218, "\u015E"},
    {0x0219, 0x0219, "\u015F"},
    {0x021A, 0x021A, "\u0162"},
    {0x021B, 0x021B, "\u0163"},
    {0x2206, 0x2206, "\u0394"},
    {0x1D6F4, 0x1D6F4, "\u0398"},
    {0x1D799, 0x1D799, "\u039F"},
    {0x220F, 0x220F, "\u03A0"},
    {0x01A9, 0x01A9, "\u03A3"},
    {0x2140, 0x2140, "\u03A3"},
    {0x2211, 0x2211, "\u03A3"},
    {0x1D6F3, 0x1D6F3, "\u03A3"},
    {0x221D, 0x221D, "\u03B1"},
    {0x220A, 0x220A, "\u03B5"},
    {0x03DB, 0x03DB, "\u03C2"},
    {0xFB1E, 0xFB1E, "\u05BF"},
    {0x05F0, 0x05F0, "\u05D5\u05D5"},
    {0x05F1, 0x05F1, "\u05D5\u05D9"},
    {0x05F2, 0x05F2, "\u05D9\u05D9"},
    {0xFB1F, 0xFB1F, "\u05D9\u05D9\u05B7"},
    {0x0F10, 0x0F10, "\u0F0B"},
    {0x0F14, 0x0F14, "\u0F0B,"},
    {0x0F08, 0x0F08, "\u0F0B."},
    {0x0F0D, 0x0F0F, "\u0F0B."},
    {0x0F11, 0x0F11, "\u0F0B."},
    {0x17A3, 0x17A3, "\u17A2"},
    {0x17A4, 0x17A4, "\u17A2\u17B6"},
    {0x17A8, 0x17A8, "\u17A7\u1780"},
    {0x17B2, 0x17B2, "\u17B1"},
    {0x17D3, 0x17D3, "\u19E0"},
    {0x300E, 0x300E, "\u300C"},
    {0x300F, 0x300F, "\u300D"},
};

// One row of kana: the half-width letter, the katakana and hiragana
// letters, and their voiced and semi-voiced forms (0: none).
struct KanaRow {
  int half_width;
  int katakana;
  int hiragana;
  int katakana_voiced;
  int hiragana_voiced;
  int katakana_semi_voiced;
  int hiragana_semi_voiced;
};

constexpr KanaRow kKanaRows[] = {
    {0xFF73, 0x30A6, 0x3046, 0x30F4, 0x3094, 0, 0},
    {0xFF76, 0x30AB, 0x304B, 0x30AC, 0x304C, 0, 0},
    {0xFF77, 0x30AD, 0x304D, 0x30AE, 0x304E, 0, 0},
    {0xFF78, 0x30AF, 0x304F, 0x30B0, 0x3050, 0, 0},
    {0xFF79, 0x30B1, 0x3051, 0x30B2, 0x3052, 0, 0},
    {0xFF7A, 0x30B3, 0x3053, 0x30B4, 0x3054, 0, 0},
    {0xFF7B, 0x30B5, 0x3055, 0x30B6, 0x3056, 0, 0},
    {0xFF7C, 0x30B7, 0x3057, 0x30B8, 0x3058, 0, 0},
    {0xFF7D, 0x30B9, 0x3059, 0x30BA, 0x305A, 0, 0},
    {0xFF7E, 0x30BB, 0x305B, 0x30BC, 0x305C, 0, 0},
    {0xFF7F, 0x30BD, 0x305D, 0x30BE, 0x305E, 0, 0},
    {0xFF80, 0x30BF, 0x305F, 0x30C0, 0x3060, 0, 0},
    {0xFF81, 0x30C1, 0x3061, 0x30C2, 0x3062, 0, 0},
    {0xFF82, 0x30C4, 0x3064, 0x30C5, 0x3065, 0, 0},
    {0xFF83, 0x30C6, 0x3066, 0x30C7, 0x3067, 0, 0},
    {0xFF84, 0x30C8, 0x3068, 0x30C9, 0x3069, 0, 0},
    {0xFF8A, 0x30CF, 0x306F, 0x30D0, 0x3070, 0x30D1, 0x3071},
    {0xFF8B, 0x30D2, 0x3072, 0x30D3, 0x3073, 0x30D4, 0x3074},
    {0xFF8C, 0x30D5, 0x3075, 0x30D6, 0x3076, 0x30D7, 0x3077},
    {0xFF8D, 0x30D8, 0x3078, 0x30D9, 0x3079, 0x30DA, 0x307A},
    {0xFF8E, 0x30DB, 0x307B, 0x30DC, 0x307C, 0x30DD, 0x307D},
};

constexpr int kHalfWidthVoicedMark = 0xFF9E;
constexpr int kHalfWidthSemiVoicedMark = 0xFF9F;
constexpr int kVoicedMarks[] = {0x309B, 0x3099};      // spacing, combining
constexpr int kSemiVoicedMarks[] = {0x309C, 0x309A};  // spacing, combining
constexpr int kEthiopicWordspace = 0x1361;

std::string Utf8(int code_point) {
  char buffer[4];
  return std::string(buffer,
                     EncodingUtils::EncodeAsUTF8Char(code_point, buffer));
}

void AddPair(int first, int second, const std::string& value,
             absl::node_hash_map<std::string, std::string>* map) {
  const std::string key = Utf8(first) + Utf8(second);
  std::vector<int> code_points;
  EncodingUtils::DecodeUTF8(key, &code_points);
  CHECK_EQ(code_points.size(), 2u) << "two-character key " << key;
  CHECK(map->emplace(key, value).second) << "duplicate key " << key;
}

// The form `normalizer` gives the code point.
std::string NormalForm(const icu::Normalizer2& normalizer, int code_point) {
  velkicu::ErrorCode error;
  const icu::UnicodeString normal = normalizer.normalize(
      icu::UnicodeString(static_cast<UChar32>(code_point)), error);
  CHECK(error.isSuccess()) << "normalising U+" << std::hex << code_point;
  std::string out;
  normal.toUTF8String(out);
  return out;
}

void Add(int key, std::string value,
         absl::node_hash_map<int, std::string>* map) {
  CHECK(map->emplace(key, std::move(value)).second)
      << "character map key U+" << std::hex << key << " given twice";
}

}  // namespace

absl::node_hash_map<std::string, std::string>
UnicodeNormalizer::GetTwoCharMap() {
  absl::node_hash_map<std::string, std::string> map;
  for (const KanaRow& row : kKanaRows) {
    const std::string katakana_voiced = Utf8(row.katakana_voiced);
    const std::string hiragana_voiced = Utf8(row.hiragana_voiced);
    AddPair(row.half_width, kHalfWidthVoicedMark, katakana_voiced, &map);
    for (int mark : kVoicedMarks) {
      AddPair(row.katakana, mark, katakana_voiced, &map);
      AddPair(row.hiragana, mark, hiragana_voiced, &map);
    }
    if (row.katakana_semi_voiced == 0) continue;
    const std::string katakana_semi_voiced = Utf8(row.katakana_semi_voiced);
    const std::string hiragana_semi_voiced = Utf8(row.hiragana_semi_voiced);
    AddPair(row.half_width, kHalfWidthSemiVoicedMark, katakana_semi_voiced,
            &map);
    for (int mark : kSemiVoicedMarks) {
      AddPair(row.katakana, mark, katakana_semi_voiced, &map);
      AddPair(row.hiragana, mark, hiragana_semi_voiced, &map);
    }
  }
  AddPair(kEthiopicWordspace, kEthiopicWordspace, ".", &map);
  return map;
}

absl::node_hash_map<int, std::string> UnicodeNormalizer::GetMap() {
  absl::node_hash_map<int, std::string> map;
  velkicu::ErrorCode error;
  const icu::Normalizer2* nfkc = icu::Normalizer2::getNFKCInstance(error);
  const icu::Normalizer2* nfkd = icu::Normalizer2::getNFKDInstance(error);
  CHECK(error.isSuccess() && nfkc != nullptr && nfkd != nullptr)
      << "ICU has no NFKC or NFKD data";
  for (const Range& range : kNfkcKeys) {
    for (int c = range.first; c <= range.last; ++c) {
      Add(c, NormalForm(*nfkc, c), &map);
    }
  }
  for (const Range& range : kNfkdKeys) {
    for (int c = range.first; c <= range.last; ++c) {
      Add(c, NormalForm(*nfkd, c), &map);
    }
  }
  for (int zero : kDigitZeros) {
    for (int digit = 0; digit < 10; ++digit) {
      if (zero + digit == kDigitWithoutEntry) continue;
      Add(zero + digit, std::string(1, static_cast<char>('0' + digit)), &map);
    }
  }
  for (const Range& range : kDeletedKeys) {
    for (int c = range.first; c <= range.last; ++c) Add(c, "", &map);
  }
  for (const ShiftedRange& range : kShiftedKeys) {
    for (int c = range.first; c <= range.last; ++c) {
      Add(c, Utf8(range.first_value + (c - range.first)), &map);
    }
  }
  for (const Replacement& replacement : kReplacements) {
    for (int c = replacement.first; c <= replacement.last; ++c) {
      Add(c, replacement.value, &map);
    }
  }
  return map;
}

namespace {

// One character of `text` at `i` as EncodingUtils::DecodeUTF8 reads it: a
// byte that starts no valid character is U+FFFD on its own.
int DecodeAt(absl::string_view text, size_t i, int* code_point) {
  const unsigned char byte = text[i];
  if (byte < 0x80) {
    *code_point = byte;
    return 1;
  }
  const int length =
      EncodingUtils::DecodeUTF8Char(text.data() + i, text.size() - i, code_point);
  if (*code_point == Runeerror && length != 3) return 1;
  return length;
}

uint64_t PairKey(int first, int second) {
  return (static_cast<uint64_t>(static_cast<uint32_t>(first)) << 32) |
         static_cast<uint32_t>(second);
}

// A string written byte by byte without a capacity check per std::string
// call.
class OutputBuffer {
 public:
  explicit OutputBuffer(size_t expected) { bytes_.resize(expected + 16); }

  void Append(const char* data, size_t n) {
    if (size_ + n > bytes_.size()) bytes_.resize(2 * (size_ + n));
    std::memcpy(&bytes_[size_], data, n);
    size_ += n;
  }
  void Append(const std::string& text) { Append(text.data(), text.size()); }
  void AppendCodePoint(int code_point) {
    char buffer[4];
    if (code_point >= 0 && code_point < 0x80) {
      buffer[0] = static_cast<char>(code_point);
      Append(buffer, 1);
    } else {
      Append(buffer, EncodingUtils::EncodeAsUTF8Char(code_point, buffer));
    }
  }
  std::string Take() {
    bytes_.resize(size_);
    return std::move(bytes_);
  }

 private:
  std::string bytes_;
  size_t size_ = 0;
};

// The two maps keyed by code points. A pair's value is stored already
// passed through the character map, as the second step would pass it.
// Flags mark the BMP code points that have an entry, so that most
// characters need no hash lookup.
class LookupTables {
 public:
  static constexpr uint8_t kPairFirst = 1;
  static constexpr uint8_t kMapped = 2;

  LookupTables() : flags_(kBmpSize) {
    for (auto& [key, value] : UnicodeNormalizer::GetMap()) {
      if (key >= 0 && key < kBmpSize) flags_[key] |= kMapped;
      characters_.emplace(key, std::move(value));
    }
    for (const auto& [key, value] : UnicodeNormalizer::GetTwoCharMap()) {
      std::vector<int> pair;
      EncodingUtils::DecodeUTF8(key, &pair);
      std::vector<int> value_code_points;
      EncodingUtils::DecodeUTF8(value, &value_code_points);
      OutputBuffer mapped(value.size());
      for (const int c : value_code_points) AppendMapped(c, &mapped);
      pairs_.emplace(PairKey(pair[0], pair[1]), mapped.Take());
      if (pair[0] >= 0 && pair[0] < kBmpSize) flags_[pair[0]] |= kPairFirst;
    }
  }

  uint8_t Flags(int code_point) const {
    return code_point >= 0 && code_point < kBmpSize ? flags_[code_point]
                                                    : kPairFirst | kMapped;
  }
  // The pair's value, or null.
  const std::string* FindPair(int first, int second) const {
    const auto it = pairs_.find(PairKey(first, second));
    return it == pairs_.end() ? nullptr : &it->second;
  }
  // The character's value through the character map.
  void AppendMapped(int code_point, OutputBuffer* out) const {
    if (Flags(code_point) & kMapped) {
      const auto it = characters_.find(code_point);
      if (it != characters_.end()) return out->Append(it->second);
    }
    out->AppendCodePoint(code_point);
  }

 private:
  static constexpr int kBmpSize = 0x10000;
  absl::flat_hash_map<uint64_t, std::string> pairs_;
  absl::flat_hash_map<int, std::string> characters_;
  std::vector<uint8_t> flags_;
};

}  // namespace

std::string UnicodeNormalizer::NormalizeString(absl::string_view text) {
  // Built once; thread-safe static initialisation.
  static const LookupTables* const tables = new LookupTables;

  // One pass: a pair (greedy from the left) or a single character, each
  // through the character map. A decoded character re-encodes to the
  // bytes it came from, or to U+FFFD, which the map leaves alone; so this
  // equals mapping the paired text's characters afterwards.
  OutputBuffer out(text.size());
  const size_t size = text.size();
  for (size_t i = 0; i < size;) {
    int code_point;
    const int length = DecodeAt(text, i, &code_point);
    const uint8_t flags = tables->Flags(code_point);
    if ((flags & LookupTables::kPairFirst) && i + length < size) {
      int second;
      const int second_length = DecodeAt(text, i + length, &second);
      if (const std::string* pair = tables->FindPair(code_point, second)) {
        out.Append(*pair);
        i += length + second_length;
        continue;
      }
    }
    if (flags & LookupTables::kMapped) {
      tables->AppendMapped(code_point, &out);
    } else {
      out.AppendCodePoint(code_point);
    }
    i += length;
  }
  std::string result = out.Take();
  VLOG(1) << "normalised: " << result;
  return result;
}

}  // namespace nlp
