// The state paths that together make one candidate, with one score: the
// best of the scores they were added with.
#ifndef I18N_INPUT_ENGINE_HMM_INTERNAL_DECODER_SCORED_STATE_PATH_VECTOR_H_
#define I18N_INPUT_ENGINE_HMM_INTERNAL_DECODER_SCORED_STATE_PATH_VECTOR_H_

#include <vector>

#include "i18n/input/engine/hmm/internal/decoder/decoding_state.h"
#include "i18n/input/engine/lib/internal/lattice.h"

namespace i18n_input {
namespace engine {
namespace hmm {

class ScoredStatePathVector {
 public:
  using Path = lib::lattice::Path<DecodingState>;

  ScoredStatePathVector() = default;
  explicit ScoredStatePathVector(float score) : score_(score) {}

  // Copies the path. The first path sets the score; later ones raise it
  // (a NaN on either side keeps the old score).
  void AddStatePath(const Path& path, float score);

  // The first path's first state's start and last state's end; 0 without.
  int GetStartVertexIndex() const;
  int GetEndVertexIndex() const;

  // Every one-state path's state comes from a single data source, the same
  // one for all of them (a source of -1 gives way to the next). Longer
  // paths make it false unless `allow_multi_state_paths` skips them.
  bool IsFromSingleSource(bool allow_multi_state_paths) const;

  const std::vector<Path>& paths() const { return paths_; }
  float score() const { return score_; }

 private:
  std::vector<Path> paths_;
  float score_ = 0;
};

}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input

#endif  // I18N_INPUT_ENGINE_HMM_INTERNAL_DECODER_SCORED_STATE_PATH_VECTOR_H_
