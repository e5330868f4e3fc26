// Inputs shared by the hash tests.
#ifndef UTIL_HASH_HASH_TESTING_H_
#define UTIL_HASH_HASH_TESTING_H_

#include <cstddef>
#include <string>

namespace hash_testing {

// n bytes of a short repeating alphabet: every length gives a distinct text.
inline std::string Pattern(size_t n) {
  std::string text(n, '\0');
  for (size_t i = 0; i < n; ++i) text[i] = static_cast<char>('a' + i % 23);
  return text;
}

}  // namespace hash_testing

#endif  // UTIL_HASH_HASH_TESTING_H_
