#include "util/utf8/internal/unilib.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "absl/log/check.h"
#include "absl/log/log.h"
#include "absl/strings/escaping.h"
#include "util/utf8/internal/rune.h"
#include "util/utf8/internal/utf8statetable.h"
#include "util/utf8/internal/utf8statetables.h"

namespace {

struct Latin1Table {
  constexpr Latin1Table() : valid() {
    for (int b = 0; b < 256; ++b) {
      valid[b] = b == 0x09 || b == 0x0A || b == 0x0C || b == 0x0D ||
                 (b >= 0x20 && b <= 0x7E) || b >= 0xA0;
    }
  }
  uint8_t valid[256];
};
constexpr Latin1Table kLatin1;

uint64_t Load64(const uint8_t* p) {
  uint64_t w;
  memcpy(&w, p, 8);
  return w;
}

constexpr uint64_t kHighBits = 0x8080808080808080ULL;

// True when all 8 bytes lie in 0x20-0x7E.
bool AllPrintable(uint64_t w) {
  return (((w - 0x2020202020202020ULL) | (w + 0x0101010101010101ULL)) &
          kHighBits) == 0;
}

bool In(uint8_t b, uint8_t low, uint8_t high) { return b >= low && b <= high; }

// Length of the well-formed character at s (Table 3-7 of the Unicode
// Standard), or 0.
int WellFormedLength(const uint8_t* s, const uint8_t* end) {
  const uint8_t b = s[0];
  if (b < 0x80) return 1;
  const ptrdiff_t available = end - s;
  if (b < 0xE0) {
    return b >= 0xC2 && available >= 2 && (s[1] & 0xC0) == 0x80 ? 2 : 0;
  }
  if (b < 0xF0) {
    if (available < 3) return 0;
    const uint8_t low = b == 0xE0 ? 0xA0 : 0x80;
    const uint8_t high = b == 0xED ? 0x9F : 0xBF;
    return In(s[1], low, high) && (s[2] & 0xC0) == 0x80 ? 3 : 0;
  }
  if (b > 0xF4 || available < 4) return 0;
  const uint8_t low = b == 0xF0 ? 0x90 : 0x80;
  const uint8_t high = b == 0xF4 ? 0x8F : 0xBF;
  return In(s[1], low, high) && (s[2] & 0xC0) == 0x80 &&
                 (s[3] & 0xC0) == 0x80
             ? 4
             : 0;
}

// Length of the maximal subpart of the ill-formed sequence at s: the
// longest prefix of a well-formed character, at least one byte.
int MaximalSubpart(const uint8_t* s, const uint8_t* end) {
  uint8_t b = s[0];
  if (end - s < 2 || !In(b, 0xC2, 0xF4)) return 1;
  uint8_t low = 0x80, high = 0xBF;
  int n = b <= 0xDF ? 2 : (b <= 0xEF ? 3 : 4);
  if (b == 0xE0) low = 0xA0;
  if (b == 0xED) high = 0x9F;
  if (b == 0xF0) low = 0x90;
  if (b == 0xF4) high = 0x8F;
  if (!In(s[1], low, high)) return 1;
  int len = 2;
  while (len < n && len < end - s && In(s[len], 0x80, 0xBF)) ++len;
  return len;
}

constexpr char kReplacementChar[] = "\xEF\xBF\xBD";

using SpanFunction = int (*)(const char*, int);

// Replaces, from `pos` on, every byte that does not start a valid span.
void Coerce(SpanFunction span, char* text, int len, int pos,
            char replace_char) {
  for (;;) {
    pos += span(text + pos, len - pos);
    if (pos >= len) return;
    text[pos++] = replace_char;
  }
}

// The text itself when it is structurally valid; otherwise logs it and
// returns a copy in *scratch with every bad byte replaced by a blank.
absl::string_view ValidText(const char* p, int len, std::string* scratch) {
  absl::string_view text(p, len);
  if (UniLib::IsStructurallyValid(text)) return text;
  LOG(ERROR) << "Invalid UTF-8: " << absl::CHexEscape(text);
  *scratch = UniLib::CoerceToStructurallyValid(p, len, ' ');
  return *scratch;
}

// A conversion buffer: on the stack up to 256 bytes, else on the heap.
class ScratchBuffer {
 public:
  char* Get(int size) {
    if (size <= static_cast<int>(sizeof(stack_))) return stack_;
    heap_.reset(new char[size]);
    return heap_.get();
  }

 private:
  char stack_[256];
  std::unique_ptr<char[]> heap_;
};

// Runs a case conversion (int(text, dst, dst_len, &consumed, &filled))
// over valid text into buffers of `size` bytes, growing them by half
// whenever the output did not fit.
template <typename Convert>
std::string ConvertGrowing(absl::string_view text, int size,
                           Convert convert) {
  std::string result;
  ScratchBuffer buffer;
  for (;;) {
    char* dst = buffer.Get(size);
    int consumed, filled;
    const int code = convert(text, dst, size, &consumed, &filled);
    result.append(dst, filled);
    if (code != kExitOutputFull) return result;
    size += size / 2;
    text.remove_prefix(consumed);
  }
}

int Fold(absl::string_view text, char* dst, int dst_len, int* consumed,
         int* filled) {
  int changed;
  return UTF8ToFoldedReplace(text, dst, dst_len, consumed, filled, &changed);
}

int Upper(absl::string_view text, char* dst, int dst_len, int* consumed,
          int* filled) {
  int changed;
  return UTF8ToUpperReplace(text, dst, dst_len, consumed, filled, &changed);
}

int Title(absl::string_view text, char* dst, int dst_len, int* consumed,
          int* filled) {
  int changed;
  return UTF8ToTitleReplace(text, dst, dst_len, consumed, filled, &changed);
}

// Converts the rest of `text` with `machine` into buffers of `size` bytes
// (doubled on each further pass), appending to *result.
void ReplaceRest(const UTF8StateMachineObj& machine, absl::string_view text,
                 int size, bool plain_text, std::string* result) {
  ScratchBuffer buffer;
  while (!text.empty()) {
    char* dst = buffer.Get(size);
    int consumed, filled, changed;
    const int code = UTF8GenericReplace(machine, text, dst, size, plain_text,
                                        &consumed, &filled, &changed, nullptr);
    result->append(dst, filled);
    if (code != kExitOutputFull) return;
    text.remove_prefix(consumed);
    size *= 2;
  }
}

// Writes the escape of r to out (room for 10 bytes); returns its length.
int Escape(Rune r, char* out) {
  char letter = 0;
  switch (r) {
    case '\n': letter = 'n'; break;
    case '\r': letter = 'r'; break;
    case '\t': letter = 't'; break;
    case '"': case '\'': case '\\': letter = r; break;
  }
  if (letter != 0) {
    out[0] = '\\';
    out[1] = letter;
    return 2;
  }
  if (r >= 0x20 && r <= 0x7E) {
    out[0] = r;
    return 1;
  }
  static constexpr char kHex[] = "0123456789ABCDEF";
  const int digits = r < 0x10000 ? 4 : 8;
  out[0] = '\\';
  out[1] = digits == 4 ? 'u' : 'U';
  for (int i = 0; i < digits; ++i) {
    out[1 + digits - i] = kHex[(r >> (4 * i)) & 0xF];
  }
  return 2 + digits;
}

}  // namespace

const uint8_t kValidLatin1Tbl[256] = {
#define ROW(b) kLatin1.valid[b]
#define ROW16(b)                                                          \
  ROW(b), ROW(b + 1), ROW(b + 2), ROW(b + 3), ROW(b + 4), ROW(b + 5),     \
      ROW(b + 6), ROW(b + 7), ROW(b + 8), ROW(b + 9), ROW(b + 10),        \
      ROW(b + 11), ROW(b + 12), ROW(b + 13), ROW(b + 14), ROW(b + 15)
    ROW16(0x00), ROW16(0x10), ROW16(0x20), ROW16(0x30),
    ROW16(0x40), ROW16(0x50), ROW16(0x60), ROW16(0x70),
    ROW16(0x80), ROW16(0x90), ROW16(0xA0), ROW16(0xB0),
    ROW16(0xC0), ROW16(0xD0), ROW16(0xE0), ROW16(0xF0),
#undef ROW16
#undef ROW
};

int UniLib::SpanStructurallyValid(const char* p, int len) {
  const uint8_t* const begin = reinterpret_cast<const uint8_t*>(p);
  const uint8_t* const end = begin + (len > 0 ? len : 0);
  const uint8_t* s = begin;
  while (s < end) {
    if (*s < 0x80) {
      // Words of ASCII are skipped whole, but only once an ASCII byte is
      // seen: inside non-ASCII text the word test would fail every time.
      while (end - s >= 8 && (Load64(s) & kHighBits) == 0) s += 8;
      while (s < end && *s < 0x80) ++s;
      continue;
    }
    int n = WellFormedLength(s, end);
    if (n == 0) break;
    s += n;
  }
  return s - begin;
}

bool UniLib::CordIsStructurallyValid(const absl::Cord& cord) {
  std::string carry;
  for (absl::string_view chunk : cord.Chunks()) {
    absl::string_view text = chunk;
    if (!carry.empty()) {
      carry.append(chunk.data(), chunk.size());
      text = carry;
    }
    int span = SpanStructurallyValid(text);
    int rest = text.size() - span;
    if (rest > 3) return false;
    carry = std::string(text.substr(span));
  }
  return carry.empty();
}

bool UniLib::IsInterchangeValid(int c) {
  if (c < 0x20) return c >= 0 && kValidLatin1Tbl[c];
  if (c <= 0x7E) return true;
  if (c <= 0x9F) return false;
  if (c < 0xD800) return true;
  if (c <= 0xDFFF || c > 0x10FFFF) return false;
  if (c < 0xFDD0) return true;
  if (c <= 0xFDEF) return false;
  return (c & 0xFFFE) != 0xFFFE;
}

int UniLib::SpanInterchangeValid(const char* p, int len) {
  if (len <= 0) return 0;
  int consumed;
  UTF8GenericScan(utf8acceptinterchange_obj, absl::string_view(p, len),
                  &consumed);
  return consumed;
}

bool UniLib::IsInterchangeValid7BitAscii(const char* p, int len) {
  const uint8_t* s = reinterpret_cast<const uint8_t*>(p);
  const uint8_t* const end = s + (len > 0 ? len : 0);
  const uint8_t* fast = utf8acceptinterchange7bit_fast;
  for (; end - s >= 8; s += 8) {
    if (AllPrintable(Load64(s))) continue;
    for (int i = 0; i < 8; ++i) {
      if (fast[s[i]]) return false;
    }
  }
  for (; s < end; ++s) {
    if (fast[*s]) return false;
  }
  return true;
}

int UniLib::SpanInterchangeValid7BitAscii(const char* p, int len) {
  const uint8_t* const begin = reinterpret_cast<const uint8_t*>(p);
  const uint8_t* const end = begin + (len > 0 ? len : 0);
  const uint8_t* fast = utf8acceptinterchange7bit_fast;
  const uint8_t* s = begin;
  while (end - s >= 8) {
    if (!AllPrintable(Load64(s))) {
      if (fast[s[0]] | fast[s[1]] | fast[s[2]] | fast[s[3]]) break;
      if (fast[s[4]] | fast[s[5]] | fast[s[6]] | fast[s[7]]) {
        s += 4;
        break;
      }
    }
    s += 8;
  }
  while (s < end && !fast[*s]) ++s;
  return s - begin;
}

bool UniLib::IsValidLatin1(const char* p, int len) {
  for (int i = 0; i < len; ++i) {
    if (!kValidLatin1Tbl[static_cast<uint8_t>(p[i])]) return false;
  }
  return true;
}

bool UniLib::IsUTF8ValidCodepoint(absl::string_view text) {
  if (text.empty()) return false;
  Rune r;
  int n;
  if (!isvalidcharntorune(text.data(), text.size(), &r, &n)) return false;
  return r < 0xD800 || (r >= 0xE000 && r <= 0x10FFFF);
}

int UniLib::CoerceToStructurallyValid(const char* src, int src_bytes,
                                      char replace_char, char* dst,
                                      int dst_bytes) {
  CHECK(dst_bytes >= src_bytes);
  CHECK(replace_char >= 0x20 && replace_char <= 0x7E);
  if (src != dst) memmove(dst, src, src_bytes);
  Coerce(&UniLib::SpanStructurallyValid, dst, src_bytes, 0, replace_char);
  return src_bytes;
}

std::string UniLib::CoerceToStructurallyValid(const char* p, int len,
                                              char replace_char) {
  std::string out(len, '\0');
  CoerceToStructurallyValid(p, len, replace_char, &out[0], len);
  return out;
}

void UniLib::CoerceToStructurallyValid(std::string* text, char replace_char) {
  if (text->empty()) return;
  CoerceToStructurallyValid(text->data(), text->size(), replace_char,
                            &(*text)[0], text->size());
}

absl::string_view UniLib::MaybeCoerceToStructurallyValid(
    absl::string_view text, std::string* scratch, char replace_char) {
  int span = SpanStructurallyValid(text);
  if (span == static_cast<int>(text.size())) return text;
  CHECK(replace_char >= 0x20 && replace_char <= 0x7E);
  scratch->assign(text.data(), text.size());
  Coerce(&UniLib::SpanStructurallyValid, &(*scratch)[0], scratch->size(),
         span, replace_char);
  return *scratch;
}

std::string UniLib::CoerceToStructurallyValidWithFFFD(absl::string_view text) {
  std::string out;
  out.reserve(text.size() + 10);
  const uint8_t* s = reinterpret_cast<const uint8_t*>(text.data());
  const uint8_t* const end = s + text.size();
  while (s < end) {
    int span = SpanStructurallyValid(reinterpret_cast<const char*>(s),
                                     end - s);
    out.append(reinterpret_cast<const char*>(s), span);
    s += span;
    if (s == end) break;
    out.append(kReplacementChar, 3);
    s += MaximalSubpart(s, end);
  }
  return out;
}

std::string& UniLib::CoerceToStructurallyValidWithFFFD(std::string* text) {
  if (!IsStructurallyValid(*text)) {
    *text = CoerceToStructurallyValidWithFFFD(absl::string_view(*text));
  }
  return *text;
}

int UniLib::CoerceToInterchangeValid(const char* src, int src_bytes,
                                     char replace_char, char* dst,
                                     int dst_bytes) {
  CHECK(dst_bytes >= src_bytes);
  CHECK(replace_char >= 0x20 && replace_char <= 0x7E);
  if (src != dst) memmove(dst, src, src_bytes);
  Coerce(&UniLib::SpanInterchangeValid, dst, src_bytes, 0, replace_char);
  return src_bytes;
}

std::string UniLib::CoerceToInterchangeValid(const char* p, int len,
                                             char replace_char) {
  std::string out(len, '\0');
  CoerceToInterchangeValid(p, len, replace_char, &out[0], len);
  return out;
}

void UniLib::CoerceToInterchangeValid(std::string* text, char replace_char) {
  if (text->empty()) return;
  CoerceToInterchangeValid(text->data(), text->size(), replace_char,
                           &(*text)[0], text->size());
}

int UniLib::CompleteCharLength(const char* p, int pos) {
  if (pos <= 0) return 0;
  if (static_cast<uint8_t>(p[pos - 1]) < 0x80) return pos;
  int lead = pos - 1;
  while (lead > 0 && IsTrailByte(p[lead])) --lead;
  if (IsTrailByte(p[lead])) return 0;  // only continuation bytes before pos
  int end = lead + UTF8LeadByteLength(p[lead]);
  return end > pos ? lead : end;
}

bool UniLib::UTF8CharEqual(const char* a, const char* b) {
  int n = UTF8LeadByteLength(a[0]);
  for (int i = 0; i < n; ++i) {
    if (a[i] != b[i]) return false;
    if (a[i] == '\0') break;
  }
  return true;
}

// Case conversions.

int UniLib::ToFolded(const char* src, int src_len, char* dst, int dst_len,
                     int* bytes_consumed, int* bytes_filled) {
  std::string scratch;
  return Fold(ValidText(src, src_len, &scratch), dst, dst_len, bytes_consumed,
              bytes_filled);
}

std::string UniLib::ToFolded(const char* p, int len) {
  std::string scratch;
  return ConvertGrowing(ValidText(p, len, &scratch), len + len / 16 + 8, Fold);
}

std::string UniLib::ToFolded(absl::string_view text) {
  return ToFolded(text.data(), text.size());
}

int UniLib::ToLower(const char* src, int src_len, char* dst, int dst_len,
                    int* bytes_consumed, int* bytes_filled,
                    OffsetMap* offset_map) {
  std::string scratch;
  int changed;
  return UTF8ToLowerReplace(ValidText(src, src_len, &scratch), dst, dst_len,
                            bytes_consumed, bytes_filled, &changed,
                            /*no_hack=*/true, /*japanese=*/false, offset_map);
}

std::string UniLib::ToLower(const char* p, int len) {
  std::string scratch;
  return ConvertGrowing(
      ValidText(p, len, &scratch), len + 32,
      [](absl::string_view text, char* dst, int dst_len, int* consumed,
         int* filled) {
        int changed;
        return UTF8ToLowerReplace(text, dst, dst_len, consumed, filled,
                                  &changed, /*no_hack=*/true,
                                  /*japanese=*/false, nullptr);
      });
}

std::string UniLib::ToLower(absl::string_view text) {
  return ToLower(text.data(), text.size());
}

int UniLib::ToLowerHack(const char* src, int src_len, bool japanese,
                        char* dst, int dst_len, int* bytes_consumed,
                        int* bytes_filled, OffsetMap* offset_map) {
  std::string scratch;
  int changed;
  return UTF8ToLowerReplace(ValidText(src, src_len, &scratch), dst, dst_len,
                            bytes_consumed, bytes_filled, &changed,
                            /*no_hack=*/false, japanese, offset_map);
}

std::string UniLib::ToLowerHack(const char* p, int len, bool japanese,
                                OffsetMap* offset_map) {
  std::string scratch;
  return ConvertGrowing(
      ValidText(p, len, &scratch), len + 8,
      [japanese, offset_map](absl::string_view text, char* dst, int dst_len,
                             int* consumed, int* filled) {
        int changed;
        return UTF8ToLowerReplace(text, dst, dst_len, consumed, filled,
                                  &changed, /*no_hack=*/false, japanese,
                                  offset_map);
      });
}

int UniLib::ToUpper(const char* src, int src_len, char* dst, int dst_len,
                    int* bytes_consumed, int* bytes_filled) {
  std::string scratch;
  return Upper(ValidText(src, src_len, &scratch), dst, dst_len,
               bytes_consumed, bytes_filled);
}

std::string UniLib::ToUpper(const char* p, int len) {
  std::string scratch;
  return ConvertGrowing(ValidText(p, len, &scratch), len + 8, Upper);
}

std::string UniLib::ToUpper(absl::string_view text) {
  return ToUpper(text.data(), text.size());
}

std::string UniLib::ToTitle(const char* p, int len) {
  std::string scratch;
  return ConvertGrowing(ValidText(p, len, &scratch), len + 8, Title);
}

// Width conversions.

void UniLib::ApplyWideCompatibility(const char* src, int src_len, char* dst,
                                    int dst_len, bool plain_text,
                                    int* bytes_consumed, int* bytes_filled,
                                    const UTF8StateMachineObj& scan,
                                    const UTF8StateMachineObj& convert) {
  *bytes_consumed = *bytes_filled = 0;
  if (dst_len < src_len) return;
  int prefix;
  UTF8GenericScan(scan, absl::string_view(src, src_len), &prefix);
  if (src != dst) memmove(dst, src, prefix);
  *bytes_consumed = *bytes_filled = prefix;
  if (prefix == src_len) return;
  int consumed, filled, changed;
  UTF8GenericReplace(convert,
                     absl::string_view(src + prefix, src_len - prefix),
                     dst + prefix, dst_len - prefix, plain_text, &consumed,
                     &filled, &changed, nullptr);
  *bytes_consumed += consumed;
  *bytes_filled += filled;
}

void UniLib::FullwidthToHalfwidth(const char* src, int src_len, char* dst,
                                  int dst_len, bool plain_text,
                                  int* bytes_consumed, int* bytes_filled) {
  std::string scratch;
  absl::string_view text = ValidText(src, src_len, &scratch);
  ApplyWideCompatibility(text.data(), src_len, dst, dst_len, plain_text,
                         bytes_consumed, bytes_filled, utf8scannotfw_obj,
                         utf8cvtfw_obj);
}

std::string UniLib::FullwidthToHalfwidth(const char* p, int len,
                                         bool plain_text) {
  std::string scratch;
  absl::string_view text = ValidText(p, len, &scratch);
  std::string result(len, '\0');
  int consumed, filled;
  ApplyWideCompatibility(text.data(), len, &result[0], len, plain_text,
                         &consumed, &filled, utf8scannotfw_obj,
                         utf8cvtfw_obj);
  result.resize(filled);
  // Only entities make the output longer than the input.
  ReplaceRest(utf8cvtfw_obj, text.substr(consumed), std::max(32, 2 * len),
              plain_text, &result);
  return result;
}

void UniLib::FullwidthAlphanumToHalfwidth(const char* src, int src_len,
                                          char* dst, int dst_len,
                                          int* bytes_consumed,
                                          int* bytes_filled) {
  std::string scratch;
  absl::string_view text = ValidText(src, src_len, &scratch);
  ApplyWideCompatibility(text.data(), src_len, dst, dst_len,
                         /*plain_text=*/true, bytes_consumed, bytes_filled,
                         utf8scannotfw_an_obj, utf8cvtfw_an_obj);
}

std::string UniLib::FullwidthAlphanumToHalfwidth(const char* p, int len) {
  std::string result(len, '\0');
  int consumed, filled;
  FullwidthAlphanumToHalfwidth(p, len, &result[0], len, &consumed, &filled);
  result.resize(filled);
  return result;
}

void UniLib::FullwidthKatakanaToHalfwidth(const char* src, int src_len,
                                          char* dst, int dst_len,
                                          int* bytes_consumed,
                                          int* bytes_filled) {
  std::string scratch;
  absl::string_view text = ValidText(src, src_len, &scratch);
  ApplyWideCompatibility(text.data(), src_len, dst, dst_len,
                         /*plain_text=*/true, bytes_consumed, bytes_filled,
                         utf8scannothwk_obj, utf8cvthwk_obj);
}

std::string UniLib::FullwidthKatakanaToHalfwidth(const char* p, int len) {
  std::string scratch;
  absl::string_view text = ValidText(p, len, &scratch);
  std::string result(len, '\0');
  int consumed, filled;
  ApplyWideCompatibility(text.data(), len, &result[0], len,
                         /*plain_text=*/true, &consumed, &filled,
                         utf8scannothwk_obj, utf8cvthwk_obj);
  result.resize(filled);
  // Voiced letters grow from 3 to 6 bytes.
  text.remove_prefix(consumed);
  ReplaceRest(utf8cvthwk_obj, text, 2 * text.size(), /*plain_text=*/true,
              &result);
  return result;
}

// Escaping.

void UniLib::UTF8EscapeString(const char* src, int src_len, char* dst,
                              int dst_len, int* bytes_consumed,
                              int* bytes_filled) {
  *bytes_consumed = *bytes_filled = 0;
  if (src_len < 1 || dst_len < 1) return;
  std::string scratch;
  absl::string_view text = ValidText(src, src_len, &scratch);
  const char* p = text.data();
  const char* const end = p + text.size();
  char* out = dst;
  char* const out_end = dst + dst_len;
  while (p < end) {
    Rune r;
    const int n = chartorune(&r, p);
    char escaped[10];
    const int m = Escape(r, escaped);
    if (out_end - out < m) break;
    memcpy(out, escaped, m);
    out += m;
    p += n;
  }
  *bytes_consumed = p - text.data();
  *bytes_filled = out - dst;
}

std::string UniLib::UTF8EscapeString(absl::string_view text) {
  return UTF8EscapeString(text.data(), text.size());
}

std::string UniLib::UTF8EscapeString(const char* p, int len) {
  std::string scratch;
  absl::string_view text = ValidText(p, len, &scratch);
  std::string result;
  result.reserve(len);
  for (const char* s = text.data(); s < text.data() + text.size();) {
    Rune r;
    s += chartorune(&r, s);
    char escaped[10];
    result.append(escaped, Escape(r, escaped));
  }
  return result;
}
