#include "util/utf8/internal/unilib.h"

#include <cstring>

#include "absl/log/check.h"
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
  uint8_t b = s[0];
  int n;
  uint8_t low = 0x80, high = 0xBF;  // range of the second byte
  if (b < 0x80) return 1;
  if (In(b, 0xC2, 0xDF)) {
    n = 2;
  } else if (In(b, 0xE0, 0xEF)) {
    n = 3;
    if (b == 0xE0) low = 0xA0;
    if (b == 0xED) high = 0x9F;
  } else if (In(b, 0xF0, 0xF4)) {
    n = 4;
    if (b == 0xF0) low = 0x90;
    if (b == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  if (end - s < n || !In(s[1], low, high)) return 0;
  for (int i = 2; i < n; ++i) {
    if (!In(s[i], 0x80, 0xBF)) return 0;
  }
  return n;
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
    while (end - s >= 8 && (Load64(s) & kHighBits) == 0) s += 8;
    if (s == end) break;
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
