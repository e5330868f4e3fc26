// The decoding states the user has chosen, kept in a lattice of their own:
// every later decoding must stay compatible with them.
#ifndef I18N_INPUT_ENGINE_HMM_INTERNAL_DECODER_STATE_SELECTION_MANAGER_H_
#define I18N_INPUT_ENGINE_HMM_INTERNAL_DECODER_STATE_SELECTION_MANAGER_H_

#include <cstdint>
#include <string>
#include <vector>

#include "absl/strings/string_view.h"
#include "i18n/input/engine/hmm/internal/decoder/decoding_state.h"
#include "i18n/input/engine/lib/internal/lattice.h"

namespace i18n_input {
namespace engine {
namespace hmm {

using DecodingStateLattice =
    lib::lattice::Lattice<DecodingState, DecodingStateScoreComparator, true>;

// "[start, end]" for logs.
std::string RangeLoggingString(const lib::lattice::Range& range);

// A selected state; it spans what its state spans.
template <typename State>
struct SelectedLatticeEdge {
  explicit SelectedLatticeEdge(const State* selected = nullptr)
      : state(selected),
        start_vertex(selected != nullptr ? selected->start_vertex : 0),
        end_vertex(selected != nullptr ? selected->end_vertex : 0) {}

  const State* state;  // not owned
  int16_t start_vertex;
  int16_t end_vertex;
};

// The later-starting selection first.
template <typename State>
struct SelectedLatticeEdgeComparator {
  bool operator()(const SelectedLatticeEdge<State>& a,
                  const SelectedLatticeEdge<State>& b) const {
    return a.state->start_vertex > b.state->start_vertex;
  }
};

class StateSelectionManager {
 public:
  using Range = lib::lattice::Range;
  using Path = lib::lattice::Path<DecodingState>;
  using SelectionLattice =
      lib::lattice::Lattice<SelectedLatticeEdge<DecodingState>,
                            SelectedLatticeEdgeComparator<DecodingState>,
                            false>;

  explicit StateSelectionManager(const DecodingStateLattice* decoding_lattice);
  virtual ~StateSelectionManager() = default;

  // Clears every selection; vertices keep up to n selected states.
  void ResetMaxInEdgeNum(int n);

  bool IsRangeCompatible(const Range& range) const;
  // Alternative paths at once; false for no paths or a path without states.
  bool Select(const std::vector<Path>& paths, int* first_end);
  bool Select(const DecodingState& state, int* first_end);
  // Every usable state inside the range.
  bool SelectRange(const Range& range, int* first_end);
  // The states of the range on chains whose words spell `text`.
  bool SelectRangeText(const Range& range, absl::string_view text,
                       int* first_end);
  // Takes back the selection that ends at the last selected vertex.
  bool UnselectRange(const Range& range, int* next_vertex);
  // Virtual, as are IsStateSelected and GetSelectedStatePath: their
  // readers handle any selected range, also ones this manager never makes
  // (not starting at vertex 0).
  virtual Range GetSelectedRange() const;
  void ResetFrom(int16_t vertex);
  bool GetSelectedDecodingStates(
      int16_t vertex, std::vector<const DecodingState*>* states) const;
  // Whether this very state object is selected.
  virtual bool IsStateSelected(const DecodingState& state) const;
  virtual bool GetSelectedStatePath(const Range& range, Path* path) const;
  static Range GetStatePathVectorRange(const std::vector<Path>& paths);

  const SelectionLattice& selection_lattice() const { return selection_; }

 private:
  // Whether the selection leads from vertex 0 to `vertex`.
  bool SelectionReachesFromStart(int vertex) const;
  // A state start usable for a selection from `range_start`.
  bool IsUsableStart(int range_start, int state_start) const;
  void AddSelected(const DecodingState* state);
  // The first min(capacity, size) states of a decoding-lattice vertex.
  template <typename Visit>
  void ForEachDecodingState(int vertex, Visit visit) const;
  // The first min(capacity, size) selected edges of a vertex.
  const SelectedLatticeEdge<DecodingState>* SelectedEdges(int vertex,
                                                          size_t* count) const;

  const DecodingStateLattice* decoding_lattice_;  // not owned
  SelectionLattice selection_;
};

}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input

#endif  // I18N_INPUT_ENGINE_HMM_INTERNAL_DECODER_STATE_SELECTION_MANAGER_H_
