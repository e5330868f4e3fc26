// What the token candidate list asks of its strategy: a bonus for a token
// edge, added to the edge's own ranking.
#ifndef I18N_INPUT_ENGINE_HMM_INTERNAL_DECODER_TOKEN_CANDIDATE_STRATEGY_SCORE_PROVIDER_H_
#define I18N_INPUT_ENGINE_HMM_INTERNAL_DECODER_TOKEN_CANDIDATE_STRATEGY_SCORE_PROVIDER_H_

#include "i18n/input/engine/hmm/internal/decoder/token_edge.h"

namespace i18n_input {
namespace engine {
namespace hmm {

class TokenCandidateStrategyScoreProvider {
 public:
  virtual ~TokenCandidateStrategyScoreProvider() = default;
  virtual float GetStrategyScore(const TokenEdge& edge) const = 0;
};

}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input

#endif  // I18N_INPUT_ENGINE_HMM_INTERNAL_DECODER_TOKEN_CANDIDATE_STRATEGY_SCORE_PROVIDER_H_
