// Character-level helpers of the word segmenter: break characters and their
// levels, the split of a text into UTF-8 characters, one token per
// character, and whether a token covers whole characters.
//
// The byte length of a character is taken from the high four bits of its
// first byte alone (0x0-0xB: 1, 0xC-0xD: 2, 0xE: 3, 0xF: 4); continuation
// bytes are not inspected.
#ifndef NLP_KELP_COMPONENTS_SEGMENTATION_MOBILE_SEGMENTER_UTILS_H_
#define NLP_KELP_COMPONENTS_SEGMENTATION_MOBILE_SEGMENTER_UTILS_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "absl/container/flat_hash_map.h"
#include "absl/container/flat_hash_set.h"
#include "absl/strings/string_view.h"
#include "nlp/kelp/mobile/sentence.pb.h"

namespace nlp_kelp {
namespace mobile {
namespace utils {

// The length of the character whose first byte is `lead`, by the rule
// above.
inline int OneCharLen(char lead) {
  static constexpr int8_t kLengths[16] = {1, 1, 1, 1, 1, 1, 1, 1,
                                          1, 1, 1, 1, 2, 2, 3, 4};
  return kLengths[static_cast<uint8_t>(lead) >> 4];
}

// The end of the longest prefix of whole characters within `size` bytes;
// the position of the first zero byte when one comes earlier.
const char* GetSafeEndOfUtf8String(const char* data, size_t size);

}  // namespace utils

class SegmenterUtils {
 public:
  enum SEGMENT_PROPERTY : int32_t {
    // Thai vowel signs and tone marks, which never start a word.
    THAI_COMBINING = 1,
  };

  // Inserts the UTF-8 encoding of `code_point`.
  static void AddChar(int code_point, absl::flat_hash_set<std::string>* set);

  // The white-space characters other than tab and line feed; built on first
  // use, never freed.
  static const absl::flat_hash_set<std::string>& GetBreakCharSet();

  // True when `ch` starts with a line feed or tab, or is a member of the
  // break-character set.
  static bool IsBreakChar(const std::string& ch);

  static Token::BreakLevel BreakLevel(const std::string& ch);

  // 17 Thai characters mapped to THAI_COMBINING; built on first use.
  static const absl::flat_hash_map<std::string, SEGMENT_PROPERTY>&
  GetSegmentProperties();

  // Appends one view into `text` per character. A zero byte or a final
  // character cut short rejects the text: `chars` is emptied and the error
  // is logged (at most once a minute in the process).
  static void GetUTF8Chars(absl::string_view text,
                           std::vector<absl::string_view>* chars);

  // Replaces the sentence's text and tokens: one token per element of
  // `chars`, with inclusive byte offsets into `text` (0, 0 for an element
  // outside `text`).
  static void SetCharsAsTokens(absl::string_view text,
                               const std::vector<absl::string_view>& chars,
                               Sentence* sentence);

  // Whether `token` has a word and covers whole characters of the
  // sentence's text.
  static bool IsValidSegment(const Sentence& sentence, const Token& token);
};

}  // namespace mobile
}  // namespace nlp_kelp

#endif  // NLP_KELP_COMPONENTS_SEGMENTATION_MOBILE_SEGMENTER_UTILS_H_
