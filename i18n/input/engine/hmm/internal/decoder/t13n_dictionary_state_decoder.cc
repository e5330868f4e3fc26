#include "i18n/input/engine/hmm/internal/decoder/t13n_dictionary_state_decoder.h"

#include <algorithm>
#include <string>

namespace i18n_input {
namespace engine {
namespace hmm {

namespace {

constexpr char kSchwaDeletionMark = '%';

}  // namespace

bool T13nDictionaryStateDecoder::GetWord(const DecodingState& state,
                                         std::string* word) {
  const bool found = DictionaryStateDecoder::GetWord(state, word);
  if (found) {
    word->erase(std::remove(word->begin(), word->end(), kSchwaDeletionMark),
                word->end());
  }
  return found;
}

}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input
