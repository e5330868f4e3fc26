#include "nlp/corvin/nlp/rule.h"

#include <algorithm>

#include "absl/log/check.h"

namespace corvin_nlp {

void AppendPiece(absl::string_view separator, absl::string_view own_text,
                 absl::string_view piece, std::string* text) {
  if (!text->empty() && !own_text.empty()) {
    text->append(separator.data(), separator.size());
  }
  text->append(piece.data(), piece.size());
}

int Rule::Yield::Arity() const {
  return static_cast<int>(std::count_if(begin(), end(), [](const Token& t) {
    return t.type == RulePB::NONTERMINAL;
  }));
}

std::string Rule::Yield::AsString(absl::string_view separator) const {
  std::string text;
  for (const Token& token : *this) {
    AppendPiece(separator, token.text,
                token.type == RulePB::TERMINAL ? absl::string_view(token.text)
                                               : kNonterminalSymbol,
                &text);
  }
  return text;
}

Rule::Rule(absl::string_view text, RulePB_Type type)
    : yield_{Token(text, type)}, arity_(type == RulePB::TERMINAL ? 0 : 1) {}

Rule::Rule(const Yield& yield) : yield_(yield), arity_(yield.Arity()) {}

Rule::Yield Rule::Apply(const std::vector<Yield>& ants) const {
  Yield result;
  auto it = ants.begin();
  for (const Token& token : yield_) {
    if (token.type == RulePB::TERMINAL) {
      result.push_back(token);
      continue;
    }
    CHECK(it != ants.end()) << " more slots than antecedent yields";
    result.insert(result.end(), it->begin(), it->end());
    ++it;
  }
  CHECK(it == ants.end());
  return result;
}

void Rule::Serialize(RulePB* pb) const {
  pb->Clear();
  for (const Token& token : yield_) {
    RulePB::Token* token_pb = pb->add_token();
    token_pb->set_text(token.text);
    token_pb->set_type(token.type);
  }
  pb->set_arity(arity_);
}

void Rule::Deserialize(const RulePB& pb) {
  yield_.clear();
  arity_ = 0;
  for (const RulePB::Token& token_pb : pb.token()) {
    yield_.emplace_back(token_pb.text(), token_pb.type());
    if (token_pb.type() == RulePB::NONTERMINAL) ++arity_;
  }
}

}  // namespace corvin_nlp
