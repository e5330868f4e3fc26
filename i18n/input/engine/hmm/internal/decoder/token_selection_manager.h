// The tokens the user has chosen per vertex range, by token value or by
// text, and the text of a token edge that selections by text compare with.
#ifndef I18N_INPUT_ENGINE_HMM_INTERNAL_DECODER_TOKEN_SELECTION_MANAGER_H_
#define I18N_INPUT_ENGINE_HMM_INTERNAL_DECODER_TOKEN_SELECTION_MANAGER_H_

#include <string>
#include <vector>

#include "absl/strings/string_view.h"
#include "i18n/input/engine/hmm/internal/decoder/input_edge.h"
#include "i18n/input/engine/hmm/internal/decoder/lattice_path_iterator.h"
#include "i18n/input/engine/hmm/internal/decoder/token_edge.h"
#include "i18n/input/engine/hmm/internal/storage/token_value.h"
#include "i18n/input/engine/lib/internal/lattice.h"

namespace i18n_input {
namespace engine {
namespace hmm {

class TokenDictionaryInterface;

// The input edges a token edge spans.
using TokenEdgeInputPathFactory =
    LatticePathIteratorFactory<TokenEdge, InputLattice>;

class TokenStringProviderInterface {
 public:
  virtual ~TokenStringProviderInterface() = default;
  virtual std::string GetTokenEdgeString(const TokenEdge& edge) const = 0;
};

class TokenStringProvider : public TokenStringProviderInterface {
 public:
  // Neither is owned; the dictionary may be null.
  TokenStringProvider(const TokenEdgeInputPathFactory& path_factory,
                      const TokenDictionaryInterface* token_dictionary);

  // The dictionary's token string for input shown normalised (type 3),
  // else the input strings of the edge's input edges, joined.
  std::string GetTokenEdgeString(const TokenEdge& edge) const override;
  bool GetTokenNormalizedString(const TokenValue& value,
                                std::string* normalized) const;

 private:
  const TokenEdgeInputPathFactory& path_factory_;
  const TokenDictionaryInterface* token_dictionary_;
};

class TokenSelectionManager {
 public:
  using Range = lib::lattice::Range;

  struct SelectedTokenInfo {
    // Ignores id 0 and values already held.
    void AddTokenValueIfNoExist(const TokenValue& value);
    // Same key, same non-zero id and same flag; the text is not compared.
    bool ContainsTokenValue(const TokenValue& value) const;
    bool IsValid() const;
    void Clear();

    Range range;
    std::vector<TokenValue> token_values;
    std::string string;  // empty for a selection by token values
  };

  explicit TokenSelectionManager(const TokenLattice* token_lattice);

  void SetTokenStringProvider(const TokenStringProviderInterface* provider) {
    string_provider_ = provider;
  }

  bool SelectToken(const Range& range, const TokenValue& value);
  bool SelectTokenByString(const Range& range, absl::string_view text);
  // Clears the selections that overlap the range.
  bool UnselectRange(const Range& range, int* next_vertex);
  bool IsRangeCompatible(const Range& range) const;
  bool IsRangeSelected(const Range& range) const;
  // Drops the selections ending at the vertex or later.
  void ResetFrom(int16_t vertex);
  // An edge matched by a selection's text has its value cached in it.
  bool IsTokenEdgeSelected(const TokenEdge& edge) const;
  bool IsTokenEdgeCompatible(const TokenEdge& edge) const;

  const std::vector<SelectedTokenInfo>& selections() const {
    return selections_;
  }

 private:
  // The entries below both the entry count and the lattice's vertex count.
  int32_t EntryLimit() const;
  // Prepares the entry at the range end; false when the range is refused.
  SelectedTokenInfo* EntryToSelect(const Range& range);
  bool ContainsTokenEdge(const TokenEdge& edge) const;

  // The cache of text-matched values changes under const queries.
  mutable std::vector<SelectedTokenInfo> selections_;
  const TokenLattice* token_lattice_;                      // not owned
  const TokenStringProviderInterface* string_provider_ = nullptr;  // not owned
};

}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input

#endif  // I18N_INPUT_ENGINE_HMM_INTERNAL_DECODER_TOKEN_SELECTION_MANAGER_H_
