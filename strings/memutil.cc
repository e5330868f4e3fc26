#include "strings/memutil.h"

#include <cstdlib>
#include <cstring>

#include "absl/strings/ascii.h"

namespace VANTRx_strings {
namespace {

unsigned char Lower(char c) {
  return static_cast<unsigned char>(absl::ascii_tolower(static_cast<unsigned char>(c)));
}

}  // namespace

template <bool case_sensitive>
const char* int_memmatch(const char* haystack, size_t haylen,
                         const char* needle, size_t neelen) {
  if (neelen == 0) return haystack;
  if (haylen < neelen) return nullptr;
  const char* const last = haystack + (haylen - neelen);
  for (const char* start = haystack; start <= last; ++start) {
    size_t i = 0;
    while (i < neelen && (case_sensitive ? start[i] == needle[i]
                                         : Lower(start[i]) == Lower(needle[i]))) {
      ++i;
    }
    if (i == neelen) return start;
  }
  return nullptr;
}

template const char* int_memmatch<true>(const char*, size_t, const char*,
                                        size_t);
template const char* int_memmatch<false>(const char*, size_t, const char*,
                                         size_t);

int memcasecmp(const char* s1, const char* s2, size_t len) {
  for (size_t i = 0; i < len; ++i) {
    const int a = Lower(s1[i]);
    const int b = Lower(s2[i]);
    if (a != b) return a - b;
  }
  return 0;
}

char* memdup(const char* s, size_t len) {
  char* copy = static_cast<char*>(malloc(len));
  if (copy != nullptr && len > 0) memcpy(copy, s, len);
  return copy;
}

const char* memrchr(const char* s, int c, size_t len) {
  for (size_t i = len; i > 0; --i) {
    if (static_cast<unsigned char>(s[i - 1]) == static_cast<unsigned char>(c)) {
      return s + i - 1;
    }
  }
  return nullptr;
}

size_t memspn(const char* s, size_t len, const char* accept) {
  size_t i = 0;
  while (i < len && s[i] != '\0' && strchr(accept, s[i]) != nullptr) ++i;
  return i;
}

size_t memcspn(const char* s, size_t len, const char* reject) {
  size_t i = 0;
  while (i < len && (s[i] == '\0' || strchr(reject, s[i]) == nullptr)) ++i;
  return i;
}

const char* mempbrk(const char* s, size_t len, const char* accept) {
  for (size_t i = 0; i < len; ++i) {
    if (s[i] != '\0' && strchr(accept, s[i]) != nullptr) return s + i;
  }
  return nullptr;
}

const char* memmatch(const char* haystack, size_t haylen, const char* needle,
                     size_t neelen) {
  if (neelen == 0) return haystack;
  if (neelen > haylen) return nullptr;
  const char* const last = haystack + (haylen - neelen);
  const char* p = haystack;
  while (p <= last) {
    p = static_cast<const char*>(memchr(p, needle[0], last - p + 1));
    if (p == nullptr) return nullptr;
    if (memcmp(p, needle, neelen) == 0) return p;
    ++p;
  }
  return nullptr;
}

}  // namespace VANTRx_strings
