#include "i18n/utf8/letter.h"

#include <algorithm>
#include <cstring>

#include "absl/flags/flag.h"
#include "absl/log/log.h"
#include "absl/strings/str_format.h"
#include "strings/escaping.h"
#include "util/hash/hash.h"
#include "util/utf8/internal/rune.h"
#include "util/utf8/internal/unicodeprops.h"
#include "util/utf8/internal/unilib.h"
#include "util/utf8/internal/utf8statetable.h"

ABSL_FLAG(bool, ja_normalize, true,
          "Lower-casing also turns half-width katakana into full width.");

const bool ASCII_Letters[128] = {
    // 0x00-0x1F
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  //
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  //
    // 0x20-0x2F: '+'
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0,  //
    // 0x30-0x3F: 0-9
    1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0,  //
    // 0x40-0x5F: A-Z, '_'
    0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,  //
    1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 1,  //
    // 0x60-0x7F: a-z
    0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,  //
    1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0,  //
};

namespace {

bool JapaneseNormalize() { return absl::GetFlag(FLAGS_ja_normalize); }

// Length of the character at p from its lead byte, cut off at len.
int CharLength(const char* p, int len) {
  return std::min(UTF8LeadByteLength(*p), len);
}

bool IsAsciiDigit(char c) { return c >= '0' && c <= '9'; }

// The first character of s[0, len) when it decodes, else an empty view.
absl::string_view DecodedFirstChar(const char* s, int len) {
  if (len <= 0) return absl::string_view();
  Rune rune;
  int n;
  if (!isvalidcharntorune(s, len, &rune, &n)) return absl::string_view();
  return absl::string_view(s, n);
}

int NulTerminatedPrefix(const char* s) { return strnlen(s, UTFmax); }

// Walks a text for the capitalisation class.
enum class Cased { kNone, kLower, kUpper, kTitle };

Cased CaseOf(absl::string_view c) {
  if (UnicodeProps::IsUTF8Lower(c)) return Cased::kLower;
  if (UnicodeProps::IsUTF8Upper(c)) return Cased::kUpper;
  if (UnicodeProps::IsUTF8Title(c)) return Cased::kTitle;
  return Cased::kNone;
}

// One side of a case-insensitive comparison: the rest of the text and the
// lower-case form of its current character.
class UTF8IgnoreCaseComparator {
 public:
  explicit UTF8IgnoreCaseComparator(absl::string_view text) : rest_(text) {}
  UTF8IgnoreCaseComparator(const UTF8IgnoreCaseComparator&) = delete;
  UTF8IgnoreCaseComparator& operator=(const UTF8IgnoreCaseComparator&) = delete;

  // Moves to the next character; false at the end of the text. A last
  // character cut off by the end is compared by its bytes as they are.
  bool ConsumeOneUTF8Character() {
    if (rest_.empty()) return false;
    const int lead_length = UTF8LeadByteLength(rest_[0]);
    const int n = std::min<int>(lead_length, rest_.size());
    const absl::string_view c = rest_.substr(0, n);
    rest_.remove_prefix(n);
    if (n < lead_length || UnicodeProps::IsUTF8Lower(c)) {
      current_ = c;
      return true;
    }
    int consumed, filled;
    UniLib::ToLower(c.data(), n, buffer_, sizeof(buffer_), &consumed, &filled);
    current_ = absl::string_view(buffer_, filled);
    return true;
  }

  absl::string_view current() const { return current_; }

 private:
  absl::string_view rest_;
  absl::string_view current_;
  char buffer_[UTFmax];
};

int CompareLowerCharacter(absl::string_view a, absl::string_view b) {
  if (a.size() != b.size()) {
    return static_cast<int>(a.size()) - static_cast<int>(b.size());
  }
  return memcmp(a.data(), b.data(), a.size());
}

// Full-width forms of U+FF61-U+FF9F, with the letters that a following
// voiced (U+FF9E) or semi-voiced (U+FF9F) sound mark makes (0: none).
struct FullWidthKana {
  char16_t plain;
  char16_t voiced;
  char16_t semi_voiced;
};

// clang-format off
constexpr FullWidthKana kHalfToFullKana[] = {
    {0x3002, 0, 0},      {0x300C, 0, 0},      {0x300D, 0, 0},  // FF61
    {0x3001, 0, 0},      {0x30FB, 0, 0},      {0x30F2, 0, 0},  // FF64
    {0x30A1, 0, 0},      {0x30A3, 0, 0},      {0x30A5, 0, 0},  // FF67
    {0x30A7, 0, 0},      {0x30A9, 0, 0},      {0x30E3, 0, 0},  // FF6A
    {0x30E5, 0, 0},      {0x30E7, 0, 0},      {0x30C3, 0, 0},  // FF6D
    {0x30FC, 0, 0},      {0x30A2, 0, 0},      {0x30A4, 0, 0},  // FF70
    {0x30A6, 0x30F4, 0}, {0x30A8, 0, 0},      {0x30AA, 0, 0},  // FF73
    {0x30AB, 0x30AC, 0}, {0x30AD, 0x30AE, 0}, {0x30AF, 0x30B0, 0},  // FF76
    {0x30B1, 0x30B2, 0}, {0x30B3, 0x30B4, 0}, {0x30B5, 0x30B6, 0},  // FF79
    {0x30B7, 0x30B8, 0}, {0x30B9, 0x30BA, 0}, {0x30BB, 0x30BC, 0},  // FF7C
    {0x30BD, 0x30BE, 0}, {0x30BF, 0x30C0, 0}, {0x30C1, 0x30C2, 0},  // FF7F
    {0x30C4, 0x30C5, 0}, {0x30C6, 0x30C7, 0}, {0x30C8, 0x30C9, 0},  // FF82
    {0x30CA, 0, 0},      {0x30CB, 0, 0},      {0x30CC, 0, 0},       // FF85
    {0x30CD, 0, 0},      {0x30CE, 0, 0},                            // FF88
    {0x30CF, 0x30D0, 0x30D1}, {0x30D2, 0x30D3, 0x30D4},             // FF8A
    {0x30D5, 0x30D6, 0x30D7}, {0x30D8, 0x30D9, 0x30DA},             // FF8C
    {0x30DB, 0x30DC, 0x30DD},                                       // FF8E
    {0x30DE, 0, 0},      {0x30DF, 0, 0},      {0x30E0, 0, 0},       // FF8F
    {0x30E1, 0, 0},      {0x30E2, 0, 0},      {0x30E4, 0, 0},       // FF92
    {0x30E6, 0, 0},      {0x30E8, 0, 0},      {0x30E9, 0, 0},       // FF95
    {0x30EA, 0, 0},      {0x30EB, 0, 0},      {0x30EC, 0, 0},       // FF98
    {0x30ED, 0, 0},      {0x30EF, 0, 0},      {0x30F3, 0, 0},       // FF9B
    {0x309B, 0, 0},      {0x309C, 0, 0},                            // FF9E
};
// clang-format on
static_assert(sizeof(kHalfToFullKana) / sizeof(kHalfToFullKana[0]) ==
                  0xFF9F - 0xFF61 + 1,
              "one entry per half-width form");

// The half-width form U+FF61-U+FF9F at p (3 bytes), or -1.
int HalfWidthKanaIndex(const unsigned char* p) {
  if (p[0] != 0xEF) return -1;
  if (p[1] == 0xBD && p[2] >= 0xA1 && p[2] <= 0xBF) return p[2] - 0xA1;
  if (p[1] == 0xBE && p[2] >= 0x80 && p[2] <= 0x9F) return p[2] - 0x80 + 0x1F;
  return -1;
}

void AppendThreeByteChar(char16_t c, std::string* out) {
  out->push_back(static_cast<char>(0xE0 | (c >> 12)));
  out->push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
  out->push_back(static_cast<char>(0x80 | (c & 0x3F)));
}

}  // namespace

// Letters.

bool IsQuillonLetter(int c) {
  if (c < 0) return false;
  if (c <= 127) return ASCII_Letters[c];
  return UnicodeProps::IsLetter(c);
}

bool IsQuillonLetter(int c, bool* is_cjk) {
  *is_cjk = UnicodeProps::IsCJKLetter(c);
  return *is_cjk || IsQuillonNonCJKCharacter(c);
}

bool IsQuillonCJKCharacter(int c) { return UnicodeProps::IsCJKLetter(c); }

bool IsQuillonNonCJKCharacter(int c) {
  if (c < 0) return false;
  if (c <= 127) return ASCII_Letters[c];
  return !UnicodeProps::IsCJKLetter(c) && UnicodeProps::IsLetter(c);
}

bool IsQuillonUTF8Letter(const char* s, const char* end, int* cp, int* len,
                         bool* is_cjk) {
  if (is_cjk != nullptr) *is_cjk = false;
  if (s >= end) {
    *cp = 0xFFFD;
    *len = 0;
    return false;
  }
  const unsigned char lead = s[0];
  if (lead < 0x80) {
    *cp = lead;
    *len = 1;
    return ASCII_Letters[lead];
  }
  Rune rune;
  int n;
  if (isvalidcharntorune(s, end - s, &rune, &n)) {
    *cp = rune;
    *len = n;
    if (is_cjk != nullptr && UnicodeProps::IsCJKLetter(rune)) {
      *is_cjk = true;
      return true;
    }
    return UnicodeProps::IsLetter(rune);
  }
  *cp = rune;
  n = 1;
  while (s + n < end && UTF8IsTrailByte(s[n])) ++n;
  *len = n;
  return false;
}

bool IsQuillonUTF8Letter(const char* s, const char* end, int* cp, int* len) {
  return IsQuillonUTF8Letter(s, end, cp, len, nullptr);
}

bool IsQuillonUTF8Letter(const char* s, const char* end, int* len) {
  int cp;
  return IsQuillonUTF8Letter(s, end, &cp, len, nullptr);
}

bool IsQuillonUTF8Letter(const char* s, const char* end, bool* is_cjk,
                         int* len) {
  int cp;
  return IsQuillonUTF8Letter(s, end, &cp, len, is_cjk);
}

bool IsQuillonUTF8Letter(const char* s) {
  int cp, len;
  return IsQuillonUTF8Letter(s, s + NulTerminatedPrefix(s), &cp, &len,
                             nullptr);
}

bool IsQuillonUTF8Letter(const char* s, bool* is_cjk) {
  int cp, len;
  return IsQuillonUTF8Letter(s, s + NulTerminatedPrefix(s), &cp, &len, is_cjk);
}

bool IsQuillonUTF8LetterKnownLength(const char* s, const char* end) {
  if (s >= end) return false;
  Rune rune;
  charntorune(&rune, s, end - s);
  return IsQuillonLetter(rune);
}

bool IsQuillonUTF8LetterKnownLength(const char* s, const char* end,
                                    bool* is_cjk) {
  *is_cjk = false;
  if (s >= end) return false;
  Rune rune;
  charntorune(&rune, s, end - s);
  *is_cjk = UnicodeProps::IsCJKLetter(rune);
  return *is_cjk || IsQuillonLetter(rune);
}

int LeadingQuillonUTF8Term(absl::string_view text, absl::string_view* term) {
  const char* start = text.data();
  const char* end = start + text.size();
  const char* p = start;
  int len;
  while (p < end && !IsAsciiDigit(*p) && !IsQuillonUTF8Letter(p, end, &len)) {
    p += len;
  }
  if (p >= end) return 0;
  const char* q = p;
  while (q < end) {
    if (IsAsciiDigit(*q)) {
      ++q;
    } else if (IsQuillonUTF8Letter(q, end, &len)) {
      q += len;
    } else {
      break;
    }
  }
  *term = absl::string_view(p, q - p);
  return q - start;
}

// Case of whole strings.

std::string UTF8ToUpper(const char* s, int len) {
  return UniLib::ToUpper(s, len);
}

void UTF8ToUpper(const char* s, int len, std::string* out) {
  *out = UniLib::ToUpper(s, len);
}

std::string UTF8UpperString(absl::string_view s) {
  return UniLib::ToUpper(s);
}

void UTF8UpperString(std::string* s) { *s = UniLib::ToUpper(*s); }

std::string UTF8ToLower(const char* s, int len) {
  return util_utf8_deprecated::UTF8ToLower(s, len, nullptr);
}

void UTF8ToLower(const char* s, int len, std::string* out) {
  util_utf8_deprecated::UTF8ToLower(s, len, out, nullptr);
}

std::string UTF8LowerString(absl::string_view s) {
  return util_utf8_deprecated::UTF8LowerString(s, nullptr);
}

void UTF8LowerString(std::string* s) {
  util_utf8_deprecated::UTF8LowerString(s, nullptr);
}

int UTF8ToLower(const char* s, int len, char* out, int out_len, int* filled) {
  return util_utf8_deprecated::UTF8ToLower(s, len, out, out_len, filled);
}

// Case of single characters.

void UTF8CharConvertCase(const char* s, char* out, int len, int out_max,
                         int* consumed, int* filled, Direction dir) {
  if (len < 1 || out_max < 1) {
    *consumed = *filled = 0;
    return;
  }
  const int n = UTF8LeadByteLength(s[0]);
  if (n <= len && UniLib::IsStructurallyValid(s, n)) {
    if (dir == kUpward) {
      UniLib::ToUpper(s, n, out, out_max, consumed, filled);
    } else {
      UniLib::ToLowerHack(s, n, JapaneseNormalize(), out, out_max, consumed,
                          filled, nullptr);
    }
    return;
  }
  LOG(ERROR) << absl::StrFormat("Invalid UTF-8: [%s]  Hex: [%s]",
                                absl::string_view(s, len),
                                VANTRx_strings::b2a_hex(s, len));
  out[0] = ' ';
  *consumed = *filled = 1;
}

void UTF8CharToUpper(const char* s, char* out, int len, int out_max,
                     int* consumed, int* filled) {
  UTF8CharConvertCase(s, out, len, out_max, consumed, filled, kUpward);
}

void UTF8CharToLower(const char* s, char* out, int len, int out_max,
                     int* consumed, int* filled) {
  UTF8CharConvertCase(s, out, len, out_max, consumed, filled, kDownward);
}

void UTF8CharToLower(const char* s, char* out, int len, int* consumed,
                     int* filled) {
  UTF8CharConvertCase(s, out, len, UTFmax, consumed, filled, kDownward);
}

void UTF8CharToLower(const unsigned char* s, unsigned char* out, int len,
                     int out_max, int* consumed, int* filled) {
  UTF8CharConvertCase(reinterpret_cast<const char*>(s),
                      reinterpret_cast<char*>(out), len, out_max, consumed,
                      filled, kDownward);
}

void UTF8CharToLower(const unsigned char* s, unsigned char* out, int len,
                     int* consumed, int* filled) {
  UTF8CharToLower(s, out, len, UTFmax, consumed, filled);
}

void UTF8UpperFirstChar(std::string* s) {
  char upper[UTFmax];
  int consumed, filled;
  UTF8CharConvertCase(s->data(), upper, s->size(), UTFmax, &consumed, &filled,
                      kUpward);
  s->replace(0, consumed, upper, filled);
}

bool UTF8IsFirstCharUpper(const char* s) {
  return UTF8IsFirstCharUpper(s, NulTerminatedPrefix(s));
}

bool UTF8IsFirstCharLower(const char* s) {
  return UTF8IsFirstCharLower(s, NulTerminatedPrefix(s));
}

bool UTF8IsFirstCharTitlecase(const char* s) {
  return UTF8IsFirstCharTitlecase(s, NulTerminatedPrefix(s));
}

bool UTF8IsFirstCharUpper(const char* s, int len) {
  const absl::string_view c = DecodedFirstChar(s, len);
  return !c.empty() && UnicodeProps::IsUTF8Upper(c);
}

bool UTF8IsFirstCharLower(const char* s, int len) {
  const absl::string_view c = DecodedFirstChar(s, len);
  return !c.empty() && UnicodeProps::IsUTF8Lower(c);
}

bool UTF8IsFirstCharTitlecase(const char* s, int len) {
  const absl::string_view c = DecodedFirstChar(s, len);
  return !c.empty() && UnicodeProps::IsUTF8Title(c);
}

int UTF8FirstLetterNumBytes(const char* s) {
  return s[0] == '\0' ? 0 : UTF8LeadByteLength(s[0]);
}

int UTF8FirstLetterNumBytes(const char* s, int len) {
  return len <= 0 ? 0 : UTF8LeadByteLength(s[0]);
}

int PreviousUTF8CharInBuffer(const char* buf, int pos) {
  int j = pos - 1;
  while (j >= 0 && UTF8IsTrailByte(buf[j])) --j;
  if (j < 0) return -1;
  return UTF8LeadByteLength(buf[j]) == pos - j ? j : -1;
}

int GetCapitalizationFromUTF8String(const char* s, int len) {
  absl::string_view text(s, std::max(len, 0));
  std::string repaired;
  if (!UniLib::IsStructurallyValid(text)) {
    LOG_EVERY_N_SEC(ERROR, 60)
        << "GetCapitalizationFromUTF8String: ill-formed UTF-8 encountered";
    repaired = UniLib::CoerceToStructurallyValid(text.data(), text.size(), ' ');
    text = repaired;
  }
  const char* p = text.data();
  const char* const end = p + text.size();
  auto next_char = [&p, end]() {
    const absl::string_view c(p, CharLength(p, end - p));
    p += c.size();
    return c;
  };
  auto next_cased = [&p, end, &next_char]() {
    while (p < end) {
      const Cased cased = CaseOf(next_char());
      if (cased != Cased::kNone) return cased;
    }
    return Cased::kNone;
  };

  const Cased first = next_cased();
  if (first == Cased::kNone) return 4;
  const bool first_upper = first != Cased::kLower;
  const Cased second = next_cased();
  if (second == Cased::kNone) return first_upper ? 1 : 0;
  const bool second_upper = second != Cased::kLower;
  if (second_upper && !first_upper) return 3;
  while (p < end) {
    const absl::string_view c = next_char();
    if (!second_upper && UnicodeProps::IsUTF8Upper(c)) return 3;
    if (second_upper && UnicodeProps::IsUTF8Lower(c)) return 3;
  }
  if (first_upper && !second_upper) return 2;
  return second_upper ? 1 : 0;
}

// Comparison and fingerprints.

int UTF8CompareIgnoreCase(absl::string_view a, absl::string_view b) {
  UTF8IgnoreCaseComparator left(a), right(b);
  for (;;) {
    const bool has_left = left.ConsumeOneUTF8Character();
    const bool has_right = right.ConsumeOneUTF8Character();
    if (!has_left || !has_right) {
      if (has_left) return 1;
      return has_right ? -1 : 0;
    }
    const int order = CompareLowerCharacter(left.current(), right.current());
    if (order != 0) return order;
  }
}

uint64_t UTF8FingerprintIgnoreCase(const char* s, unsigned len) {
  const std::string lower = UniLib::ToLower(s, len);
  return FingerprintInterleavedImplementation(lower.data(), lower.size());
}

uint64_t UTF8FingerprintIgnoreCase(absl::string_view s) {
  return UTF8FingerprintIgnoreCase(s.data(), s.size());
}

// Width.

void UTF8FullWidthASCIIToHalfWidth(absl::string_view s, bool html,
                                   std::string* out) {
  *out = UniLib::FullwidthToHalfwidth(s.data(), s.size(), !html);
}

void UTF8FullWidthAlphaNumToHalfWidth(std::string* s) {
  int consumed, filled;
  UniLib::FullwidthAlphanumToHalfwidth(s->data(), s->size(), &(*s)[0],
                                       s->size(), &consumed, &filled);
  s->resize(filled);
}

void UTF8FullWidthKatakanaToHalfWidth(absl::string_view s, std::string* out) {
  *out = UniLib::FullwidthKatakanaToHalfwidth(s.data(), s.size());
}

void UTF8HalfWidthKatakanaToFullWidth(absl::string_view in, std::string* out) {
  out->clear();
  out->reserve(in.size());
  const unsigned char* p = reinterpret_cast<const unsigned char*>(in.data());
  const unsigned char* const end = p + in.size();
  while (p < end) {
    if (end - p < 3 || p[0] != 0xEF) {
      out->push_back(static_cast<char>(*p++));
      continue;
    }
    const int index = HalfWidthKanaIndex(p);
    if (index < 0) {
      out->append(reinterpret_cast<const char*>(p), 3);
      p += 3;
      continue;
    }
    const FullWidthKana& kana = kHalfToFullKana[index];
    char16_t combined = 0;
    if (end - p >= 6 && p[3] == 0xEF && p[4] == 0xBE) {
      if (p[5] == 0x9E) combined = kana.voiced;
      if (p[5] == 0x9F) combined = kana.semi_voiced;
    }
    if (combined != 0) {
      AppendThreeByteChar(combined, out);
      p += 6;
    } else {
      AppendThreeByteChar(kana.plain, out);
      p += 3;
    }
  }
}

// Lower-casing with offset maps.

namespace util_utf8_deprecated {

std::string UTF8ToLower(const char* s, int len, OffsetMap* map) {
  return UniLib::ToLowerHack(s, len, JapaneseNormalize(), map);
}

void UTF8ToLower(const char* s, int len, std::string* out, OffsetMap* map) {
  *out = UniLib::ToLowerHack(s, len, JapaneseNormalize(), map);
}

std::string UTF8LowerString(absl::string_view s, OffsetMap* map) {
  return UniLib::ToLowerHack(s.data(), s.size(), JapaneseNormalize(), map);
}

void UTF8LowerString(std::string* s, OffsetMap* map) {
  *s = UniLib::ToLowerHack(s->data(), s->size(), JapaneseNormalize(), map);
}

int UTF8ToLower(const char* s, int len, char* out, int out_len, int* filled) {
  int consumed;
  return UniLib::ToLowerHack(s, len, JapaneseNormalize(), out, out_len,
                             &consumed, filled, nullptr);
}

bool UTF8ToLower(char* buf, int len, int* out_len) {
  const std::string lower = UniLib::ToLowerHack(buf, len, JapaneseNormalize());
  if (static_cast<int>(lower.size()) > len) {
    *out_len = len;
    return false;
  }
  memcpy(buf, lower.data(), lower.size());
  *out_len = lower.size();
  return true;
}

bool UTF8ToLower(unsigned char* buf, int len, int* out_len) {
  return UTF8ToLower(reinterpret_cast<char*>(buf), len, out_len);
}

}  // namespace util_utf8_deprecated
