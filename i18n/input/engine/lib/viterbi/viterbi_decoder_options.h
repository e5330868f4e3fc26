#ifndef I18N_INPUT_ENGINE_LIB_VITERBI_VITERBI_DECODER_OPTIONS_H_
#define I18N_INPUT_ENGINE_LIB_VITERBI_VITERBI_DECODER_OPTIONS_H_

#include <cstdint>

namespace i18n_input {
namespace engine {
namespace lib {
namespace viterbi {

struct ViterbiDecoderOptions {
  // Paths kept per n-gram history and returned per vertex; 0 means no
  // decoder.
  int32_t n_best_size = 0;
  // Added to every transition score.
  float transition_offset = 0;
  // Above 0, nodes scoring more than this below their vertex's best are
  // pruned.
  float pruning_beam = 0;
  // Pruning keeps at least n_best_size nodes per vertex.
  bool prune_floor = false;
};

}  // namespace viterbi
}  // namespace lib
}  // namespace engine
}  // namespace i18n_input

#endif  // I18N_INPUT_ENGINE_LIB_VITERBI_VITERBI_DECODER_OPTIONS_H_
