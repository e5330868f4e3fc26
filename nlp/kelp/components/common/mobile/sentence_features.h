// Feature functions over a sentence and a token position, and the sentence
// locator "offset".
#ifndef NLP_KELP_COMPONENTS_COMMON_MOBILE_SENTENCE_FEATURES_H_
#define NLP_KELP_COMPONENTS_COMMON_MOBILE_SENTENCE_FEATURES_H_

#include "nlp/kelp/components/common/mobile/feature_extractor.h"

namespace nlp_kelp {
namespace mobile {

class Sentence;

using SentenceFeature = FeatureFunction<Sentence, int>;
using SentenceExtractor = FeatureExtractor<Sentence, int>;

// "sentence+index feature function".
template <>
const char* const RegisterableClass<SentenceFeature>::kRegistryName;

// "offset": evaluates its nested functions at the focus plus the
// descriptor's argument, without bounds check (nested functions handle
// positions outside the sentence).
class Offset final : public FeatureLocator<Offset, Sentence, int> {
 public:
  static void RegisterClass();

  const std::vector<SentenceFeature*>* GetShiftedFunctions(
      unsigned* shift) const override {
    *shift = static_cast<unsigned>(descriptor()->argument());
    return &nested();
  }

  int GetFocus(const WorkspaceSet& workspaces, const Sentence& sentence,
               int focus) const {
    // Wraps instead of overflowing: an argument from model data may be
    // huge, and a wrapped position still lies outside the sentence.
    return static_cast<int>(static_cast<unsigned>(focus) +
                            static_cast<unsigned>(descriptor()->argument()));
  }
};

}  // namespace mobile
}  // namespace nlp_kelp

#endif  // NLP_KELP_COMPONENTS_COMMON_MOBILE_SENTENCE_FEATURES_H_
