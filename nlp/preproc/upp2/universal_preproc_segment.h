// "kelp_segment" (and "segment", "char_segment"): cuts a token of Chinese,
// Japanese, Korean or Thai text into words with the word segmenter, or, with
// use_char_segmenter=true, a token of those and of Lao, Tibetan, Myanmar and
// Khmer text into single characters, keeping runs of ASCII digits together.
// The pieces are fixed; a cut that does not cover the token's bytes exactly
// is dropped.
#ifndef NLP_PREPROC_UPP2_UNIVERSAL_PREPROC_SEGMENT_H_
#define NLP_PREPROC_UPP2_UNIVERSAL_PREPROC_SEGMENT_H_

#include <list>
#include <string>
#include <vector>

#include "nlp/preproc/upp2/universal_preproc_component.h"

namespace nlp {
namespace universal_preprocessor {

class UniversalPreprocSegment : public UniversalPreprocComponent {
 public:
  UniversalPreprocSegment();
  ~UniversalPreprocSegment() override;

  // Key use_char_segmenter (boolean); other keys only draw a warning.
  void Initialize(const std::string& options) override;
  void TokenizeText(i18n::languages::Language language,
                    absl::string_view text,
                    std::vector<Token>* new_tokens) const override;

  // Appends the words of `text` as tokens; nothing when no word segmenter
  // is registered.
  void ProcessWithKELPSegmenter(absl::string_view text,
                                std::vector<Token>* new_tokens) const;

 private:
  bool use_char_segmenter_ = false;
};

}  // namespace universal_preprocessor
}  // namespace nlp

#endif  // NLP_PREPROC_UPP2_UNIVERSAL_PREPROC_SEGMENT_H_
