// Tokens as the engine sees them: a token value over a vertex range with
// the input units it was read from, and the builder that makes them from
// token edges and from the token paths of decoding states.
#ifndef I18N_INPUT_ENGINE_HMM_INTERNAL_DECODER_TOKEN_H_
#define I18N_INPUT_ENGINE_HMM_INTERNAL_DECODER_TOKEN_H_

#include <cstdint>
#include <string>
#include <vector>

#include "i18n/input/engine/hmm/internal/decoder/decoding_state.h"
#include "i18n/input/engine/hmm/internal/decoder/input_edge.h"
#include "i18n/input/engine/hmm/internal/decoder/lattice_path_iterator.h"
#include "i18n/input/engine/hmm/internal/decoder/token_edge.h"
#include "i18n/input/engine/hmm/internal/decoder/token_selection_manager.h"
#include "i18n/input/engine/hmm/internal/storage/token_value.h"
#include "i18n/input/engine/lib/internal/lattice.h"

namespace i18n_input {
namespace engine {
namespace hmm {

class TokenBuilder;
class TokenDictionaryInterface;

// The token edges a decoding state spans.
using StateTokenPathFactory =
    LatticePathIteratorFactory<DecodingState, TokenLattice>;

// Bits of Token::correction_flags.
enum TokenCorrectionFlag : uint8_t {
  kTokenMisorder = 0x01,
  kTokenMissing = 0x02,
  kTokenRedundancy = 0x04,
  kTokenReplacement = 0x08,
  kTokenFuzzy = 0x10,
};

// Bits of Token::initial_bits.
enum TokenInitialBit : uint8_t {
  kTokenIsInitial = 0x1,          // the token's own id
  kTokenExpandedFromInitial = 0x2,  // the id it was expanded from
};

struct Token {
  Token() = default;
  // The single token covering the range: the best input edges leading from
  // its start to its end.
  Token(const TokenBuilder& builder, const lib::lattice::Range& range);

  // The input units' strings joined in input order; `confident` picks their
  // confident readings.
  std::string GetString(bool confident) const;
  // The input type of the first input unit's edge; 0 without one.
  InputType GetInputType() const;
  // A typed step (input type 0) read through an unconfident input edge.
  bool IsSpatialCorrection() const;
  int32_t GetCategory() const { return static_cast<int32_t>(id >> 29); }

  std::vector<InputUnit> input_units;  // in input order
  lib::lattice::Range range;
  bool selected = false;
  TokenValue token_value;
  bool confident = false;
  bool has_id = false;
  uint32_t id = 0;
  int16_t language = kAnyLanguage;
  uint8_t correction_flags = 0;
  uint8_t initial_bits = 0;
};

class TokenBuilder {
 public:
  // None is owned; the selection manager and the dictionary may be null.
  TokenBuilder(const InputLattice* input_lattice,
               const TokenLattice* token_lattice,
               const TokenEdgeInputPathFactory* token_path_factory,
               const StateTokenPathFactory* state_path_factory,
               const TokenSelectionManager* token_selection_manager,
               const TokenDictionaryInterface* token_dictionary);

  // Appends the tokens of the state's token path in input order.
  void GetTokensFromDecodingState(const DecodingState& state,
                                  std::vector<Token>* tokens) const;
  void GetTokenFromTokenEdge(const TokenEdge& edge, Token* token) const;
  // The first token edge of the state's path starts at `vertex` and was
  // matched by its whole key.
  bool ContainsSingleNonPrefixMatchedToken(int vertex,
                                           const DecodingState& state) const;
  // The same for the path's last state when it covers `vertex`.
  bool ContainsSingleNonPrefixMatchedToken(
      int vertex, const lib::lattice::Path<DecodingState>& path) const;

  const InputLattice* input_lattice() const { return input_lattice_; }
  const TokenLattice* token_lattice() const { return token_lattice_; }
  const TokenDictionaryInterface* token_dictionary() const {
    return token_dictionary_;
  }

 private:
  // The state's token edges in input order.
  std::vector<const TokenEdge*> StateTokenEdges(
      const DecodingState& state) const;

  const InputLattice* input_lattice_;
  const TokenLattice* token_lattice_;
  const TokenEdgeInputPathFactory* token_path_factory_;
  const StateTokenPathFactory* state_path_factory_;
  const TokenSelectionManager* token_selection_manager_;
  const TokenDictionaryInterface* token_dictionary_;
};

}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input

#endif  // I18N_INPUT_ENGINE_HMM_INTERNAL_DECODER_TOKEN_H_
