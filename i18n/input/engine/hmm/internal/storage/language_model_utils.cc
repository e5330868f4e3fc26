#include "i18n/input/engine/hmm/internal/storage/language_model_utils.h"

#include <algorithm>

#include "absl/log/check.h"

namespace i18n_input {
namespace engine {
namespace hmm {
namespace language_model_utils {
namespace {

void CheckWordIdBits(int word_id_bits) {
  CHECK(IsValidWordIdBits(word_id_bits)) << "word_id_bits is " << word_id_bits;
}

}  // namespace

// Shifts by 64 bits or more, or slots of no bits, have no meaning.
bool IsValidWordIdBits(int word_id_bits) {
  return word_id_bits >= 1 && word_id_bits <= 63;
}

uint64_t EncodeToHistory(const absl::Span<const uint32_t>& words,
                         int word_id_bits) {
  if (words.empty()) return 0;
  CheckWordIdBits(word_id_bits);
  const uint64_t slot_limit = (uint64_t{1} << word_id_bits) - 1;
  size_t first = 0;
  for (size_t i = 0; i < words.size(); ++i) {
    if (words[i] >= slot_limit) first = i + 1;
  }
  uint64_t history = 0;
  for (size_t i = first; i < words.size(); ++i) {
    history = (history << word_id_bits) | (uint64_t{words[i]} + 1);
  }
  return history;
}

void DecodeFromHistory(uint64_t history, std::vector<uint32_t>* words,
                       int word_id_bits) {
  CheckWordIdBits(word_id_bits);
  const uint64_t limit = (uint64_t{1} << word_id_bits) - 1;
  for (uint64_t rest = history; rest != 0; rest >>= word_id_bits) {
    words->push_back(static_cast<uint32_t>((rest & limit) - 1));
  }
  std::reverse(words->begin(), words->end());
}

}  // namespace language_model_utils
}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input
