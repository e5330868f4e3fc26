#include "i18n/input/engine/hmm/internal/decoder/state_arbiter.h"

#include "i18n/input/engine/hmm/internal/decoder/separator_manager.h"
#include "i18n/input/engine/hmm/internal/decoder/token_selection_manager.h"

namespace i18n_input {
namespace engine {
namespace hmm {

StateArbiter::StateArbiter(const GenerationModelInterface* model,
                           const SeparatorManager& separators,
                           const TokenSelectionManager& selections,
                           int32_t max_expanded_tokens, float score_margin)
    : separators_(separators),
      selections_(selections),
      max_expanded_tokens_(max_expanded_tokens),
      score_margin_(score_margin) {
  if (model != nullptr) {
    iterator_ = model->GetTokenIterator(DictionaryInterface::kExactMatch);
  }
}

StateArbiter::~StateArbiter() = default;

bool StateArbiter::Match(TokenIterator** match) {
  if (iterator_ == nullptr || iterator_->Done()) return false;
  *match = iterator_.get();
  matched_depth_ = static_cast<int32_t>(path_scores_.size());
  return true;
}

bool StateArbiter::Push(const TokenEdge& edge) {
  const int32_t start = edge.start_vertex;
  const int32_t end = edge.end_vertex;
  if (iterator_ == nullptr || start < 0 || start >= end) return false;

  if (start < last_hard_separator_) return false;
  // Kept even when a later test refuses the edge.
  if (start > last_hard_separator_ &&
      separators_.separator_at(start) >= WORD_SEPARATOR) {
    last_hard_separator_ = start;
  }

  const uint64_t token_id = edge.token.token_id;
  const bool counts_as_expanded =
      token_id != edge.oid.token_id && !edge.IsConfident();
  if (counts_as_expanded && expanded_count_ >= max_expanded_tokens_) {
    return false;
  }

  float path_score = 0;
  if (score_margin_ != 0) {
    if (best_scores_.size() < static_cast<size_t>(end) + 1) {
      best_scores_.resize(end + 1, kMinScore);
    }
    path_score =
        (path_scores_.empty() ? 0.0f : path_scores_.back()) + edge.score;
    if (path_score + score_margin_ < best_scores_[start]) return false;
  }

  if (!can_extend_) return false;
  if (token_utils::IsNotJoinable(token_id) && depth() > 0) return false;
  if (!selections_.IsTokenEdgeCompatible(edge)) return false;
  if (!iterator_->PushTokenString(token_utils::GetCategory(token_id),
                                  edge.token.encoded_string)) {
    return false;
  }

  expanded_marks_.push_back(counts_as_expanded);
  if (counts_as_expanded) ++expanded_count_;
  if (score_margin_ != 0) {
    path_scores_.push_back(path_score);
    path_vertices_.push_back(static_cast<int16_t>(start));
  }
  can_extend_ = !token_utils::IsNotJoinable(token_id);
  return true;
}

void StateArbiter::Pop() {
  if (expanded_marks_.empty()) return;
  iterator_->Pop();
  if (expanded_marks_.back()) --expanded_count_;
  expanded_marks_.pop_back();
  if (score_margin_ != 0 && !path_scores_.empty()) {
    // Backtracking through a matched depth records the best score seen at
    // the edge's start for the paths that follow.
    if (matched_depth_ >= static_cast<int32_t>(path_scores_.size())) {
      const float score = path_scores_.back();
      float& best = best_scores_[path_vertices_.back()];
      if (score > best) best = score;
      --matched_depth_;
    }
    path_scores_.pop_back();
    path_vertices_.pop_back();
  }
  can_extend_ = true;
}

void StateArbiter::Reset() {
  if (iterator_ != nullptr) iterator_->Reset();
  expanded_marks_.clear();
  expanded_count_ = 0;
  last_hard_separator_ = 0;
  path_scores_.clear();
  path_vertices_.clear();
  best_scores_.clear();
  matched_depth_ = 0;
  can_extend_ = true;
}

}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input
