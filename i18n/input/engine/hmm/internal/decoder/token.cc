#include "i18n/input/engine/hmm/internal/decoder/token.h"

#include <algorithm>
#include <string>
#include <vector>

namespace i18n_input {
namespace engine {
namespace hmm {

Token::Token(const TokenBuilder& builder, const lib::lattice::Range& range)
    : range(range) {
  const InputLattice* lattice = builder.input_lattice();
  if (lattice == nullptr || range.start < 0 || range.start >= range.end) return;
  // Walks back along the best in-edges that stay inside the range and still
  // lead back to its start.
  std::vector<InputUnit> backwards;
  for (int v = range.end; v > range.start;) {
    const InputLattice::InEdges* edges =
        lattice->in_edges(static_cast<int16_t>(v));
    const InputEdge* best = nullptr;
    for (size_t i = 0; edges != nullptr && i < edges->size(); ++i) {
      const InputEdge& edge = edges->elements()[i];
      if (edge.start_vertex < range.start ||
          !lattice->IsReachable(static_cast<int16_t>(range.start),
                                edge.start_vertex)) {
        continue;
      }
      if (best == nullptr || ScoredEdgeComparator()(edge, *best)) best = &edge;
    }
    if (best == nullptr) return;
    backwards.push_back({best});
    v = best->start_vertex;
  }
  input_units.assign(backwards.rbegin(), backwards.rend());
}

std::string Token::GetString(bool confident) const {
  std::string text;
  for (const InputUnit& unit : input_units) text += unit.GetString(confident);
  return text;
}

InputType Token::GetInputType() const {
  if (input_units.empty() || input_units.front().edge == nullptr) return 0;
  return input_units.front().edge->input_type;
}

bool Token::IsSpatialCorrection() const {
  if (input_units.empty() || GetInputType() != 0) return false;
  for (const InputUnit& unit : input_units) {
    if (unit.edge != nullptr && !unit.edge->confident) return true;
  }
  return false;
}

TokenBuilder::TokenBuilder(const InputLattice* input_lattice,
                           const TokenLattice* token_lattice,
                           const TokenEdgeInputPathFactory* token_path_factory,
                           const StateTokenPathFactory* state_path_factory,
                           const TokenSelectionManager* token_selection_manager,
                           const TokenDictionaryInterface* token_dictionary)
    : input_lattice_(input_lattice),
      token_lattice_(token_lattice),
      token_path_factory_(token_path_factory),
      state_path_factory_(state_path_factory),
      token_selection_manager_(token_selection_manager),
      token_dictionary_(token_dictionary) {}

std::vector<const TokenEdge*> TokenBuilder::StateTokenEdges(
    const DecodingState& state) const {
  std::vector<const TokenEdge*> edges;
  if (state_path_factory_ == nullptr) return edges;
  for (StateTokenPathFactory::Iterator it =
           state_path_factory_->GetIterator(state);
       !it.Done(); it.Next()) {
    if (it.edge() != nullptr) edges.push_back(it.edge());
  }
  std::reverse(edges.begin(), edges.end());
  return edges;
}

void TokenBuilder::GetTokensFromDecodingState(
    const DecodingState& state, std::vector<Token>* tokens) const {
  for (const TokenEdge* edge : StateTokenEdges(state)) {
    tokens->emplace_back();
    GetTokenFromTokenEdge(*edge, &tokens->back());
  }
}

void TokenBuilder::GetTokenFromTokenEdge(const TokenEdge& edge,
                                         Token* token) const {
  *token = Token();
  if (token_path_factory_ != nullptr) {
    for (TokenEdgeInputPathFactory::Iterator it =
             token_path_factory_->GetIterator(edge);
         !it.Done(); it.Next()) {
      if (it.edge() != nullptr) token->input_units.push_back({it.edge()});
    }
    std::reverse(token->input_units.begin(), token->input_units.end());
  }
  token->range = {edge.start_vertex, edge.end_vertex};
  token->token_value = edge.token;
  token->confident = edge.IsConfident();
  token->selected = token_selection_manager_ != nullptr &&
                    token_selection_manager_->IsTokenEdgeSelected(edge);
  token->has_id = edge.token.token_id != 0;
  token->id = static_cast<uint32_t>(edge.token.token_id);
  token->language = edge.token.language;
  if (token_utils::IsInitial(edge.token.token_id)) {
    token->initial_bits |= kTokenIsInitial;
  }
  if (token_utils::IsInitial(edge.oid.token_id)) {
    token->initial_bits |= kTokenExpandedFromInitial;
  }
}

bool TokenBuilder::ContainsSingleNonPrefixMatchedToken(
    int vertex, const DecodingState& state) const {
  const std::vector<const TokenEdge*> edges = StateTokenEdges(state);
  return !edges.empty() && edges.front()->start_vertex == vertex &&
         !edges.front()->token.partial_match;
}

bool TokenBuilder::ContainsSingleNonPrefixMatchedToken(
    int vertex, const lib::lattice::Path<DecodingState>& path) const {
  if (path.empty() || path.back() == nullptr) return false;
  const DecodingState& last = *path.back();
  if (vertex < last.start_vertex || vertex >= last.end_vertex) return false;
  return ContainsSingleNonPrefixMatchedToken(vertex, last);
}

}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input
