// Text from users, as the universal preprocessor hands it to the word
// segmenter for translation. Its words are byte ranges of the text, in
// order and without overlap, and together they hold every character of the
// text but the break characters; text the character split refuses gives
// no words at all. Words next to a stray continuation byte do not cover
// whole characters and are dropped: with such bytes the words only come
// in order from those characters.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "absl/log/check.h"
#include "absl/strings/string_view.h"
#include "nlp/kelp/components/segmentation/mobile/segmenter_for_translate.h"
#include "nlp/kelp/components/segmentation/mobile/segmenter_utils.h"
#include "nlp/kelp/mobile/sentence.pb.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using nlp_kelp::mobile::SegmenterUtils;
  using nlp_kelp::mobile::Token;
  static const nlp_kelp::mobile::SegmenterForTranslate* const segmenter =
      new nlp_kelp::mobile::SegmenterForTranslate;
  CHECK(segmenter->is_valid());

  const absl::string_view text(reinterpret_cast<const char*>(data), size);
  std::vector<Token*> tokens;
  segmenter->Tokenize(text, &tokens);

  std::vector<absl::string_view> chars;
  SegmenterUtils::GetUTF8Chars(text, &chars);
  std::string expected;
  bool stray_continuation = false;
  for (const absl::string_view ch : chars) {
    stray_continuation |= (static_cast<uint8_t>(ch[0]) & 0xC0) == 0x80;
    if (!SegmenterUtils::IsBreakChar(std::string(ch))) {
      expected.append(ch.data(), ch.size());
    }
  }

  std::string words;
  size_t found = 0;
  int64_t previous_end = -1;
  for (Token* token : tokens) {
    CHECK_GT(token->start(), previous_end);
    CHECK_LE(token->start(), token->end());
    CHECK_LT(token->end(), static_cast<int64_t>(size));
    CHECK_EQ(token->word(),
             text.substr(token->start(), token->end() - token->start() + 1));
    previous_end = token->end();
    found = expected.find(token->word(), found);
    CHECK_NE(found, std::string::npos) << token->word();
    found += token->word().size();
    words += token->word();
    delete token;
  }
  if (!stray_continuation) CHECK_EQ(words, expected);
  return 0;
}
