#include "i18n/input/engine/hmm/lib/lattice/lattice_best_path_from_start_recorder.h"

#include <algorithm>

#include "absl/log/log.h"
#include "i18n/input/engine/hmm/lib/lattice/scored_edge_check.h"

namespace i18n_input {
namespace engine {
namespace hmm {

LatticeBestPathFromStartRecorder::LatticeBestPathFromStartRecorder()
    : best_scores_{0.0f} {}

void LatticeBestPathFromStartRecorder::AddEdge(const ScoredEdge& edge) {
  if (!IsRecordableEdge(edge)) return;
  const int start = edge.start_vertex;
  const int end = edge.end_vertex;
  const int last = static_cast<int>(best_scores_.size()) - 1;
  if (end < last) {
    LOG(ERROR) << "Can't add edge end_vertex_index " << end
               << " smaller than " << last;
    return;
  }
  if (end > last) {
    best_scores_.resize(end, best_scores_.back());
    best_scores_.push_back(kMinScore);
  }
  best_scores_[end] =
      std::max(best_scores_[end], best_scores_[start] + edge.score);
}

void LatticeBestPathFromStartRecorder::ResetFrom(int vertex) {
  if (vertex < 0 || vertex >= static_cast<int>(best_scores_.size())) return;
  best_scores_.resize(std::max(vertex, 1));
}

float LatticeBestPathFromStartRecorder::GetBestScoreFromStart(
    int vertex) const {
  if (vertex < 0 || vertex >= static_cast<int>(best_scores_.size())) {
    return kMinScore;
  }
  return best_scores_[vertex];
}

void LatticeBestPathFromStartRecorder::Expand(int vertex) {
  if (vertex >= static_cast<int>(best_scores_.size())) {
    best_scores_.resize(vertex + 1, best_scores_.back());
  }
}

}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input
