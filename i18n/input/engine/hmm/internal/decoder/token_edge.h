// Edges of the token lattice and what a token id says about its token.
#ifndef I18N_INPUT_ENGINE_HMM_INTERNAL_DECODER_TOKEN_EDGE_H_
#define I18N_INPUT_ENGINE_HMM_INTERNAL_DECODER_TOKEN_EDGE_H_

#include <cstdint>

#include "i18n/input/engine/hmm/internal/storage/token_value.h"
#include "i18n/input/engine/lib/internal/lattice.h"

namespace i18n_input {
namespace engine {
namespace hmm {

namespace token_utils {

inline bool IsInitial(uint64_t token_id) { return (token_id >> 21) & 1; }
// A single target character.
inline bool IsSingleTargetCharacter(uint64_t token_id) {
  return (token_id >> 24) & 1;
}
inline bool IsNotJoinable(uint64_t token_id) { return (token_id >> 26) & 1; }
inline bool IsUnknown(uint64_t token_id) { return (token_id >> 28) & 1; }
inline int32_t GetCategory(uint64_t token_id) {
  return static_cast<int32_t>((token_id >> 29) & 7);
}

}  // namespace token_utils

// Bits of TokenEdge::flags.
enum TokenEdgeFlag : uint8_t {
  kTokenEdgeConfident = 0x1,
  kTokenEdgeCorrected = 0x2,
};

// One token over [start_vertex, end_vertex) of the input lattice; `score`
// is the token score.
struct TokenEdge : ScoredEdge {
  TokenValue token;
  // The token it was expanded from; equal to `token` when not expanded.
  TokenValue oid;
  float ranking_score = 0;
  uint8_t input_unit_count = 0;
  uint16_t correction_count = 0;
  uint8_t flags = 0;

  bool IsConfident() const { return flags & kTokenEdgeConfident; }
  bool IsCorrected() const { return flags & kTokenEdgeCorrected; }
};

// Best ranking score first.
struct RankingScoreFirstComparator {
  bool operator()(const TokenEdge& a, const TokenEdge& b) const {
    return a.ranking_score > b.ranking_score;
  }
};

using TokenLattice =
    lib::lattice::Lattice<TokenEdge, RankingScoreFirstComparator, true>;

}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input

#endif  // I18N_INPUT_ENGINE_HMM_INTERNAL_DECODER_TOKEN_EDGE_H_
