// What the Viterbi search asks of whoever scores its transitions.
#ifndef I18N_INPUT_ENGINE_LIB_VITERBI_VITERBI_DECODER_DELEGATE_H_
#define I18N_INPUT_ENGINE_LIB_VITERBI_VITERBI_DECODER_DELEGATE_H_

#include <cstdint>

#include "i18n/input/engine/lib/viterbi/node.h"

namespace i18n_input {
namespace engine {
namespace lib {
namespace viterbi {

template <typename State>
class ViterbiDecoderDelegate {
 public:
  virtual ~ViterbiDecoderDelegate() = default;

  // The transition score (log domain, higher is better) of the n-gram
  // node's state after its history. In history mode `history` receives the
  // new node's history; otherwise it is null. `context` holds the value
  // PrepareContext gave and may be replaced.
  virtual float GetHmmScore(const NGram<State>& ngram, uint64_t* history,
                            uint64_t* context) = 0;
  // The node limit of the vertex's table.
  virtual int GetBeamWidth(int vertex) = 0;
  // False: the transition is impossible and nothing is added.
  virtual bool PrecheckNGram(const NGram<State>& ngram) = 0;
  // The history of the start node in history mode.
  virtual uint64_t SentenceStartHistory() = 0;
  virtual bool IsHistorySupported() = 0;
  virtual int GetNgramOrder() = 0;
  // True: the state's nodes go to the final-state table of its end vertex.
  virtual bool IsFinalState(const State* state) = 0;
  // Drops what was cached for the vertex and later ones.
  virtual void ResetFrom(int vertex) {}
  // The context value stored in the state's nodes.
  virtual void PrepareContext(const State* state, uint64_t* context) {}
  // The context of the start node.
  virtual uint64_t GetDefaultContext() const { return 0; }
};

}  // namespace viterbi
}  // namespace lib
}  // namespace engine
}  // namespace i18n_input

#endif  // I18N_INPUT_ENGINE_LIB_VITERBI_VITERBI_DECODER_DELEGATE_H_
