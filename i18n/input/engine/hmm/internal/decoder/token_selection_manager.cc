#include "i18n/input/engine/hmm/internal/decoder/token_selection_manager.h"

#include <algorithm>
#include <string>
#include <vector>

#include "i18n/input/engine/hmm/internal/storage/token_dictionary_interface.h"

namespace i18n_input {
namespace engine {
namespace hmm {
namespace {

// Input whose token strings are shown normalised.
constexpr InputType kNormalizedInputType = 3;

bool SameTokenValue(const TokenValue& a, const TokenValue& b) {
  return a.language == b.language && a.token_id != 0 &&
         a.token_id == b.token_id && a.partial_match == b.partial_match;
}

}  // namespace

TokenStringProvider::TokenStringProvider(
    const TokenEdgeInputPathFactory& path_factory,
    const TokenDictionaryInterface* token_dictionary)
    : path_factory_(path_factory), token_dictionary_(token_dictionary) {}

std::string TokenStringProvider::GetTokenEdgeString(
    const TokenEdge& edge) const {
  TokenEdgeInputPathFactory::Iterator it = path_factory_.GetIterator(edge);
  std::string text;
  if (it.edge() != nullptr && it.edge()->input_type == kNormalizedInputType &&
      GetTokenNormalizedString(edge.oid, &text)) {
    return text;
  }
  text.clear();
  for (; !it.Done(); it.Next()) {
    if (it.edge() != nullptr) text.insert(0, it.edge()->input_string);
  }
  return text;
}

bool TokenStringProvider::GetTokenNormalizedString(
    const TokenValue& value, std::string* normalized) const {
  return token_dictionary_ != nullptr &&
         token_dictionary_->GetToken(value, normalized);
}

void TokenSelectionManager::SelectedTokenInfo::AddTokenValueIfNoExist(
    const TokenValue& value) {
  if (value.token_id == 0 || ContainsTokenValue(value)) return;
  token_values.push_back(value);
}

bool TokenSelectionManager::SelectedTokenInfo::ContainsTokenValue(
    const TokenValue& value) const {
  return std::any_of(token_values.begin(), token_values.end(),
                     [&](const TokenValue& held) {
                       return SameTokenValue(held, value);
                     });
}

bool TokenSelectionManager::SelectedTokenInfo::IsValid() const {
  return !string.empty() ||
         std::any_of(token_values.begin(), token_values.end(),
                     [](const TokenValue& v) { return v.token_id != 0; });
}

void TokenSelectionManager::SelectedTokenInfo::Clear() {
  token_values.clear();
  string.clear();
}

TokenSelectionManager::TokenSelectionManager(const TokenLattice* token_lattice)
    : token_lattice_(token_lattice) {}

int32_t TokenSelectionManager::EntryLimit() const {
  return std::min<int32_t>(token_lattice_->vertex_count(),
                           static_cast<int32_t>(selections_.size()));
}

bool TokenSelectionManager::IsRangeSelected(const Range& range) const {
  if (range.end < 0 || static_cast<size_t>(range.end) >= selections_.size()) {
    return false;
  }
  const SelectedTokenInfo& entry = selections_[range.end];
  return entry.IsValid() && entry.range.start == range.start &&
         entry.range.end == range.end;
}

bool TokenSelectionManager::IsRangeCompatible(const Range& range) const {
  if (IsRangeSelected(range)) return true;
  const int32_t limit = EntryLimit();
  const int32_t inside_end = std::min(range.end + 1, limit);
  for (int32_t v = std::max(range.start + 1, 0); v < inside_end; ++v) {
    if (selections_[v].IsValid()) return false;
  }
  for (int32_t v = std::max(range.end + 1, 0); v < limit; ++v) {
    if (selections_[v].IsValid()) {
      return selections_[v].range.start >= range.end;
    }
  }
  return true;
}

TokenSelectionManager::SelectedTokenInfo* TokenSelectionManager::EntryToSelect(
    const Range& range) {
  if (range.start < 0 || range.end < 0 ||
      range.end > token_lattice_->last_vertex() || !IsRangeCompatible(range)) {
    return nullptr;
  }
  if (!IsRangeSelected(range)) {
    if (selections_.size() <= static_cast<size_t>(range.end)) {
      selections_.resize(range.end + 1);
    }
    selections_[range.end] = SelectedTokenInfo();
    selections_[range.end].range = range;
  }
  return &selections_[range.end];
}

bool TokenSelectionManager::SelectToken(const Range& range,
                                        const TokenValue& value) {
  SelectedTokenInfo* entry = EntryToSelect(range);
  if (entry == nullptr) return false;
  entry->AddTokenValueIfNoExist(value);
  return true;
}

bool TokenSelectionManager::SelectTokenByString(const Range& range,
                                                absl::string_view text) {
  SelectedTokenInfo* entry = EntryToSelect(range);
  if (entry == nullptr) return false;
  entry->string = std::string(text);
  return true;
}

bool TokenSelectionManager::UnselectRange(const Range& range,
                                          int* next_vertex) {
  if (range.end > token_lattice_->last_vertex() || range.start >= range.end) {
    return false;
  }
  std::vector<SelectedTokenInfo*> overlapping;
  const int32_t limit = EntryLimit();
  for (int32_t v = std::max(range.start + 1, 0); v < limit; ++v) {
    SelectedTokenInfo& entry = selections_[v];
    if (!entry.IsValid()) continue;
    if (lib::lattice::IntersectRange(entry.range, range, nullptr)) {
      overlapping.push_back(&entry);
    }
    if (entry.range.start >= range.end) break;
  }
  if (overlapping.empty()) return false;
  if (next_vertex != nullptr) *next_vertex = overlapping.front()->range.start + 1;
  for (SelectedTokenInfo* entry : overlapping) entry->Clear();
  return true;
}

void TokenSelectionManager::ResetFrom(int16_t vertex) {
  if (vertex >= 0 && static_cast<size_t>(vertex) < selections_.size()) {
    selections_.resize(vertex);
  }
}

bool TokenSelectionManager::ContainsTokenEdge(const TokenEdge& edge) const {
  if (edge.end_vertex < 0 ||
      static_cast<size_t>(edge.end_vertex) >= selections_.size()) {
    return false;
  }
  SelectedTokenInfo& entry = selections_[edge.end_vertex];
  if (entry.ContainsTokenValue(edge.oid)) return true;
  if (entry.string.empty() || string_provider_ == nullptr ||
      string_provider_->GetTokenEdgeString(edge) != entry.string) {
    return false;
  }
  entry.AddTokenValueIfNoExist(edge.oid);
  return true;
}

bool TokenSelectionManager::IsTokenEdgeSelected(const TokenEdge& edge) const {
  return IsRangeSelected({edge.start_vertex, edge.end_vertex}) &&
         ContainsTokenEdge(edge);
}

bool TokenSelectionManager::IsTokenEdgeCompatible(const TokenEdge& edge) const {
  const Range range = {edge.start_vertex, edge.end_vertex};
  if (IsRangeSelected(range)) return ContainsTokenEdge(edge);
  return IsRangeCompatible(range);
}

}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input
