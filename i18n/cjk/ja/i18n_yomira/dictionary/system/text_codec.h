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
#include "absl/types/span.h"

namespace i18n_yomira {
namespace dictionary {

// Code points first ... last (below 0x80) trade places with first + delta
// ... last + delta.
struct CodePointSwap {
  char32_t first;
  char32_t last;
  char32_t delta;
};

// The exchange used for the keys of the system codecs.
extern const CodePointSwap kSystemKeySwaps[3];

// Appends `src` with every code point exchanged; stops at the first byte
// sequence that is not UTF-8.
void ExchangeCodePoints(absl::Span<const CodePointSwap> swaps,
                        absl::string_view src, std::string* dst);
// The byte length ExchangeCodePoints would append.
size_t ExchangedLength(absl::Span<const CodePointSwap> swaps,
                       absl::string_view src);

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

}  // namespace dictionary
}  // namespace i18n_yomira

#endif  // I18N_CJK_JA_I18N_YOMIRA_DICTIONARY_SYSTEM_TEXT_CODEC_H_
