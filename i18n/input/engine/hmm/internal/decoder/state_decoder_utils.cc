#include "i18n/input/engine/hmm/internal/decoder/state_decoder_utils.h"

#include <cstdint>

#include "i18n/input/engine/hmm/lib/lattice/lattice_best_path_from_start_recorder.h"
#include "i18n/input/engine/hmm/lib/lattice/lattice_best_path_to_end_recorder.h"

namespace i18n_input {
namespace engine {
namespace hmm {

DecodingState* FirstConfidentTokenPathState(DecodingStateLattice* lattice,
                                            int vertex) {
  if (vertex < 0 || vertex > lib::lattice::kMaxVertexIndex) return nullptr;
  const DecodingStateLattice::InEdges* states =
      lattice->in_edges(static_cast<int16_t>(vertex));
  if (states == nullptr) return nullptr;
  for (uint32_t i = 0; i < states->size(); ++i) {
    if (IsConfidentTokenPath(states->elements()[i])) {
      return lattice->mutable_in_edge_at(static_cast<int16_t>(vertex), i);
    }
  }
  return nullptr;
}

void RecordStateSpan(int start, int end, float score,
                     LatticeBestPathFromStartRecorder* from_start,
                     LatticeBestPathToEndRecorder* to_end) {
  const ScoredEdge edge = {static_cast<int16_t>(start),
                           static_cast<int16_t>(end), score};
  if (from_start != nullptr) from_start->AddEdge(edge);
  if (to_end != nullptr) to_end->AddEdge(edge);
}

void AddStateAndRecord(const DecodingState& state, float score,
                       DecodingStateLattice* lattice,
                       LatticeBestPathFromStartRecorder* from_start,
                       LatticeBestPathToEndRecorder* to_end) {
  lattice->AddEdge(state);
  RecordStateSpan(state.start_vertex, state.end_vertex, score, from_start,
                  to_end);
}

}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input
