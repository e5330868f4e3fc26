#include "util/utf8/internal/rune.h"

#include <cstdlib>
#include <cstring>

namespace {

#include "util/utf8/internal/rune_tables.inc"

constexpr Rune kDeltaBias = 0x100000;

bool IsTrail(unsigned char b) { return (b & 0xC0) == 0x80; }

// Returns the last row of `t` (rows of `width` runes) whose first rune is
// at most c, or null.
const Rune* FindRow(Rune c, const Rune* t, int rows, int width) {
  while (rows > 1) {
    int half = rows / 2;
    const Rune* p = t + half * width;
    if (c >= p[0]) {
      t = p;
      rows -= half;
    } else {
      rows = half;
    }
  }
  return (rows == 1 && c >= t[0]) ? t : nullptr;
}

bool InRanges(Rune c, const Rune* t, int rows) {
  const Rune* p = FindRow(c, t, rows, 2);
  return p != nullptr && c <= p[1];
}

bool InAlternating(Rune c, const Rune* t, int rows) {
  const Rune* p = FindRow(c, t, rows, 2);
  return p != nullptr && c <= p[1] && ((c - p[0]) & 1) == 0;
}

bool InSingles(Rune c, const Rune* t, int rows) {
  const Rune* p = FindRow(c, t, rows, 1);
  return p != nullptr && c == p[0];
}

Rune MapCase(Rune c, const Rune* ranges, int range_rows, const Rune* pairs,
             int pair_rows, const Rune* singles, int single_rows) {
  const Rune* p = FindRow(c, ranges, range_rows, 3);
  if (p != nullptr && c <= p[1]) return c + p[2] - kDeltaBias;
  p = FindRow(c, pairs, pair_rows, 3);
  if (p != nullptr && c <= p[1] && ((c - p[0]) & 1) == 0) {
    return c + p[2] - kDeltaBias;
  }
  p = FindRow(c, singles, single_rows, 2);
  if (p != nullptr && c == p[0]) return c + p[1] - kDeltaBias;
  return c;
}

}  // namespace

#define TABLE(name) name, name##_rows

int charntorune(Rune* r, const char* str, int len) {
  const unsigned char* s = reinterpret_cast<const unsigned char*>(str);
  *r = Runeerror;
  if (len <= 0) return 0;
  Rune c = s[0];
  if (c < 0x80) {
    *r = c;
    return 1;
  }
  if (len == 1) return 0;
  if (!IsTrail(s[1])) return 1;
  Rune c1 = s[1] & 0x3F;
  if (c < 0xC0) return 1;
  if (c < 0xE0) {
    Rune v = ((c & 0x1F) << 6) | c1;
    if (v < 0x80) return 1;
    *r = v;
    return 2;
  }
  if (c < 0xF0) {
    if (len < 3) return 0;
    if (!IsTrail(s[2])) return 1;
    Rune v = ((c & 0x0F) << 12) | (c1 << 6) | (s[2] & 0x3F);
    if (v < 0x800) return 1;
    *r = v;
    return 3;
  }
  if (c < 0xF8) {
    if (len < 4) return 0;
    if (!IsTrail(s[2]) || !IsTrail(s[3])) return 1;
    Rune v = ((c & 0x07) << 18) | (c1 << 12) | ((s[2] & 0x3F) << 6) |
             (s[3] & 0x3F);
    if (v < 0x10000 || v > Runemax) return 1;
    *r = v;
    return 4;
  }
  return 1;
}

// A terminating NUL is never a continuation byte, so decoding stops there.
int chartorune(Rune* r, const char* s) { return charntorune(r, s, UTFmax); }

bool isvalidcharntorune(const char* s, int len, Rune* rune, int* consumed) {
  *consumed = charntorune(rune, s, len);
  return *rune != Runeerror || *consumed == 3;
}

int runetochar(char* str, const Rune* rune) {
  unsigned char* s = reinterpret_cast<unsigned char*>(str);
  Rune c = *rune;
  if (c >= 0 && c < 0x80) {
    s[0] = static_cast<unsigned char>(c);
    return 1;
  }
  if (c >= 0 && c < 0x800) {
    s[0] = 0xC0 | (c >> 6);
    s[1] = 0x80 | (c & 0x3F);
    return 2;
  }
  if (c < 0 || c > Runemax) c = Runeerror;
  if (c >= 0x10000) {
    s[0] = 0xF0 | (c >> 18);
    s[1] = 0x80 | ((c >> 12) & 0x3F);
    s[2] = 0x80 | ((c >> 6) & 0x3F);
    s[3] = 0x80 | (c & 0x3F);
    return 4;
  }
  s[0] = 0xE0 | (c >> 12);
  s[1] = 0x80 | ((c >> 6) & 0x3F);
  s[2] = 0x80 | (c & 0x3F);
  return 3;
}

int runelen(Rune r) {
  char buf[UTFmax];
  return runetochar(buf, &r);
}

int runenlen(const Rune* r, int nrune) {
  int bytes = 0;
  for (int i = 0; i < nrune; ++i) bytes += runelen(r[i]);
  return bytes;
}

int fullrune(const char* s, int n) {
  if (n <= 0) return 0;
  unsigned char c = s[0];
  int need = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
  return n >= need;
}

int utflen(const char* s) {
  int n = 0;
  Rune r;
  while (*s != '\0') {
    s += static_cast<unsigned char>(*s) < Runeself ? 1 : chartorune(&r, s);
    ++n;
  }
  return n;
}

int utfnlen(const char* s, long m) {
  int n = 0;
  Rune r;
  for (const char* es = s + m; s < es; ++n) {
    unsigned char c = *s;
    if (c < Runeself) {
      if (c == '\0') break;
      ++s;
      continue;
    }
    if (!fullrune(s, es - s)) break;
    s += chartorune(&r, s);
  }
  return n;
}

const char* utfrune(const char* s, Rune c) {
  if (c >= 0 && c < Runesync) return strchr(s, c);
  Rune r;
  while (*s != '\0') {
    if (static_cast<unsigned char>(*s) < Runeself) {
      ++s;
      continue;
    }
    int n = chartorune(&r, s);
    if (r == c) return s;
    s += n;
  }
  return nullptr;
}

const char* utfrrune(const char* s, Rune c) {
  if (c >= 0 && c < Runesync) return strrchr(s, c);
  const char* last = nullptr;
  Rune r;
  while (*s != '\0') {
    if (static_cast<unsigned char>(*s) < Runeself) {
      ++s;
      continue;
    }
    int n = chartorune(&r, s);
    if (r == c) last = s;
    s += n;
  }
  return last;
}

const char* utfutf(const char* s1, const char* s2) {
  Rune first;
  int n = chartorune(&first, s2);
  if (first <= Runesync) return strstr(s1, s2);
  size_t len2 = strlen(s2);
  for (const char* p = s1; (p = utfrune(p, first)) != nullptr; p += n) {
    if (strncmp(p, s2, len2) == 0) return p;
  }
  return nullptr;
}

char* utfecpy(char* to, char* end, const char* from) {
  if (to >= end) return to;
  char* e = static_cast<char*>(memccpy(to, from, '\0', end - to));
  if (e != nullptr) return e - 1;
  e = end - 1;
  while (e > to && IsTrail(*--e)) {
  }
  *e = '\0';
  return e;
}

Rune* runestrcat(Rune* s1, const Rune* s2) {
  runestrcpy(s1 + runestrlen(s1), s2);
  return s1;
}

const Rune* runestrchr(const Rune* s, Rune c) {
  for (;; ++s) {
    if (*s == c) return s;
    if (*s == 0) return nullptr;
  }
}

int runestrcmp(const Rune* s1, const Rune* s2) {
  for (;; ++s1, ++s2) {
    if (*s1 != *s2) return *s1 > *s2 ? 1 : -1;
    if (*s1 == 0) return 0;
  }
}

Rune* runestrcpy(Rune* s1, const Rune* s2) {
  Rune* d = s1;
  while ((*d++ = *s2++) != 0) {
  }
  return s1;
}

Rune* runestrdup(const Rune* s) {
  size_t n = runestrlen(s) + 1;
  Rune* copy = static_cast<Rune*>(malloc(n * sizeof(Rune)));
  if (copy == nullptr) return nullptr;
  memcpy(copy, s, n * sizeof(Rune));
  return copy;
}

Rune* runestrecpy(Rune* s1, Rune* es1, const Rune* s2) {
  if (s1 >= es1) return s1;
  while ((*s1++ = *s2++) != 0) {
    if (s1 == es1) {
      *--s1 = 0;
      return s1;
    }
  }
  return s1;
}

long runestrlen(const Rune* s) {
  const Rune* p = s;
  while (*p != 0) ++p;
  return p - s;
}

Rune* runestrncat(Rune* s1, const Rune* s2, long n) {
  if (n <= 0) return s1;
  Rune* d = s1 + runestrlen(s1);
  while (n-- > 0 && *s2 != 0) *d++ = *s2++;
  *d = 0;
  return s1;
}

int runestrncmp(const Rune* s1, const Rune* s2, long n) {
  for (; n > 0; --n, ++s1, ++s2) {
    if (*s1 != *s2) return *s1 > *s2 ? 1 : -1;
    if (*s1 == 0) return 0;
  }
  return 0;
}

Rune* runestrncpy(Rune* s1, const Rune* s2, long n) {
  long i = 0;
  for (; i < n && s2[i] != 0; ++i) s1[i] = s2[i];
  for (; i < n; ++i) s1[i] = 0;
  return s1;
}

const Rune* runestrrchr(const Rune* s, Rune c) {
  if (c == 0) return s + runestrlen(s);
  const Rune* last = nullptr;
  for (; *s != 0; ++s) {
    if (*s == c) last = s;
  }
  return last;
}

const Rune* runestrstr(const Rune* s1, const Rune* s2) {
  if (*s2 == 0) return s1;
  long n2 = runestrlen(s2);
  for (const Rune* p = s1; (p = runestrchr(p, *s2)) != nullptr; ++p) {
    if (runestrncmp(p, s2, n2) == 0) return p;
  }
  return nullptr;
}

bool isideographicrune(Rune c) { return InRanges(c, TABLE(__isideographicr)); }
bool isspacerune(Rune c) { return InRanges(c, TABLE(__isspacer)); }
bool isdigitrune(Rune c) { return InRanges(c, TABLE(__isdigitr)); }

bool isalpharune(Rune c) {
  return InRanges(c, TABLE(__isalphar)) || InSingles(c, TABLE(__isalphas));
}

bool isupperrune(Rune c) {
  return InRanges(c, TABLE(__isupperr)) ||
         InAlternating(c, TABLE(__isupperp)) ||
         InSingles(c, TABLE(__isuppers));
}

bool islowerrune(Rune c) {
  return InRanges(c, TABLE(__islowerr)) ||
         InAlternating(c, TABLE(__islowerp)) ||
         InSingles(c, TABLE(__islowers));
}

bool istitlerune(Rune c) {
  return InRanges(c, TABLE(__istitler)) ||
         InAlternating(c, TABLE(__istitlep)) ||
         InSingles(c, TABLE(__istitles));
}

// The upper-case ranges are the title-case ones: the two mappings differ
// only in pairs and singles.
Rune toupperrune(Rune c) {
  return MapCase(c, TABLE(__totitler), TABLE(__toupperp),
                 TABLE(__touppers));
}

Rune tolowerrune(Rune c) {
  return MapCase(c, TABLE(__tolowerr), TABLE(__tolowerp),
                 TABLE(__tolowers));
}

Rune totitlerune(Rune c) {
  return MapCase(c, TABLE(__totitler), TABLE(__totitlep),
                 TABLE(__totitles));
}
