#include "i18n/input/engine/hmm/internal/decoder/state_compatible_filter.h"

#include <algorithm>
#include <string>

#include "absl/strings/match.h"
#include "i18n/input/engine/hmm/internal/decoder/decoding_state.h"
#include "i18n/input/engine/hmm/internal/decoder/state_selection_manager.h"

namespace i18n_input {
namespace engine {
namespace hmm {

StateCompatibleFilter::StateCompatibleFilter(
    const StateSelectionManager* selection_manager)
    : selection_manager_(selection_manager) {}

const std::string& StateCompatibleFilter::GetSelectedRangeString(
    const Range& range) {
  const auto found = range_strings_.find(range);
  if (found != range_strings_.end()) return found->second;
  std::string& text = range_strings_[range];
  StateSelectionManager::Path path;
  if (!selection_manager_->GetSelectedStatePath(range, &path)) return text;
  for (const DecodingState* state : path) {
    std::string word;
    if (state == nullptr || !state->GetWord(&word)) {
      text.clear();
      break;
    }
    text += word;
  }
  return text;
}

bool StateCompatibleFilter::IsStateCompatible(const DecodingState& state,
                                              bool exact) {
  if (selection_manager_ == nullptr) return false;
  const int32_t start = state.start_vertex;
  const int32_t end = state.end_vertex;
  const int32_t selected_end = selection_manager_->GetSelectedRange().end;
  if (start == selected_end) return true;
  if (start > selected_end) return false;
  if (!selection_manager_->IsRangeCompatible({start, end})) return false;
  if (ignore_overlap_) return true;
  const std::string& selected =
      GetSelectedRangeString({start, std::min(end, selected_end)});
  if (selected.empty()) return false;
  std::string word;
  if (!state.GetWord(&word)) return false;
  if (exact ? word != selected : !absl::StartsWith(word, selected)) {
    return false;
  }
  if (word.size() > selected.size()) return true;
  return selected_end >= end;
}

std::string StateCompatibleFilter::GetStateCompatibleString(
    const DecodingState& state) {
  std::string word;
  if (!state.GetWord(&word)) return "";
  if (ignore_overlap_ || selection_manager_ == nullptr) return word;
  const int32_t selected_end = selection_manager_->GetSelectedRange().end;
  if (state.start_vertex >= selected_end) return word;
  const std::string& selected = GetSelectedRangeString(
      {state.start_vertex, std::min<int32_t>(state.end_vertex, selected_end)});
  if (selected.empty() || !absl::StartsWith(word, selected)) return "";
  return word.substr(selected.size());
}

std::string StateCompatibleFilter::GetSelectedCompatibleStringInRange(
    const Range& range) {
  if (selection_manager_ == nullptr || range.start >= range.end ||
      !selection_manager_->IsRangeCompatible(range)) {
    return "";
  }
  return GetSelectedRangeString(range);
}

}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input
