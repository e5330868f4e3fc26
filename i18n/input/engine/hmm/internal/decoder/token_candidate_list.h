// The token candidates of an input range: the tokens the user may pick
// in place of the composed ones. This form makes no candidates; it keeps
// the languages for which none are to be made.
#ifndef I18N_INPUT_ENGINE_HMM_INTERNAL_DECODER_TOKEN_CANDIDATE_LIST_H_
#define I18N_INPUT_ENGINE_HMM_INTERNAL_DECODER_TOKEN_CANDIDATE_LIST_H_

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "i18n/input/engine/hmm/internal/decoder/token_edge.h"
#include "i18n/input/engine/hmm/internal/storage/token_value.h"
#include "i18n/input/engine/lib/internal/lattice.h"

namespace i18n_input {
namespace engine {
namespace hmm {

class LatticeBestPathToEndRecorder;
class TokenCandidateStrategyScoreProvider;
class TokenDecoderBase;
class TokenStringProviderInterface;

class TokenCandidateList {
 public:
  // None is owned.
  TokenCandidateList(const TokenLattice* token_lattice,
                     const TokenDecoderBase* token_decoder,
                     const TokenStringProviderInterface* string_provider,
                     const LatticeBestPathToEndRecorder* best_path_recorder,
                     const TokenCandidateStrategyScoreProvider* score_provider);

  // The number of candidates over the range.
  int Fill(const lib::lattice::Range& range);
  int GetTokenCandidateCount() const { return 0; }
  // "" for an index out of range.
  std::string GetTokenCandidateString(int index) const;
  // False for an index out of range.
  bool GetTokenCandidate(int index, lib::lattice::Range* range,
                         std::vector<TokenValue>* values) const;

  void SetNoTokenCandidateLanguages(std::vector<int32_t> languages) {
    no_token_candidate_languages_ = std::move(languages);
  }
  const std::vector<int32_t>& no_token_candidate_languages() const {
    return no_token_candidate_languages_;
  }

 private:
  const TokenLattice* token_lattice_;
  const TokenDecoderBase* token_decoder_;
  const TokenStringProviderInterface* string_provider_;
  const LatticeBestPathToEndRecorder* best_path_recorder_;
  const TokenCandidateStrategyScoreProvider* score_provider_;
  std::vector<int32_t> no_token_candidate_languages_;
};

}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input

#endif  // I18N_INPUT_ENGINE_HMM_INTERNAL_DECODER_TOKEN_CANDIDATE_LIST_H_
