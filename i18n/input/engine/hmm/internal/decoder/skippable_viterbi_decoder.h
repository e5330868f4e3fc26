// A Viterbi decoder that keeps skippable words (language-model word id 4)
// out of the language model's history: each chain of skippable states is
// joined to the next non-skippable state and enters the search as one
// joint state, which GetBestPaths expands again.
#ifndef I18N_INPUT_ENGINE_HMM_INTERNAL_DECODER_SKIPPABLE_VITERBI_DECODER_H_
#define I18N_INPUT_ENGINE_HMM_INTERNAL_DECODER_SKIPPABLE_VITERBI_DECODER_H_

#include <map>
#include <memory>
#include <vector>

#include "i18n/input/engine/hmm/internal/decoder/decoding_state.h"
#include "i18n/input/engine/lib/viterbi/viterbi_decoder.h"

namespace i18n_input {
namespace engine {
namespace hmm {

// Skippable states, then one non-skippable state, as one state: the last
// state's fields but the first one's start vertex, the joint-state flag and,
// as word score, the sum of every component's word and path scores.
struct JointDecodingState : public DecodingState {
  // Needs at least one state.
  explicit JointDecodingState(const std::vector<const DecodingState*>& chain);

  std::vector<const DecodingState*> states;
};

class SkippableViterbiDecoder
    : public lib::viterbi::ViterbiDecoder<DecodingState> {
 public:
  using Base = lib::viterbi::ViterbiDecoder<DecodingState>;
  using Path = lib::viterbi::Path<DecodingState>;
  using Sequence = std::vector<const DecodingState*>;

  static constexpr int32_t kSkippableWordId = 4;

  SkippableViterbiDecoder() = default;
  ~SkippableViterbiDecoder() override;

  // Forgets every joint state, skippable state and end that lies at the
  // vertex or later.
  void ResetFrom(int vertex) override;
  // Relies on the engine's order: states in increasing vertex order after
  // ResetFrom.
  void AddState(int start, int end, const DecodingState* state) override;
  // The best paths with every joint state replaced by its components.
  void GetBestPaths(int vertex, std::vector<Path>* paths) const override;

 private:
  // Hands on `chain` (whose first state starts at `start`) when `start` is 0
  // or ends a non-skippable state, then every extension of it by the
  // skippable states ending at `start`, depth first.
  void InternalAddNonSkippableState(int start, int end, Sequence* chain);
  // A one-state chain as the state itself, a longer one as a joint state.
  void AddJointStateToViterbiDecoder(int start, int end, Sequence chain);
  // Makes a joint state and keeps it under `end`, the end vertex of the
  // chain (a valid vertex).
  const JointDecodingState* CreateJointState(const Sequence& chain, int end);

  using JointStates = std::vector<std::unique_ptr<JointDecodingState>>;
  using SkippableStates = std::map<int, const DecodingState*>;

  // Indexed by end vertex; the node tables point to the joint states.
  std::vector<std::unique_ptr<JointStates>> joint_states_;
  // Indexed by end vertex: start vertex -> the skippable state spanning it.
  std::vector<std::unique_ptr<SkippableStates>> skippable_states_;
  // Bit e: a non-skippable state ending at e was added.
  std::vector<bool> non_skippable_ends_;
};

}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input

#endif  // I18N_INPUT_ENGINE_HMM_INTERNAL_DECODER_SKIPPABLE_VITERBI_DECODER_H_
