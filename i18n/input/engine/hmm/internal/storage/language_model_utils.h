// Word sequences packed into 64-bit language-model histories: each word
// takes `word_id_bits` bits holding its id + 1, the newest word in the
// lowest bits, so that a slot of 0 holds no word and the empty history is 0.
// Words that do not fit in 64 bits shift the oldest ones out. A word whose
// id + 1 does not fit its slot has no history: the history backs off to the
// words after it.
//
//   EncodeToHistory({1, 2}, 10) == (2 << 10) | 3
#ifndef I18N_INPUT_ENGINE_HMM_INTERNAL_STORAGE_LANGUAGE_MODEL_UTILS_H_
#define I18N_INPUT_ENGINE_HMM_INTERNAL_STORAGE_LANGUAGE_MODEL_UTILS_H_

#include <cstdint>
#include <vector>

#include "absl/types/span.h"

namespace i18n_input {
namespace engine {
namespace hmm {
namespace language_model_utils {

// Whether slots of `word_id_bits` bits can hold words: 1 to 63.
bool IsValidWordIdBits(int word_id_bits);

// `word_id_bits` must be valid (else the process stops); words of
// 2^word_id_bits - 1 or more cut the history as above.
uint64_t EncodeToHistory(const absl::Span<const uint32_t>& words,
                         int word_id_bits);
// Appends the history's words, oldest first, to `words` (callers pass an
// empty vector: the whole vector is reversed); `word_id_bits` must be
// valid.
void DecodeFromHistory(uint64_t history, std::vector<uint32_t>* words,
                       int word_id_bits);

}  // namespace language_model_utils
}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input

#endif  // I18N_INPUT_ENGINE_HMM_INTERNAL_STORAGE_LANGUAGE_MODEL_UTILS_H_
