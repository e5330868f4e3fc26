// The per-sentence state of the sort transition system: an input buffer of
// tokens still to be shifted and, for the tokens already shifted, the spans
// (doubly linked lists of tokens) that the stack entries head.
#ifndef NLP_KELP_COMPONENTS_REORDERING_SORT_MOBILE_SORT_STATE_H_
#define NLP_KELP_COMPONENTS_REORDERING_SORT_MOBILE_SORT_STATE_H_

#include <string>
#include <vector>

#include "nlp/kelp/components/dependencies/mobile/parser_state.h"

namespace nlp_kelp {
namespace mobile {

class SortState : public ParserTransitionState {
 public:
  // No token, in every list below and from every accessor asked beyond its
  // end.
  static constexpr int kNullToken = -2;

  explicit SortState(bool use_gold) : use_gold_(use_gold) {}
  explicit SortState(const SortState* other) : SortState(*other) {}
  ~SortState() override = default;

  ParserTransitionState* Clone() const override { return new SortState(this); }

  // Called by the owning parser state's constructor: records the gold arcs
  // and puts every token into the input, token 0 next.
  void Init(ParserState* state) override;

  // Writes GetOrdering into `sentence`; the flag is not read.
  void AddParseToDocument(const ParserState& state, bool rewrite_root_labels,
                          Sentence* sentence) const override;

  // Copies the gold positions from the sentence's reordering extension;
  // tokens without an entry get no gold position (-1).
  void SetOrdering(const Sentence& sentence);

  // The span of the last token that no other token precedes, left to right:
  // in a final state a permutation of all tokens; empty without tokens.
  void GetOrdering(std::vector<int>* order) const;

  // Whether gold places `a` before `b`; a token without a gold position is
  // in order with everything. Both must be tokens (a failed check
  // otherwise).
  bool InOrder(int a, int b) const;

  // Removes and returns the next token (kNullToken when the input is empty).
  int ShiftInput();
  // Marks `token` swapped and makes it the next token.
  void InsertIntoInput(int token);

  // The i-th input token from the next one, else kNullToken.
  int Input(int i) const;
  int Next() const { return Input(0); }
  bool EndOfInput() const { return input_.empty(); }
  bool Swapped(int token) const { return swapped_[token]; }

  // The input's words from the next token on, separated by single spaces.
  std::string BufferToString(const Sentence& sentence) const;

  int gold_position(int token) const { return gold_position_[token]; }
  int input_size() const { return input_.size(); }
  // The input from the next token on is input(size - 1) down to input(0).
  const std::vector<int>& input_buffer() const { return input_; }
  int rightmost(int token) const { return rightmost_[token]; }
  int left_neighbour(int token) const { return left_neighbour_[token]; }
  int right_neighbour(int token) const { return right_neighbour_[token]; }
  bool use_gold() const { return use_gold_; }

  // Joins the span headed by `appended` to the end of the span headed by
  // `head`.
  void AppendSpan(int head, int appended);

 private:
  SortState(const SortState&) = default;

  std::vector<int> gold_position_;
  // Used as a stack: its last element is the next token.
  std::vector<int> input_;
  std::vector<bool> swapped_;
  std::vector<int> rightmost_;
  std::vector<int> left_neighbour_;
  std::vector<int> right_neighbour_;
  bool use_gold_;
};

}  // namespace mobile
}  // namespace nlp_kelp

#endif  // NLP_KELP_COMPONENTS_REORDERING_SORT_MOBILE_SORT_STATE_H_
