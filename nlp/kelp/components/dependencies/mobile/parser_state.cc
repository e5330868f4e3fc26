#include "nlp/kelp/components/dependencies/mobile/parser_state.h"

#include "absl/log/check.h"
#include "absl/log/log.h"
#include "nlp/kelp/components/common/mobile/registry.h"
#include "nlp/kelp/mobile/sentence.pb.h"

namespace nlp_kelp {
namespace mobile {

template <>
const char* const RegisterableClass<ParserTransitionSystem>::kRegistryName =
    "transition system";

ParserState::ParserState(Sentence* sentence,
                         ParserTransitionState* transition_state)
    : sentence_(sentence),
      num_tokens_(sentence->token_size()),
      transition_state_(transition_state),
      heads_(num_tokens_, -1),
      labels_(num_tokens_, -1) {
  stack_.reserve(num_tokens_ + 1);
  if (transition_state_ != nullptr) transition_state_->Init(this);
}

ParserState::~ParserState() = default;

int ParserState::Input(int offset) const {
  const int64_t position = static_cast<int64_t>(next_) + offset;
  return position >= -1 && position < num_tokens_ ? position : -2;
}

int ParserState::Pop() {
  CHECK(!stack_.empty()) << "Pop on an empty stack";
  const int top = stack_.back();
  stack_.pop_back();
  return top;
}

int ParserState::Top() const {
  CHECK(!stack_.empty()) << "Top on an empty stack";
  return stack_.back();
}

int ParserState::Stack(int position) const {
  if (position < 0 || position >= static_cast<int>(stack_.size())) return -2;
  return stack_[stack_.size() - 1 - position];
}

void ParserState::AddArc(int index, int head, int label) {
  CHECK(index >= 0 && index < num_tokens_) << "AddArc index " << index;
  heads_[index] = head;
  labels_[index] = label;
}

int ParserState::GoldHead(int index) const {
  if (index == -1) return -1;
  CHECK(index >= 0 && index < num_tokens_) << "GoldHead index " << index;
  return sentence_->token(index).head();
}

int ParserState::GoldLabel(int index) const {
  VLOG(1) << "Label map not yet implemented in parser state, returning "
             "default as the gold label";
  return 0;
}

void ParserState::AddParseToDocument(Sentence* sentence,
                                     bool rewrite_root_labels) const {
  CHECK(transition_state_ != nullptr) << "No transition state";
  transition_state_->AddParseToDocument(*this, rewrite_root_labels, sentence);
}

}  // namespace mobile
}  // namespace nlp_kelp
