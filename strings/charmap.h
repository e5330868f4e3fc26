// A set of bytes held as 256 bits, for passing a choice of characters to the
// escaping, finding and splitting functions.
//
//   constexpr ztl::Charmap kSeparators(",;");
//   if (kSeparators.contains(c)) ...
#ifndef STRINGS_CHARMAP_H_
#define STRINGS_CHARMAP_H_

#include <cstddef>
#include <cstdint>

namespace ztl {

class Charmap {
 public:
  constexpr Charmap() : words_{0, 0, 0, 0} {}
  // The bytes of a NUL-terminated text.
  constexpr explicit Charmap(const char* chars) : words_{0, 0, 0, 0} {
    for (; *chars != '\0'; ++chars) Add(static_cast<unsigned char>(*chars));
  }
  // The first `len` bytes of `chars`, NUL included.
  constexpr Charmap(const char* chars, size_t len) : words_{0, 0, 0, 0} {
    for (size_t i = 0; i < len; ++i) Add(static_cast<unsigned char>(chars[i]));
  }

  constexpr void Add(unsigned char c) {
    words_[c >> 6] |= uint64_t{1} << (c & 63);
  }
  constexpr bool contains(unsigned char c) const {
    return (words_[c >> 6] >> (c & 63)) & 1;
  }
  constexpr bool IsZero() const {
    return (words_[0] | words_[1] | words_[2] | words_[3]) == 0;
  }

 private:
  // Bit b of word w stands for byte 64 * w + b.
  uint64_t words_[4];
};

}  // namespace ztl

#endif  // STRINGS_CHARMAP_H_
