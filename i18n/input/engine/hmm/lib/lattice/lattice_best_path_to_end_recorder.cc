#include "i18n/input/engine/hmm/lib/lattice/lattice_best_path_to_end_recorder.h"

#include <algorithm>

#include "absl/log/log.h"
#include "i18n/input/engine/hmm/lib/lattice/scored_edge_check.h"

namespace i18n_input {
namespace engine {
namespace hmm {

LatticeBestPathToEndRecorder::LatticeBestPathToEndRecorder()
    : LatticeBestPathToEndRecorder(0) {}

LatticeBestPathToEndRecorder::LatticeBestPathToEndRecorder(int max_in_edge_num)
    : lattice_(std::max(max_in_edge_num, 0)),
      max_in_edge_num_(std::max(max_in_edge_num, 0)) {}

void LatticeBestPathToEndRecorder::ResetMaxInEdgeNum(int max_in_edge_num) {
  max_in_edge_num_ = std::max(max_in_edge_num, 0);
  lattice_ = ScoredLattice(max_in_edge_num_);
  best_scores_to_end_.clear();
  in_edge_index_.clear();
  most_recent_in_edge_ = nullptr;
}

int LatticeBestPathToEndRecorder::LastVertex() const {
  return std::max(lattice_.vertex_count() - 1, 0);
}

void LatticeBestPathToEndRecorder::RebuildInEdgeIndex() {
  const int last = LastVertex();
  in_edge_index_.assign(last + 1, kInvalidInEdgeIndex);
  const ScoredLattice::InEdges* in_edges =
      last >= 1 ? lattice_.in_edges(static_cast<int16_t>(last)) : nullptr;
  if (in_edges == nullptr) return;
  for (uint64_t i = 0; i < in_edges->size(); ++i) {
    in_edge_index_[in_edges->elements()[i].start_vertex] =
        static_cast<int32_t>(i);
  }
}

void LatticeBestPathToEndRecorder::AddEdge(const ScoredEdge& edge) {
  if (!IsRecordableEdge(edge)) return;
  const int start = edge.start_vertex;
  const int end = edge.end_vertex;
  const int last = LastVertex();
  if (end == last) {
    if (most_recent_in_edge_ != nullptr &&
        most_recent_in_edge_->start_vertex == start) {
      if (edge.score > most_recent_in_edge_->score) {
        most_recent_in_edge_->score = edge.score;
        best_scores_to_end_.clear();
      }
      return;
    }
    if (static_cast<size_t>(start) < in_edge_index_.size() &&
        in_edge_index_[start] != kInvalidInEdgeIndex) {
      ScoredEdge* stored =
          lattice_.mutable_in_edge_at(edge.end_vertex, in_edge_index_[start]);
      if (stored != nullptr && edge.score > stored->score) {
        stored->score = edge.score;
        most_recent_in_edge_ = stored;
        best_scores_to_end_.clear();
        return;
      }
    }
  } else if (end < last) {
    LOG(ERROR) << "Can't add edge end_vertex_index equals to " << end
               << " smaller than " << last;
    return;
  }
  lattice_.AddEdge(edge);
  best_scores_to_end_.clear();
  // A full in-edge list reorders its heap on every push: the positions of
  // all kept in-edges are read again, and the new edge's own place is found
  // among them (none when it was not kept).
  RebuildInEdgeIndex();
  most_recent_in_edge_ = nullptr;
  const ScoredLattice::InEdges* in_edges = lattice_.in_edges(edge.end_vertex);
  for (uint64_t i = in_edges->size(); i-- > 0;) {
    const ScoredEdge& kept = in_edges->elements()[i];
    if (kept.start_vertex == edge.start_vertex && kept.score == edge.score) {
      in_edge_index_[start] = static_cast<int32_t>(i);
      most_recent_in_edge_ = lattice_.mutable_in_edge_at(
          edge.end_vertex, static_cast<uint32_t>(i));
      break;
    }
  }
}

void LatticeBestPathToEndRecorder::UpdateVertexToEndMaxScores() {
  const int last = LastVertex();
  best_scores_to_end_.assign(last + 1, kMinScore);
  best_scores_to_end_[last] = 0;
  for (int vertex = last; vertex >= 1; --vertex) {
    const ScoredLattice::InEdges* in_edges =
        lattice_.in_edges(static_cast<int16_t>(vertex));
    if (in_edges == nullptr) continue;
    for (uint64_t i = 0; i < in_edges->size(); ++i) {
      const ScoredEdge& in_edge = in_edges->elements()[i];
      float& best = best_scores_to_end_[in_edge.start_vertex];
      best = std::max(best, best_scores_to_end_[vertex] + in_edge.score);
    }
  }
}

float LatticeBestPathToEndRecorder::GetBestScoreToEnd(int vertex) {
  if (vertex < 0 || vertex > LastVertex()) return kMinScore;
  if (best_scores_to_end_.empty()) UpdateVertexToEndMaxScores();
  return best_scores_to_end_[vertex];
}

void LatticeBestPathToEndRecorder::ResetFrom(int vertex) {
  if (vertex < 0 || vertex > LastVertex()) return;
  lattice_.ResetFrom(static_cast<int16_t>(vertex));
  best_scores_to_end_.clear();
  RebuildInEdgeIndex();
  most_recent_in_edge_ = nullptr;
}

}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input
