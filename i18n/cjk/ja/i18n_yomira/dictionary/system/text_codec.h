// The two text encodings the dictionary codecs share, each used for keys
// by one codec and for values by another:
// - a code-point exchange: ASCII ranges trade places with ranges of kana,
//   so those kana take one UTF-8 byte (its own inverse);
// - a compact code: kana in one byte, the common kanji in two, anything
//   else in two to four, in one of two byte layouts.
#ifndef I18N_CJK_JA_I18N_YOMIRA_DICTIONARY_SYSTEM_TEXT_CODEC_H_
#define I18N_CJK_JA_I18N_YOMIRA_DICTIONARY_SYSTEM_TEXT_CODEC_H_

#include <cstddef>
#include <cstdint>
#include <string>

#include "absl/strings/string_view.h"

namespace i18n_yomira {
namespace dictionary {

// Code points first ... last (below 0x80) trade places with first + delta
// ... last + delta.
struct CodePointSwap {
  char32_t first;
  char32_t last;
  char32_t delta;
};

// A set of swaps, with the UTF-8 of each ASCII byte's partner worked out
// in advance: most bytes of an exchanged text are ASCII.
class CodePointExchange {
 public:
  static constexpr size_t kMaxSwaps = 8;

  // Members brace-initialised: GCC 12 refuses the constant when an array
  // member is value-initialised with parentheses and then partly assigned.
  template <size_t N>
  constexpr explicit CodePointExchange(const CodePointSwap (&swaps)[N])
      : swaps_{}, swap_count_(N), ascii_utf8_{}, ascii_length_{} {
    static_assert(N <= kMaxSwaps, "too many swaps");
    for (size_t i = 0; i < N; ++i) swaps_[i] = swaps[i];
    for (char32_t c = 0; c < 0x80; ++c) {
      const char32_t exchanged = Exchange(c);
      char* out = ascii_utf8_[c];
      if (exchanged < 0x80) {
        out[0] = static_cast<char>(exchanged);  // U+0000 too
        ascii_length_[c] = 1;
      } else if (exchanged < 0x800) {
        out[0] = static_cast<char>(0xC0 | (exchanged >> 6));
        out[1] = static_cast<char>(0x80 | (exchanged & 0x3F));
        ascii_length_[c] = 2;
      } else if (exchanged < 0x10000) {
        out[0] = static_cast<char>(0xE0 | (exchanged >> 12));
        out[1] = static_cast<char>(0x80 | ((exchanged >> 6) & 0x3F));
        out[2] = static_cast<char>(0x80 | (exchanged & 0x3F));
        ascii_length_[c] = 3;
      } else {
        out[0] = static_cast<char>(0xF0 | (exchanged >> 18));
        out[1] = static_cast<char>(0x80 | ((exchanged >> 12) & 0x3F));
        out[2] = static_cast<char>(0x80 | ((exchanged >> 6) & 0x3F));
        out[3] = static_cast<char>(0x80 | (exchanged & 0x3F));
        ascii_length_[c] = 4;
      }
    }
  }

  // The partner of `c`, or `c` when it has none.
  constexpr char32_t Exchange(char32_t c) const {
    for (size_t i = 0; i < swap_count_; ++i) {
      const CodePointSwap& swap = swaps_[i];
      if (c < 0x80) {
        if (c >= swap.first && c <= swap.last) return c + swap.delta;
      } else if (c >= swap.first + swap.delta &&
                 c <= swap.last + swap.delta) {
        return c - swap.delta;
      }
    }
    return c;
  }
  // The UTF-8 of the partner of ASCII byte `c` (4 bytes, the first
  // AsciiLength(c) of them used).
  const char* AsciiUtf8(uint8_t c) const { return ascii_utf8_[c & 0x7F]; }
  size_t AsciiLength(uint8_t c) const { return ascii_length_[c & 0x7F]; }

 private:
  CodePointSwap swaps_[kMaxSwaps];
  size_t swap_count_;
  char ascii_utf8_[0x80][4];
  uint8_t ascii_length_[0x80];
};

// The exchange used for the keys of the system codecs.
extern const CodePointExchange kSystemKeyExchange;

// Appends `src` with every code point exchanged; stops at the first byte
// sequence that is not UTF-8.
void ExchangeCodePoints(const CodePointExchange& exchange,
                        absl::string_view src, std::string* dst);
// The byte length ExchangeCodePoints would append.
size_t ExchangedLength(const CodePointExchange& exchange,
                       absl::string_view src);

// The code of one code point: its bytes, and the byte length of the text
// that decoding those bytes gives.
struct CodePointCode {
  static constexpr size_t kMaxLength = 8;
  char bytes[kMaxLength];
  size_t length = 0;
  size_t decoded_length = 0;
};

// The first code point of `src` exchanged, as ExchangeCodePoints would
// append it; returns the bytes of `src` it took, 0 when `src` is empty or
// starts with a byte sequence that is not UTF-8.
size_t ExchangeFirstCodePoint(const CodePointExchange& exchange,
                              absl::string_view src, CodePointCode* code);

enum class CompactTextLayout {
  kSystem,    // hiragana 0x4B ..., katakana 0x9F ..., kanji lead 0x01 ...
  kInternal,  // hiragana 0x01 ..., katakana 0x55 ..., kanji lead 0xB1 ...
};

// Appends the compact code of `src` (up to its first non-UTF-8 byte).
void EncodeCompactText(CompactTextLayout layout, absl::string_view src,
                       std::string* dst);
// Appends the UTF-8 text of the code in `src`; a code cut by the end of
// `src` decodes no further, and a lead byte the layout never writes is
// skipped.
void DecodeCompactText(CompactTextLayout layout, absl::string_view src,
                       std::string* dst);
// The byte length EncodeCompactText would append.
size_t CompactTextLength(CompactTextLayout layout, absl::string_view src);
// The compact code of the first code point of `src`, as EncodeCompactText
// would append it; returns the bytes of `src` it took, 0 when `src` is
// empty or starts with a byte sequence that is not UTF-8.
size_t EncodeFirstCompactCodePoint(CompactTextLayout layout,
                                   absl::string_view src,
                                   CodePointCode* code);

}  // namespace dictionary
}  // namespace i18n_yomira

#endif  // I18N_CJK_JA_I18N_YOMIRA_DICTIONARY_SYSTEM_TEXT_CODEC_H_
