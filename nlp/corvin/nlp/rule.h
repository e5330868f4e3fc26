// Translation rules: the output side of a hyperedge, a sequence of words
// (terminals) and slots (non-terminals). Applying a rule to the outputs of
// its antecedents, one per slot in slot order, fills each slot with its
// antecedent's tokens.
#ifndef NLP_CORVIN_NLP_RULE_H_
#define NLP_CORVIN_NLP_RULE_H_

#include <list>
#include <string>
#include <vector>

#include "absl/strings/string_view.h"
#include "nlp/corvin/nlp/nlp_graph.pb.h"

namespace corvin_nlp {

// Appends `piece` to `text`, after `separator` when `text` is not empty and
// the token's own text is not.
void AppendPiece(absl::string_view separator, absl::string_view own_text,
                 absl::string_view piece, std::string* text);

class Rule {
 public:
  // The text of the non-terminals this library creates.
  static constexpr char kNonterminalSymbol[] = "<X>";

  struct Token {
    Token(absl::string_view text, RulePB_Type type)
        : text(text.data(), text.size()), type(type) {}

    std::string text;
    RulePB_Type type;
  };

  // A linked list, so that a slot can be replaced in place while positions
  // of other tokens stay valid.
  class Yield : public std::list<Token> {
   public:
    using std::list<Token>::list;

    // The number of NONTERMINAL tokens.
    int Arity() const;
    // Terminals by their text, other tokens as "<X>", each after
    // `separator` unless it is the first piece or its own text is empty.
    std::string AsString(absl::string_view separator) const;
  };

  // The empty rule.
  Rule() = default;
  // One token; arity 0 for a terminal, else 1.
  Rule(absl::string_view text, RulePB_Type type);
  explicit Rule(const Yield& yield);

  int Arity() const { return arity_; }
  const Yield& yield() const { return yield_; }

  // The tokens with every slot replaced by the tokens of the next of `ants`,
  // which must hold exactly one yield per slot.
  Yield Apply(const std::vector<Yield>& ants) const;

  void Serialize(RulePB* pb) const;
  // The arity is counted from the tokens read, whatever the message says.
  void Deserialize(const RulePB& pb);

 private:
  Yield yield_;
  int arity_ = 0;
};

}  // namespace corvin_nlp

#endif  // NLP_CORVIN_NLP_RULE_H_
