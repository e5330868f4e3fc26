// Decides which token edges a dictionary path walk may go through: it keeps
// paths within hard separators, token selections and the limit of expanded
// tokens, cuts paths that score too far below a better one already seen at
// the same vertex, and feeds the accepted tokens, last first, into an
// exact-match token iterator of the generation model.
#ifndef I18N_INPUT_ENGINE_HMM_INTERNAL_DECODER_STATE_ARBITER_H_
#define I18N_INPUT_ENGINE_HMM_INTERNAL_DECODER_STATE_ARBITER_H_

#include <cstdint>
#include <vector>

#include "i18n/input/engine/hmm/internal/decoder/lattice_path_matcher.h"
#include "i18n/input/engine/hmm/internal/decoder/token_edge.h"
#include "i18n/input/engine/hmm/internal/storage/generation_model.h"

namespace i18n_input {
namespace engine {
namespace hmm {

class SeparatorManager;
class TokenSelectionManager;

class StateArbiter
    : public LatticeTraverseArbiter<TokenEdge,
                                    GenerationModelInterface::TokenIterator*> {
 public:
  using TokenIterator = GenerationModelInterface::TokenIterator;

  // The score of a vertex no path has been recorded for.
  static constexpr float kMinScore = -10000000.0f;

  // `score_margin` 0 switches score pruning off. The model, the separators
  // and the selections are not owned and must outlive the arbiter; without
  // a model every edge is refused.
  StateArbiter(const GenerationModelInterface* model,
               const SeparatorManager& separators,
               const TokenSelectionManager& selections,
               int32_t max_expanded_tokens, float score_margin);
  StateArbiter(const StateArbiter&) = delete;
  StateArbiter& operator=(const StateArbiter&) = delete;
  ~StateArbiter() override;

  // The token iterator when the pushed tokens form a key of some
  // dictionary.
  bool Match(TokenIterator** match) override;
  bool Push(const TokenEdge& edge) override;
  void Pop() override;
  void Reset() override;

  int32_t expanded_count() const { return expanded_count_; }
  int32_t last_hard_separator() const { return last_hard_separator_; }
  const std::vector<float>& path_scores() const { return path_scores_; }
  const std::vector<int16_t>& path_vertices() const { return path_vertices_; }
  const std::vector<float>& best_scores() const { return best_scores_; }

 private:
  int32_t depth() const { return static_cast<int32_t>(expanded_marks_.size()); }

  GenerationModelInterface::TokenIteratorPtr iterator_;
  const SeparatorManager& separators_;
  const TokenSelectionManager& selections_;
  const int32_t max_expanded_tokens_;
  int32_t expanded_count_ = 0;
  // Within one walk no edge may start before it.
  int32_t last_hard_separator_ = 0;
  const float score_margin_;
  // Per pushed edge: whether it counts toward expanded_count_.
  std::vector<bool> expanded_marks_;
  // Per pushed edge, kept only with a score margin: the path's accumulated
  // token score and the edge's start vertex.
  std::vector<float> path_scores_;
  std::vector<int16_t> path_vertices_;
  int32_t matched_depth_ = 0;
  // By vertex: the best accumulated score of a matched path through it.
  std::vector<float> best_scores_;
  // False after a token that may not be joined to further tokens.
  bool can_extend_ = true;
};

}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input

#endif  // I18N_INPUT_ENGINE_HMM_INTERNAL_DECODER_STATE_ARBITER_H_
