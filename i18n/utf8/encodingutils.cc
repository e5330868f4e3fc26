#include "i18n/utf8/encodingutils.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "absl/log/check.h"
#include "absl/strings/str_cat.h"
#include "i18n/utf8/deprecated_wchar_utils.h"
#include "util/utf8/internal/rune.h"
#include "util/utf8/internal/unicodeproperty.h"
#include "util/utf8/internal/unicodeprops.h"
#include "util/utf8/internal/unilib.h"
#include "util/utf8/internal/utf8statetable.h"

namespace {

// Windows-1252 for the bytes 0x80-0x9F; its five undefined positions map
// to themselves.
constexpr unsigned short kMicrosoft1252ToUcs2[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

constexpr int kQuotes[] = {0x0022, 0x02BA, 0x030E, 0x2018, 0x2019,
                           0x201A, 0x201B, 0x201C, 0x201D, 0x201E,
                           0x201F, 0x2033, 0x2035, 0x275D, 0x275E,
                           0x301D, 0x301E, 0x301F, 0xFF02};
constexpr int kHyphens[] = {0x002D, 0x2010, 0x2011, 0x2012, 0x2013, 0x2014};
constexpr int kSoftHyphen[] = {0x00AD, 0x1806};
constexpr int kApostrophe[] = {0x0027, 0x2019};
constexpr int kIgnore[] = {0x00AD, 0x1806, 0x200C, 0x200D};

#define CHARACTER_SET(Name, members)                                \
  const EnumeratedUnicodeProperty& Name() {                         \
    static const EnumeratedUnicodeProperty* const set =             \
        new EnumeratedUnicodeProperty(members, std::size(members)); \
    return *set;                                                    \
  }
CHARACTER_SET(Quotes, kQuotes)
CHARACTER_SET(Hyphens, kHyphens)
CHARACTER_SET(SoftHyphens, kSoftHyphen)
CHARACTER_SET(Apostrophes, kApostrophe)
CHARACTER_SET(Ignored, kIgnore)
#undef CHARACTER_SET

constexpr char kReplacementChar[] = "\xEF\xBF\xBD";

bool IsContinuation(char c) { return (static_cast<uint8_t>(c) & 0xC0) == 0x80; }

// charntorune, with encoded surrogates ill-formed as well (it already
// refuses overlongs and values above U+10FFFF), so that decoding agrees
// with IsUTF8String.
int DecodeWellFormed(Rune* r, const char* s, int len) {
  const int n = charntorune(r, s, len);
  if (*r >= 0xD800 && *r <= 0xDFFF) {
    *r = Runeerror;
    return 1;
  }
  return n;
}

// Decodes the character at s within len bytes; false when the decode
// failed.
bool Decode(const char* s, int len, Rune* r, int* n) {
  *n = DecodeWellFormed(r, s, len);
  return *r != Runeerror || *n == 3;
}

// s[0, len) is exactly one valid character, in `set`.
bool IsOneCharOf(const UnicodeProperty& set, const char* s, int len) {
  return len >= 1 && len <= 4 && len == UTF8LeadByteLength(s[0]) &&
         UniLib::IsStructurallyValid(s, len) &&
         set.HoldsFor(absl::string_view(s, len));
}

}  // namespace

// Validity and classification.

bool EncodingUtils::IsUTF8String(const char* s, int len) {
  return UniLib::IsStructurallyValid(s, len);
}

bool EncodingUtils::IsASCII7BIT(const char* text, int text_len) {
  CHECK(text_len >= 0);
  if (text_len == 0) return true;
  CHECK(text != nullptr);
  for (int i = 0; i < text_len; ++i) {
    if (static_cast<uint8_t>(text[i]) >= 0x80) return false;
  }
  return true;
}

bool EncodingUtils::HasBothASCIIAndNonASCIIChars(const char* text, int len) {
  CHECK_GE(len, 0);
  if (len == 0) return false;
  CHECK(text != nullptr);
  bool ascii = false, non_ascii = false;
  for (int i = 0; i < len && !(ascii && non_ascii); ++i) {
    (static_cast<uint8_t>(text[i]) < 0x80 ? ascii : non_ascii) = true;
  }
  return ascii && non_ascii;
}

bool EncodingUtils::IsTruncatedUTF8(const char* begin, const char* end,
                                    int* trailing) {
  const int len = end - begin;
  const int complete = UniLib::CompleteCharLength(begin, len);
  *trailing = len - complete;
  return complete < len;
}

bool EncodingUtils::HasCJKChars(const char* s, int len) {
  return UnicodeProps::CJKLetter().SpanNot(s, len) < len;
}

bool EncodingUtils::HasThaiChars(const char* s, int len) {
  return UnicodeProps::ThaiLetter().SpanNot(s, len) < len;
}

bool EncodingUtils::IsFirstLetterCJK(const char* s, int len) {
  if (len <= 0) return false;
  const int n = std::min(UTF8LeadByteLength(s[0]), len);
  return UniLib::IsStructurallyValid(s, n) &&
         UnicodeProps::IsUTF8CJKLetter(absl::string_view(s, n));
}

bool EncodingUtils::IsLastLetterCJK(const char* s, int len) {
  const char* last = BackUpOneUTF8Character(s, s + len);
  return IsFirstLetterCJK(last, s + len - last);
}

bool EncodingUtils::IsUTF8Quote(const char* s, int len) {
  return IsOneCharOf(Quotes(), s, len);
}

bool EncodingUtils::IsUTF8Hyphen(const char* s, int len) {
  return IsOneCharOf(Hyphens(), s, len);
}

bool EncodingUtils::IsUTF8SoftHyphen(const char* s, int len) {
  return IsOneCharOf(SoftHyphens(), s, len);
}

bool EncodingUtils::IsUTF8Apostrophe(const char* s, int len) {
  return IsOneCharOf(Apostrophes(), s, len);
}

bool EncodingUtils::IsUTF8Ignore(const char* s, int len) {
  return IsOneCharOf(Ignored(), s, len);
}

bool EncodingUtils::IsUTF8Whitespace(const char* s, int len) {
  return IsOneCharOf(UnicodeProps::Whitespace(), s, len);
}

bool EncodingUtils::IsQuote(int c) { return Quotes().HoldsFor(c); }
bool EncodingUtils::IsHyphen(int c) { return Hyphens().HoldsFor(c); }
bool EncodingUtils::IsSoftHyphen(int c) { return SoftHyphens().HoldsFor(c); }
bool EncodingUtils::IsApostrophe(int c) { return Apostrophes().HoldsFor(c); }
bool EncodingUtils::IsIgnore(int c) { return Ignored().HoldsFor(c); }

// Single characters.

int EncodingUtils::DecodeUTF8Char(const char* s, int* cp) {
  Rune r;
  const int n = DecodeWellFormed(&r, s, UTFmax);
  *cp = r;
  return n;
}

int EncodingUtils::DecodeUTF8Char(const char* s, int len, int* cp) {
  Rune r;
  const int n = DecodeWellFormed(&r, s, len);
  *cp = r;
  return n;
}

bool EncodingUtils::IsBeginWithUTF8Char(const char* begin, const char* end,
                                        int* len) {
  if (begin >= end) {
    *len = 0;
    return false;
  }
  Rune r;
  if (!Decode(begin, end - begin, &r, len)) {
    *len = 1;
    return false;
  }
  return true;
}

bool EncodingUtils::GetUnicodeForUTF8Char(const char* begin, const char* end,
                                          int* len, int* cp) {
  *cp = 0;
  Rune r;
  int n;
  if (!Decode(begin, std::max<int>(end - begin, 0), &r, &n)) {
    *len = 1;
    return false;
  }
  *len = n;
  *cp = r;
  return true;
}

int EncodingUtils::EncodeAsUTF8Char(int c, char* out) {
  if (c < 0 || (c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF) {
    memcpy(out, kReplacementChar, 3);
    return 3;
  }
  Rune r = c;
  return runetochar(out, &r);
}

int EncodingUtils::Latin1CharToUTF8Char(char b, char* out) {
  if (!UniLib::IsValidLatin1(&b, 1)) {
    memcpy(out, kReplacementChar, 3);
    return 3;
  }
  return EncodeAsUTF8Char(static_cast<uint8_t>(b), out);
}

int EncodingUtils::UCS2CharToUTF8Char(unsigned short u, char* out) {
  if (u >= 0x80 && u <= 0x9F) u = kMicrosoft1252ToUcs2[u - 0x80];
  return EncodeAsUTF8Char(u, out);
}

int EncodingUtils::UTF8CharToUCS2Char(const char* s, int len,
                                      unsigned short* out) {
  Rune r;
  int n;
  if (!Decode(s, len, &r, &n) || r > 0xFFFF) return 0;
  *out = r;
  return n;
}

bool EncodingUtils::UTF8ToLatin1(const char* s, int len, char* out) {
  Rune r;
  int n;
  if (!Decode(s, len, &r, &n) || n != len || r >= 256 || !kValidLatin1Tbl[r]) {
    return false;
  }
  *out = static_cast<char>(r);
  return true;
}

// Stepping, counting and cutting.

const char* EncodingUtils::AdvanceOneUTF8Character(const char* p) {
  return p + UTF8LeadByteLength(*p);
}

const char* EncodingUtils::AdvanceUTF8Characters(const char* p, int n) {
  for (int i = 0; i < n && *p != '\0'; ++i) {
    // A character cut off by the terminating NUL ends there.
    const int len = UTF8LeadByteLength(*p);
    int k = 1;
    while (k < len && p[k] != '\0') ++k;
    p += k;
  }
  return p;
}

const char* EncodingUtils::BackUpOneUTF8Character(const char* begin,
                                                  const char* p) {
  while (p > begin) {
    --p;
    if (!IsContinuation(*p)) return p;
  }
  return begin;
}

int EncodingUtils::UTF8StrLen(absl::string_view s) {
  int count = 0;
  for (char c : s) count += !IsContinuation(c);
  return count;
}

int EncodingUtils::UTF8StrLen(const absl::Cord& c) {
  int count = 0;
  for (absl::string_view chunk : c.Chunks()) count += UTF8StrLen(chunk);
  return count;
}

int EncodingUtils::UTF8StrLen(const char* s, int len) {
  int count = 0;
  for (int i = 0; i < len && s[i] != '\0'; ++count) {
    Rune r;
    int n;
    if (!Decode(s + i, len - i, &r, &n)) break;
    i += n;
  }
  return count;
}

bool EncodingUtils::TruncateUTF8String(std::string* s, int n) {
  if (static_cast<int>(s->size()) < n) return false;
  const char* cut = AdvanceUTF8Characters(s->c_str(), n);
  const size_t pos = cut - s->c_str();
  if (pos >= s->size()) return false;
  s->erase(pos);
  return true;
}

int EncodingUtils::ClipUTF8String(char* s, int max) {
  const int len = strlen(s);
  if (len <= max) return len;
  if (max < 1) return 0;
  if (max <= 3) {
    s[0] = '\0';
    return 0;
  }
  UniLib::CoerceToInterchangeValid(s, len, '?', s, len);
  const char* const limit = s + max - 3;
  char* start = max < 12 ? s : s + max - 12;
  while (start > s && IsContinuation(*start)) --start;
  char* p = start;
  while (p < limit) {
    char* next = p + UTF8LeadByteLength(*p);
    if (next > limit || UnicodeProps::IsUTF8Whitespace(p)) break;
    p = next;
  }
  if (p == s) {
    s[0] = '\0';
    return 0;
  }
  memcpy(p, "...", 4);
  return (p - s) + 3;
}

int EncodingUtils::ClipUTF8String(std::string* s, int max) {
  s->push_back('\0');
  s->resize(ClipUTF8String(&(*s)[0], max));
  return s->size();
}

void EncodingUtils::DecodeUTF8(const char* s, int len, std::vector<int>* out) {
  out->clear();
  out->reserve(std::max(len, 0));
  for (int i = 0; i < len;) {
    Rune r;
    int n;
    if (Decode(s + i, len - i, &r, &n)) {
      out->push_back(r);
      i += n;
    } else {
      out->push_back(Runeerror);
      ++i;
    }
  }
}

void EncodingUtils::DecodeUTF8(absl::string_view s, std::vector<int>* out) {
  DecodeUTF8(s.data(), s.size(), out);
}

std::string EncodingUtils::EncodeAsUTF8(const int* cps, int n) {
  std::string out;
  out.reserve(n);
  char buf[UTFmax];
  for (int i = 0; i < n; ++i) out.append(buf, EncodeAsUTF8Char(cps[i], buf));
  return out;
}

std::string EncodingUtils::EncodeLatin1AsUTF8(const char* s, int len) {
  std::string out;
  out.reserve(len);
  char buf[UTFmax];
  for (int i = 0; i < len; ++i) {
    out.append(buf, Latin1CharToUTF8Char(s[i], buf));
  }
  return out;
}

std::string EncodingUtils::EncodeLatin1AsUTF8(absl::string_view s) {
  return EncodeLatin1AsUTF8(s.data(), s.size());
}

void EncodingUtils::ConvertToHtmlEntityDetectCopyASCII(const char* s, int len,
                                                       std::string* out) {
  out->clear();
  std::string scratch;
  absl::string_view text = UniLib::MaybeCoerceToStructurallyValid(
      absl::string_view(s, len), &scratch, ' ');
  for (size_t i = 0; i < text.size();) {
    if (static_cast<uint8_t>(text[i]) < 0x80) {
      out->push_back(text[i++]);
      continue;
    }
    Rune r;
    i += charntorune(&r, text.data() + i, text.size() - i);
    absl::StrAppend(out, "&#", r, ";");
  }
}

// Display widths.

int EncodingUtils::UnicodeCharWidth(wchar_t c) {
  return DeprecatedUnicodeCharWidth(c);
}

int EncodingUtils::UTF8StrWidth(const char* s, int len) {
  return DeprecatedUTF8StrWidth(s, len);
}

int EncodingUtils::UTF8StrWidth(const char* s) {
  return DeprecatedUTF8StrWidth(s, strlen(s));
}

const char* EncodingUtils::AdvanceUTF8Width(const char* s, int width) {
  return DeprecatedAdvanceUTF8Width(s, width);
}
