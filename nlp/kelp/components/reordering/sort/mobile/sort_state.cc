#include "nlp/kelp/components/reordering/sort/mobile/sort_state.h"

#include <algorithm>

#include "absl/log/check.h"
#include "nlp/kelp/mobile/reordering.h"
#include "nlp/kelp/mobile/reordering.pb.h"
#include "nlp/kelp/mobile/sentence.pb.h"

namespace nlp_kelp {
namespace mobile {

constexpr int SortState::kNullToken;

void SortState::Init(ParserState* state) {
  const Sentence& sentence = *state->sentence();
  const int num_tokens = state->num_tokens();
  if (use_gold_) SetOrdering(sentence);
  for (int i = 0; i < num_tokens; ++i) {
    state->AddArc(i, state->GoldHead(i), state->GoldLabel(i));
  }
  swapped_.assign(num_tokens, false);
  rightmost_.assign(num_tokens, kNullToken);
  left_neighbour_.assign(num_tokens, kNullToken);
  right_neighbour_.assign(num_tokens, kNullToken);
  input_.clear();
  input_.reserve(num_tokens);
  for (int i = num_tokens - 1; i >= 0; --i) {
    input_.push_back(i);
    rightmost_[i] = i;
  }
}

void SortState::AddParseToDocument(const ParserState& state,
                                   bool rewrite_root_labels,
                                   Sentence* sentence) const {
  std::vector<int> order;
  GetOrdering(&order);
  AddPredictedOrderToSentence(order, sentence);
}

void SortState::SetOrdering(const Sentence& sentence) {
  const ReorderingForSentence& reordering =
      sentence.GetExtension(reordering_for_sentence);
  // A shorter list leaves the remaining tokens without a gold position.
  gold_position_.assign(sentence.token_size(), -1);
  const int known =
      std::min(sentence.token_size(), reordering.reordered_position_size());
  for (int i = 0; i < known; ++i) {
    gold_position_[i] = reordering.reordered_position(i);
  }
}

void SortState::GetOrdering(std::vector<int>* order) const {
  order->clear();
  int first = kNullToken;
  for (int i = static_cast<int>(left_neighbour_.size()) - 1; i >= 0; --i) {
    if (left_neighbour_[i] == kNullToken) {
      first = i;
      break;
    }
  }
  if (first == kNullToken) return;
  for (int t = rightmost_[first]; t != kNullToken; t = left_neighbour_[t]) {
    order->push_back(t);
  }
  std::reverse(order->begin(), order->end());
}

bool SortState::InOrder(int idx1, int idx2) const {
  CHECK(idx1 >= 0 && idx2 >= 0) << idx1 << " " << idx2;
  if (gold_position_[idx1] < 0 || gold_position_[idx2] < 0) return true;
  return gold_position_[idx1] < gold_position_[idx2];
}

int SortState::ShiftInput() {
  if (input_.empty()) return kNullToken;
  const int token = input_.back();
  input_.pop_back();
  return token;
}

void SortState::InsertIntoInput(int token) {
  swapped_[token] = true;
  input_.push_back(token);
}

int SortState::Input(int i) const {
  const int size = input_.size();
  if (i < 0 || i >= size) return kNullToken;
  return input_[size - 1 - i];
}

std::string SortState::BufferToString(const Sentence& sentence) const {
  std::string text;
  for (int i = 0; i < input_size(); ++i) {
    if (i > 0) text.push_back(' ');
    const int token = Input(i);
    if (token < sentence.token_size()) text.append(sentence.token(token).word());
  }
  return text;
}

void SortState::AppendSpan(int head, int appended) {
  const int last = rightmost_[head];
  left_neighbour_[appended] = last;
  right_neighbour_[last] = appended;
  rightmost_[head] = rightmost_[appended];
}

}  // namespace mobile
}  // namespace nlp_kelp
