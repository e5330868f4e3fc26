#include "util/utf8/internal/htmlutils.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <iterator>

#include "absl/strings/ascii.h"
#include "absl/strings/string_view.h"

namespace utf8 {
namespace {

struct NamedEntity {
  const char* name;
  int code_point;
};

constexpr NamedEntity kNameToEntity[] = {
#include "util/utf8/internal/html_entities.inc"
};
constexpr int kMaxNameLength = 15;

// Windows-1252 at 0x80-0x9F; its undefined positions become blanks.
constexpr uint16_t kWindows1252High[32] = {
    0x20AC, 0x0020, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x0020, 0x017D, 0x0020,
    0x0020, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x0020, 0x017E, 0x0178};

constexpr int kReplacement = 0xFFFD;

// What a numeric reference below 256 means: Windows-1252, with the C0
// controls other than TAB, LF, FF and CR, and DEL, made blanks.
int MapFullMicrosoft1252OrSpace(int v) {
  if (v >= 0x80 && v <= 0x9F) return kWindows1252High[v - 0x80];
  if (v == 0x7F) return 0x20;
  if (v < 0x20 && v != '\t' && v != '\n' && v != '\f' && v != '\r') {
    return 0x20;
  }
  return v;
}

int DigitValue(char c, int base) {
  if (c >= '0' && c <= '9') return c - '0';
  if (base == 16) {
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  }
  return -1;
}

int ReadNumeric(const char* p, int n, int* consumed) {
  if (n < 4) return -1;
  int base = 10;
  int i = 2;
  if (p[2] == 'x' || p[2] == 'X') {
    base = 16;
    i = 3;
  }
  while (i < n && p[i] == '0') ++i;
  if (i == n || DigitValue(p[i], base) < 0) return -1;
  constexpr int64_t kLimit = 2147483647;
  int64_t value = 0;
  for (int d; i < n && (d = DigitValue(p[i], base)) >= 0; ++i) {
    value = std::min(value * base + d, kLimit);
  }
  *consumed = i + (i < n && p[i] == ';' ? 1 : 0);
  return value > 0x10FFFF ? kReplacement
                         : FixUnicodeValue(static_cast<char32_t>(value));
}

int ReadNamed(const char* p, int n, int* consumed) {
  int end = 1;
  while (end < n && absl::ascii_isalnum(static_cast<unsigned char>(p[end]))) {
    ++end;
  }
  const absl::string_view name(p + 1, end - 1);
  if (name.size() > kMaxNameLength) return -1;
  const auto* found = std::lower_bound(
      std::begin(kNameToEntity), std::end(kNameToEntity), name,
      [](const NamedEntity& e, absl::string_view key) { return e.name < key; });
  if (found == std::end(kNameToEntity) || found->name != name) return -1;
  const bool semicolon = end < n && p[end] == ';';
  if (found->code_point >= 256 && !semicolon) return -1;
  *consumed = end + (semicolon ? 1 : 0);
  return found->code_point;
}

}  // namespace

char32_t FixUnicodeValue(char32_t v) {
  if (v < 256) return MapFullMicrosoft1252OrSpace(v);
  if (v < 0xD800) return v;
  if (v >= 0xE000 && v <= 0x10FFFF && !(v >= 0xFDD0 && v <= 0xFDEF) &&
      (v & 0xFFFE) != 0xFFFE) {
    return v;
  }
  return kReplacement;
}

int HtmlUtils::ReadEntity(const char* p, int n, int* consumed) {
  if (n <= 0 || p[0] != '&') {
    *consumed = 0;
    return -1;
  }
  *consumed = 1;
  if (n == 1) return -1;
  return p[1] == '#' ? ReadNumeric(p, n, consumed) : ReadNamed(p, n, consumed);
}

}  // namespace utf8
