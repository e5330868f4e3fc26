// Dictionary states of transliteration models, whose stored words carry the
// schwa deletion mark "%" where a vowel is dropped; the mark never reaches
// the words the engine shows.
#ifndef I18N_INPUT_ENGINE_HMM_INTERNAL_DECODER_T13N_DICTIONARY_STATE_DECODER_H_
#define I18N_INPUT_ENGINE_HMM_INTERNAL_DECODER_T13N_DICTIONARY_STATE_DECODER_H_

#include <string>

#include "i18n/input/engine/hmm/internal/decoder/dictionary_state_decoder.h"

namespace i18n_input {
namespace engine {
namespace hmm {

class T13nDictionaryStateDecoder : public DictionaryStateDecoder {
 public:
  using DictionaryStateDecoder::DictionaryStateDecoder;

  // The dictionary word without any schwa deletion mark.
  bool GetWord(const DecodingState& state, std::string* word) override;
};

}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input

#endif  // I18N_INPUT_ENGINE_HMM_INTERNAL_DECODER_T13N_DICTIONARY_STATE_DECODER_H_
