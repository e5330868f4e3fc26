// Text as the word segmenter receives it. The split into characters either
// refuses the text (no characters) or covers it exactly, in order; the
// tokens made from the characters lie inside the text; the safe end of the
// text lies within it.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "absl/log/check.h"
#include "absl/strings/string_view.h"
#include "nlp/kelp/components/segmentation/mobile/segmenter_utils.h"
#include "nlp/kelp/mobile/sentence.pb.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using nlp_kelp::mobile::SegmenterUtils;
  const absl::string_view text(reinterpret_cast<const char*>(data), size);
  std::vector<absl::string_view> chars;
  SegmenterUtils::GetUTF8Chars(text, &chars);
  std::string joined;
  for (const absl::string_view ch : chars) {
    CHECK_EQ(ch.data(), text.data() + joined.size());
    joined.append(ch.data(), ch.size());
  }
  CHECK(chars.empty() || joined == text);

  nlp_kelp::mobile::Sentence sentence;
  SegmenterUtils::SetCharsAsTokens(text, chars, &sentence);
  CHECK_EQ(sentence.token_size(), static_cast<int>(chars.size()));
  for (const auto& token : sentence.token()) {
    CHECK_LE(token.end(), static_cast<int>(size));
    if (SegmenterUtils::IsValidSegment(sentence, token)) {
      CHECK_LT(token.end(), static_cast<int>(size));
    }
    SegmenterUtils::IsBreakChar(token.word());
    SegmenterUtils::BreakLevel(token.word());
  }

  const char* end = nlp_kelp::mobile::utils::GetSafeEndOfUtf8String(
      text.data(), text.size());
  CHECK(end >= text.data() && end <= text.data() + text.size());
  return 0;
}
