#include "i18n/input/engine/hmm/internal/decoder/scored_state_path_vector.h"

#include "i18n/input/engine/hmm/internal/decoder/state_info_provider_interface.h"

namespace i18n_input {
namespace engine {
namespace hmm {

void ScoredStatePathVector::AddStatePath(const Path& path, float score) {
  if (paths_.empty() || score > score_) score_ = score;
  paths_.push_back(path);
}

int ScoredStatePathVector::GetStartVertexIndex() const {
  if (paths_.empty() || paths_.front().empty() ||
      paths_.front().front() == nullptr) {
    return 0;
  }
  return paths_.front().front()->start_vertex;
}

int ScoredStatePathVector::GetEndVertexIndex() const {
  if (paths_.empty() || paths_.front().empty() ||
      paths_.front().back() == nullptr) {
    return 0;
  }
  return paths_.front().back()->end_vertex;
}

bool ScoredStatePathVector::IsFromSingleSource(
    bool allow_multi_state_paths) const {
  int source = -1;
  for (const Path& path : paths_) {
    if (path.size() != 1) {
      if (allow_multi_state_paths) continue;
      return false;
    }
    const DecodingState* state = path.front();
    if (state == nullptr || (state->flags & kStateSingleDataSource) == 0) {
      return false;
    }
    const int state_source = state->provider != nullptr
                                 ? state->provider->GetPrimaryDataSource(*state)
                                 : -1;
    if (source == -1) {
      source = state_source;
    } else if (state_source != source) {
      return false;
    }
  }
  return true;
}

}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input
