// The best score of a path from each vertex to the last vertex of a lattice
// that grows in order of end vertex, computed lazily once per change. Only
// the last vertex takes new in-edges, one per start vertex: a repeated
// start raises the stored edge's score instead.
#ifndef I18N_INPUT_ENGINE_HMM_LIB_LATTICE_LATTICE_BEST_PATH_TO_END_RECORDER_H_
#define I18N_INPUT_ENGINE_HMM_LIB_LATTICE_LATTICE_BEST_PATH_TO_END_RECORDER_H_

#include <cstdint>
#include <vector>

#include "i18n/input/engine/lib/internal/lattice.h"

namespace i18n_input {
namespace engine {
namespace hmm {

// No in-edge of the last vertex for a start vertex.
inline constexpr int32_t kInvalidInEdgeIndex = -1;

class LatticeBestPathToEndRecorder {
 public:
  static constexpr float kMinScore = -10000.0f;

  LatticeBestPathToEndRecorder();
  explicit LatticeBestPathToEndRecorder(int max_in_edge_num);

  // Empties the lattice and sets the number of in-edges kept per vertex.
  void ResetMaxInEdgeNum(int max_in_edge_num);
  // Refuses, with an error log, an edge that ends before the last vertex or
  // whose start is negative or not below its end.
  void AddEdge(const ScoredEdge& edge);
  // Cuts the lattice back to the vertices before `vertex`.
  void ResetFrom(int vertex);
  // kMinScore outside [0, last vertex].
  float GetBestScoreToEnd(int vertex);
  void UpdateVertexToEndMaxScores();

 private:
  using ScoredLattice =
      lib::lattice::Lattice<ScoredEdge, ScoredEdgeComparator, false>;

  int LastVertex() const;
  // Maps every start vertex to its kept in-edge of the last vertex.
  void RebuildInEdgeIndex();

  std::vector<float> best_scores_to_end_;  // empty: to be recomputed
  // The in-edge of the last vertex added or raised most recently.
  ScoredEdge* most_recent_in_edge_ = nullptr;
  std::vector<int32_t> in_edge_index_;
  ScoredLattice lattice_;
  int max_in_edge_num_ = 0;
};

}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input

#endif  // I18N_INPUT_ENGINE_HMM_LIB_LATTICE_LATTICE_BEST_PATH_TO_END_RECORDER_H_
