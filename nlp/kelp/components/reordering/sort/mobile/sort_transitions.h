// A transition system that sorts a sentence's tokens into a new order with
// three actions: shift the next input token onto the stack, swap the entry
// below the top back into the input, or append the top span to the span
// below it. Registered as "sort" in the "transition system" registry.
#ifndef NLP_KELP_COMPONENTS_REORDERING_SORT_MOBILE_SORT_TRANSITIONS_H_
#define NLP_KELP_COMPONENTS_REORDERING_SORT_MOBILE_SORT_TRANSITIONS_H_

#include <string>

#include "nlp/kelp/components/dependencies/mobile/parser_state.h"

namespace nlp_kelp {
namespace mobile {

class SortTransitionSystem : public ParserTransitionSystem {
 public:
  // The actions, also the network's output indices; every other number is
  // no action, allowed only in a final state.
  enum Action : int { kShift = 0, kSwap = 1, kAppend = 2, kNoAction = 3 };

  static void RegisterClass();

  void Setup(TaskContext* context) override {}
  int GetDefaultAction(const ParserState& state) const override;
  // The training oracle: the reorderer never calls it.
  int GetNextGoldAction(const ParserState& state) const override;
  bool IsAllowedAction(int action, const ParserState& state) const override;
  void PerformActionWithoutHistory(int action,
                                   ParserState* state) const override;
  bool IsDeterministicState(const ParserState& state) const override;
  bool IsFinalState(const ParserState& state) const override;
  std::string ActionAsString(int action,
                             const ParserState& state) const override;
  // A new SortState, owned by the caller.
  ParserTransitionState* NewTransitionState(bool use_gold) const override;

  // Whether a token still to be placed (on the stack or in the input) lies
  // between `a` and `b` in the gold order.
  bool InterveningTokens(const ParserState& state, int a, int b) const;

  // Each requires its action to be possible (a failed check otherwise).
  void PerformShift(ParserState* state) const;
  void PerformSwap(ParserState* state) const;
  void PerformAppend(ParserState* state) const;
};

}  // namespace mobile
}  // namespace nlp_kelp

#endif  // NLP_KELP_COMPONENTS_REORDERING_SORT_MOBILE_SORT_TRANSITIONS_H_
