#include "i18n/utf8/deprecated_wchar_utils.h"

#include "absl/log/check.h"
#include "util/utf8/internal/rune.h"

namespace {

struct Range {
  int first;
  int last;
};

constexpr Range kNarrow[] = {
    {0x05BE, 0x05BE}, {0x05D0, 0x05EA}, {0x05F3, 0x05F4}, {0x0600, 0x06FF},
    {0x0750, 0x077F}, {0x0E00, 0x0E7F}, {0x1E00, 0x20AF}, {0x2100, 0x213A},
    {0xFB50, 0xFDFF}, {0xFE70, 0xFEFF}, {0xFF61, 0xFFDC},
};

// The rune at s (at most len bytes) and its length; false when it is
// ill-formed or cut off. An encoded U+FFFD is a valid character.
bool Decode(const char* s, int len, Rune* r, int* n) {
  *n = charntorune(r, s, len);
  return *r != Runeerror || *n == 3;
}

}  // namespace

int DeprecatedUnicodeCharWidth(int c) {
  if (c < 0x04FA) return 1;
  for (const Range& range : kNarrow) {
    if (c >= range.first && c <= range.last) return 1;
  }
  return 2;
}

int DeprecatedUTF8StrWidth(const char* s, int len) {
  CHECK(len >= 0);
  int width = 0;
  for (int i = 0; i < len;) {
    Rune r;
    int n;
    if (!Decode(s + i, len - i, &r, &n)) break;
    width += DeprecatedUnicodeCharWidth(r);
    i += n;
  }
  return width;
}

const char* DeprecatedAdvanceUTF8Width(const char* s, int width) {
  if (s == nullptr) return nullptr;
  while (width > 0 && *s != '\0') {
    Rune r;
    int n;
    if (!Decode(s, UTFmax, &r, &n)) break;
    const int w = DeprecatedUnicodeCharWidth(r);
    if (w > width) break;
    width -= w;
    s += n;
  }
  return s;
}
