// The composition: the segmented reading of the whole input that the engine
// shows, convertible segments made from decoding states followed, when the
// states stop short of the input's end, by one unconvertible segment over
// the rest. It is rebuilt from the Viterbi best path, from a path through
// the state lattice that keeps the user's selection, from a chosen
// candidate or from one state.
#ifndef I18N_INPUT_ENGINE_HMM_INTERNAL_DECODER_COMPOSITION_MANAGER_H_
#define I18N_INPUT_ENGINE_HMM_INTERNAL_DECODER_COMPOSITION_MANAGER_H_

#include <map>
#include <vector>

#include "i18n/input/engine/hmm/internal/decoder/candidate.h"
#include "i18n/input/engine/hmm/internal/decoder/decoding_state.h"
#include "i18n/input/engine/hmm/internal/decoder/input_edge.h"
#include "i18n/input/engine/hmm/internal/decoder/segment.h"
#include "i18n/input/engine/hmm/internal/decoder/state_selection_manager.h"
#include "i18n/input/engine/hmm/internal/decoder/token.h"
#include "i18n/input/engine/hmm/internal/decoder/token_candidate_strategy_score_provider.h"
#include "i18n/input/engine/lib/internal/lattice.h"
#include "i18n/input/engine/lib/viterbi/viterbi_decoder.h"

namespace i18n_input {
namespace engine {
namespace hmm {

class CompositionManager;

class CompositionManagerDelegate {
 public:
  virtual ~CompositionManagerDelegate() = default;
  virtual void OnCompositionUpdated(const CompositionManager& manager) = 0;
};

class CompositionManager {
 public:
  using Range = lib::lattice::Range;
  using Path = lib::lattice::Path<DecodingState>;
  using StateViterbiDecoder = lib::viterbi::ViterbiDecoder<DecodingState>;

  // None is owned. The Viterbi decoder and the delegate may be null.
  CompositionManager(const InputLattice* input_lattice,
                     const DecodingStateLattice* state_lattice,
                     const StateViterbiDecoder* viterbi_decoder,
                     const StateSelectionManager* state_selection_manager,
                     const SegmentBuilder* segment_builder,
                     CompositionManagerDelegate* delegate);

  // Empties the composition and tells the delegate.
  void Reset();
  // From the Viterbi best path to the state lattice's last vertex, else
  // from a path through the state lattice; tells the delegate.
  bool UpdateComposition();
  // Around the candidate, keeping the selection it is compatible with;
  // nothing changes (and the delegate hears nothing) when the composition
  // holds the candidate already.
  bool UpdateCompositionWithCandidate(const Candidate* candidate);
  // Exactly one segment of the state; the delegate is not told.
  bool UpdateCompositionWithState(const DecodingState& state);

  // (0, end of the last segment); (0, 0) when empty.
  Range GetRange() const;
  // The segments from the candidate's start hold its states.
  bool IsCompositionCompatible(const Candidate* candidate) const;
  // The candidate continues the selection or lies inside it.
  bool IsSelectionCompatible(const Candidate* candidate) const;

  const std::vector<Segment>& composition() const { return composition_; }

 private:
  // The state lattice's last vertex, when vertex 0 reaches it.
  bool GetReachableLastVertex(int* last) const;
  bool FindPathFromStateLattice(Path* path) const;
  bool FindPathFromStateLatticeWithCandidate(const Candidate& candidate,
                                             Path* path) const;
  // Appends the first path found (depth first) from `from` to `to`; false,
  // nothing appended, when there is none.
  bool FindStateLatticePath(int from, int to, Path* path) const;
  void AppendSelectedStates(const Range& range, Path* path) const;
  void AppendSegments(const Path& path);
  void AppendUnconvertibleSegment();
  void NotifyDelegate();

  std::vector<Segment> composition_;
  const InputLattice* input_lattice_;
  const DecodingStateLattice* state_lattice_;
  const StateViterbiDecoder* viterbi_decoder_;
  const StateSelectionManager* state_selection_manager_;
  const SegmentBuilder* segment_builder_;
  CompositionManagerDelegate* delegate_;
};

// Remembers the composition's tokens by end vertex and gives 1000 to the
// token edge that repeats one, so that the composed token comes first.
class CompositionFirstTokenScoreProvider
    : public TokenCandidateStrategyScoreProvider,
      public CompositionManagerDelegate {
 public:
  static constexpr float kCompositionTokenScore = 1000.0f;

  void OnCompositionUpdated(const CompositionManager& manager) override;
  float GetStrategyScore(const TokenEdge& edge) const override;

 private:
  // Points into the composition's segments; rebuilt on every update.
  std::map<int32_t, const Token*> tokens_by_end_;
};

}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input

#endif  // I18N_INPUT_ENGINE_HMM_INTERNAL_DECODER_COMPOSITION_MANAGER_H_
