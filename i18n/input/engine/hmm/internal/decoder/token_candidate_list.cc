#include "i18n/input/engine/hmm/internal/decoder/token_candidate_list.h"

namespace i18n_input {
namespace engine {
namespace hmm {

TokenCandidateList::TokenCandidateList(
    const TokenLattice* token_lattice, const TokenDecoderBase* token_decoder,
    const TokenStringProviderInterface* string_provider,
    const LatticeBestPathToEndRecorder* best_path_recorder,
    const TokenCandidateStrategyScoreProvider* score_provider)
    : token_lattice_(token_lattice),
      token_decoder_(token_decoder),
      string_provider_(string_provider),
      best_path_recorder_(best_path_recorder),
      score_provider_(score_provider) {}

int TokenCandidateList::Fill(const lib::lattice::Range& range) { return 0; }

std::string TokenCandidateList::GetTokenCandidateString(int index) const {
  return "";
}

bool TokenCandidateList::GetTokenCandidate(
    int index, lib::lattice::Range* range,
    std::vector<TokenValue>* values) const {
  return false;
}

}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input
