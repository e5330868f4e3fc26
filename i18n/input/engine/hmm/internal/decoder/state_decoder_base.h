// A sub state decoder as the state decoder drives it, vertex by vertex.
#ifndef I18N_INPUT_ENGINE_HMM_INTERNAL_DECODER_STATE_DECODER_BASE_H_
#define I18N_INPUT_ENGINE_HMM_INTERNAL_DECODER_STATE_DECODER_BASE_H_

#include "i18n/input/engine/hmm/internal/decoder/state_info_provider_interface.h"

namespace i18n_input {
namespace engine {
namespace hmm {

class GenerationModelInterface;
class TokenDictionaryInterface;

class StateDecoderBase : public StateInfoProviderInterface {
 public:
  // Adds to the state lattice every state that ends at the vertex.
  virtual void DecodeVertexPreViterbi(int vertex) = 0;
  // The pass after the Viterbi search: writes through `changed_vertex` (when
  // not null) the smallest vertex whose states it changed, or 32767 when it
  // changed none.
  virtual void DecodeFromPostViterbi(int vertex, int* changed_vertex) = 0;
  // Forgets everything derived from the vertex and later ones.
  virtual void ResetFrom(int vertex) = 0;
  virtual void SetGenerationModel(GenerationModelInterface* model) {}
  virtual void SetTokenDictionary(TokenDictionaryInterface* dictionary) = 0;
};

}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input

#endif  // I18N_INPUT_ENGINE_HMM_INTERNAL_DECODER_STATE_DECODER_BASE_H_
