// The best score of a path from vertex 0 to each vertex of a lattice that
// grows in order of end vertex; the token decoders bound their searches by
// it.
#ifndef I18N_INPUT_ENGINE_HMM_LIB_LATTICE_LATTICE_BEST_PATH_FROM_START_RECORDER_H_
#define I18N_INPUT_ENGINE_HMM_LIB_LATTICE_LATTICE_BEST_PATH_FROM_START_RECORDER_H_

#include <vector>

#include "i18n/input/engine/lib/internal/lattice.h"

namespace i18n_input {
namespace engine {
namespace hmm {

class LatticeBestPathFromStartRecorder {
 public:
  static constexpr float kMinScore = -10000000.0f;

  // Holds vertex 0 with score 0.
  LatticeBestPathFromStartRecorder();

  // Refuses, with an error log, an edge that ends before the last recorded
  // vertex or whose start is negative or not below its end. Vertices up to
  // the edge's end are recorded on the way.
  void AddEdge(const ScoredEdge& edge);
  // Keeps the vertices before `vertex` (vertex 0 always).
  void ResetFrom(int vertex);
  // kMinScore for a vertex not recorded.
  float GetBestScoreFromStart(int vertex) const;
  // Records the vertices up to `vertex` with the last recorded score.
  void Expand(int vertex);

 private:
  std::vector<float> best_scores_;
};

}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input

#endif  // I18N_INPUT_ENGINE_HMM_LIB_LATTICE_LATTICE_BEST_PATH_FROM_START_RECORDER_H_
