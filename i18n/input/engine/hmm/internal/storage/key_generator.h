// The keys a learned word is stored under in the user dictionary: token
// sequences (readings, syllables, initials) that lead to the word, each
// with a weight and a type telling how closely it matches what was typed.
// Candidates per position come from the reconversion expanders (character
// to readings) and the reverse-initial expanders (reading to initials); the
// combination generator picks the best complete keys.
//
// Token vectors are in reversed order: element 0 is the last token of the
// text. Not thread-safe: the owner calls it under its lock.
#ifndef I18N_INPUT_ENGINE_HMM_INTERNAL_STORAGE_KEY_GENERATOR_H_
#define I18N_INPUT_ENGINE_HMM_INTERNAL_STORAGE_KEY_GENERATOR_H_

#include <vector>

#include "i18n/input/engine/hmm/internal/storage/token_value.h"

namespace i18n_input {
namespace engine {
namespace hmm {

class KeyGenerator {
 public:
  // One candidate at one position.
  struct ExpandedValue {
    TokenValue token;
    float score = 0;  // natural log; 0 for a token taken as it is
    // A typed token taken as it is or a reconversion result; false for an
    // initial.
    bool full_token = false;
  };
  // One list of candidates per position.
  using CandidateTable = std::vector<std::vector<ExpandedValue>>;

  struct ScoredKey {
    ScoredKey() = default;
    ScoredKey(const std::vector<TokenValue>& tokens,
              const std::vector<bool>& full_token_marks, float score,
              bool all_full_tokens, int key_type)
        : tokens(tokens),
          full_token_marks(full_token_marks),
          score(score),
          all_full_tokens(all_full_tokens),
          key_type(key_type) {}

    std::vector<TokenValue> tokens;
    std::vector<bool> full_token_marks;
    float score = 0;  // a probability-like weight
    bool all_full_tokens = true;
    // 0, 1 or 2; lower is a closer match of what was typed.
    int key_type = 0;
  };
};

}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input

#endif  // I18N_INPUT_ENGINE_HMM_INTERNAL_STORAGE_KEY_GENERATOR_H_
