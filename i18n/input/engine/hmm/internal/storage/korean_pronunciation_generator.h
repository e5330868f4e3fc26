// Rewrites Korean text (precomposed Hangul syllables) as romanised sound
// tokens, one per initial consonant, vowel and final consonant, each ending
// with "_". A final consonant carried onto a following syllable that starts
// with the silent initial takes its carried sound; other characters pass
// through as one token each. Text with a double final has no pronunciation
// here.
#ifndef I18N_INPUT_ENGINE_HMM_INTERNAL_STORAGE_KOREAN_PRONUNCIATION_GENERATOR_H_
#define I18N_INPUT_ENGINE_HMM_INTERNAL_STORAGE_KOREAN_PRONUNCIATION_GENERATOR_H_

#include <string>
#include <vector>

#include "i18n/input/engine/hmm/public/input_normalizer_interface.h"

namespace i18n_input {
namespace engine {
namespace hmm {

class KoreanPronunciationGenerator : public InputNormalizerInterface {
 public:
  static constexpr char kClassName[] = "KoreanPronunciationGenerator";

  ~KoreanPronunciationGenerator() override = default;

  // The tokens joined by single blanks; empty when there is no
  // pronunciation.
  std::string NormalizeInput(const std::string& input) const override;

  // False at the first syllable with a double final, the tokens before it
  // kept in `tokens`.
  static bool GetKoreanPronunciation(const std::string& input,
                                     std::vector<std::string>* tokens);
  // Whether the syllable starts with the silent initial.
  static bool IsStartedWithNoSoundJamo(int code_point);
};

}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input

#endif  // I18N_INPUT_ENGINE_HMM_INTERNAL_STORAGE_KOREAN_PRONUNCIATION_GENERATOR_H_
