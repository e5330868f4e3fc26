#include "strings/string_view_utils.h"

#include <algorithm>
#include <cstring>

#include "absl/base/internal/endian.h"
#include "absl/numeric/bits.h"
#include "absl/strings/ascii.h"
#include "strings/memutil.h"

namespace VANTRx_strings {

size_t RemoveLeadingWhitespace(absl::string_view* text) {
  size_t n = 0;
  while (n < text->size() && absl::ascii_isspace(static_cast<unsigned char>((*text)[n]))) ++n;
  text->remove_prefix(n);
  return n;
}

size_t RemoveTrailingWhitespace(absl::string_view* text) {
  size_t n = 0;
  while (n < text->size() &&
         absl::ascii_isspace(static_cast<unsigned char>((*text)[text->size() - 1 - n]))) {
    ++n;
  }
  text->remove_suffix(n);
  return n;
}

size_t RemoveWhitespaceContext(absl::string_view* text) {
  return RemoveLeadingWhitespace(text) + RemoveTrailingWhitespace(text);
}

size_t RemoveUntil(absl::string_view* text, char sentinel) {
  const size_t pos = text->find(sentinel);
  const size_t n = pos == absl::string_view::npos ? text->size() : pos + 1;
  text->remove_prefix(n);
  return n;
}

bool ConsumeLeadingDigits(absl::string_view* text, uint64_t* value) {
  uint64_t v = 0;
  size_t i = 0;
  for (; i < text->size() && absl::ascii_isdigit(static_cast<unsigned char>((*text)[i])); ++i) {
    const uint64_t next = v * 10 + static_cast<uint64_t>((*text)[i] - '0');
    if (next / 8 < v) return false;  // wrapped around 2^64
    v = next;
  }
  if (i == 0) return false;
  text->remove_prefix(i);
  *value = v;
  return true;
}

size_t FindIgnoreCase(absl::string_view haystack, absl::string_view needle,
                      size_t pos) {
  if (pos > haystack.size()) return absl::string_view::npos;
  const char* match = int_memmatch<false>(haystack.data() + pos,
                                          haystack.size() - pos, needle.data(),
                                          needle.size());
  return match == nullptr ? absl::string_view::npos
                          : static_cast<size_t>(match - haystack.data());
}

absl::string_view FindLongestCommonPrefix(absl::string_view a,
                                          absl::string_view b) {
  const size_t limit = std::min(a.size(), b.size());
  const char* pa = a.data();
  const char* pb = b.data();
  size_t count = 0;
  if (limit >= 8) {
    // Word at a time; the lowest differing bit of a little-endian load
    // marks the first differing byte.
    for (; count + 8 <= limit; count += 8) {
      const uint64_t x = absl::little_endian::Load64(pa + count) ^
                         absl::little_endian::Load64(pb + count);
      if (x != 0) {
        return absl::string_view(pa, count + absl::countr_zero(x) / 8);
      }
    }
    if (count < limit) {
      // One overlapping final word covers the rest.
      const size_t start = limit - 8;
      const uint64_t x = absl::little_endian::Load64(pa + start) ^
                         absl::little_endian::Load64(pb + start);
      count = x == 0 ? limit : start + absl::countr_zero(x) / 8;
    }
    return absl::string_view(pa, count);
  }
  for (; count + 2 <= limit; count += 2) {
    if (memcmp(pa + count, pb + count, 2) != 0) {
      if (pa[count] == pb[count]) ++count;
      return absl::string_view(pa, count);
    }
  }
  if (count < limit && pa[count] == pb[count]) ++count;
  return absl::string_view(pa, count);
}

absl::string_view FindLongestCommonSuffix(absl::string_view a,
                                          absl::string_view b) {
  const size_t limit = std::min(a.size(), b.size());
  size_t count = 0;
  while (count < limit && a[a.size() - 1 - count] == b[b.size() - 1 - count]) {
    ++count;
  }
  return a.substr(a.size() - count);
}

}  // namespace VANTRx_strings
