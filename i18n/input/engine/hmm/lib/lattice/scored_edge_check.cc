#include "i18n/input/engine/hmm/lib/lattice/scored_edge_check.h"

#include "absl/log/log.h"

namespace i18n_input {
namespace engine {
namespace hmm {

bool IsRecordableEdge(const ScoredEdge& edge) {
  if (edge.start_vertex >= 0 && edge.start_vertex < edge.end_vertex) {
    return true;
  }
  LOG(ERROR) << "Can't add edge from start_vertex_index " << edge.start_vertex
             << " to end_vertex_index " << edge.end_vertex;
  return false;
}

}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input
