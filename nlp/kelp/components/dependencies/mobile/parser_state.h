// The state a transition-based model walks a sentence with: an input
// pointer, a stack and the arcs built so far, plus the transition system's
// own per-walk data.
//
// Token positions: 0 .. n - 1 are the sentence's tokens, -1 is the root
// before the sentence, -2 is no token.
#ifndef NLP_KELP_COMPONENTS_DEPENDENCIES_MOBILE_PARSER_STATE_H_
#define NLP_KELP_COMPONENTS_DEPENDENCIES_MOBILE_PARSER_STATE_H_

#include <memory>
#include <string>
#include <vector>

#include "nlp/kelp/components/common/mobile/registry.h"

namespace nlp_kelp {
namespace mobile {

class ParserState;
class Sentence;
class TaskContext;

// The transition system's own data for one walk.
class ParserTransitionState {
 public:
  virtual ~ParserTransitionState() = default;
  virtual ParserTransitionState* Clone() const = 0;
  virtual void Init(ParserState* state) = 0;
  virtual void AddParseToDocument(const ParserState& state,
                                  bool rewrite_root_labels,
                                  Sentence* sentence) const = 0;
};

class ParserState {
 public:
  // `sentence` is not owned and must outlive the state; `transition_state`
  // (may be null) is owned and initialised last.
  ParserState(Sentence* sentence, ParserTransitionState* transition_state);
  ~ParserState();
  ParserState(const ParserState&) = delete;
  ParserState& operator=(const ParserState&) = delete;

  Sentence* sentence() const { return sentence_; }
  int num_tokens() const { return num_tokens_; }
  ParserTransitionState* transition_state() const {
    return transition_state_.get();
  }

  int Next() const { return next_; }
  void Advance() { ++next_; }
  bool EndOfInput() const { return next_ == num_tokens_; }
  // next + offset when it is a token or the root, else -2.
  int Input(int offset) const;

  void Push(int position) { stack_.push_back(position); }
  // Pop and Top require a non-empty stack (a failed check otherwise).
  int Pop();
  int Top() const;
  int StackSize() const { return stack_.size(); }
  bool StackEmpty() const { return stack_.empty(); }
  // The element `position` places below the top (0 = top), else -2.
  int Stack(int position) const;

  // Requires 0 <= index < n (a failed check otherwise).
  void AddArc(int index, int head, int label);
  int Head(int index) const { return heads_[index]; }
  int Label(int index) const { return labels_[index]; }

  // -1 for the root; else the sentence's head of token `index`, which
  // must be a token (a failed check otherwise).
  int GoldHead(int index) const;
  // Always 0: there is no label map.
  int GoldLabel(int index) const;

  // Through the transition state, which is required.
  void AddParseToDocument(Sentence* sentence, bool rewrite_root_labels) const;

 private:
  Sentence* const sentence_;
  const int num_tokens_;
  std::unique_ptr<ParserTransitionState> transition_state_;
  int next_ = 0;
  std::vector<int> stack_;
  std::vector<int> heads_;
  std::vector<int> labels_;
};

// What a transition-based model's actions mean. Implementations are
// created by name from the "transition system" registry.
class ParserTransitionSystem
    : public RegisterableClass<ParserTransitionSystem> {
 public:
  virtual ~ParserTransitionSystem() = default;

  virtual void Setup(TaskContext* context) {}
  virtual int GetDefaultAction(const ParserState& state) const = 0;
  virtual int GetNextGoldAction(const ParserState& state) const = 0;
  virtual bool IsAllowedAction(int action, const ParserState& state) const = 0;
  virtual void PerformActionWithoutHistory(int action,
                                           ParserState* state) const = 0;
  virtual bool IsDeterministicState(const ParserState& state) const = 0;
  virtual bool IsFinalState(const ParserState& state) const = 0;
  virtual std::string ActionAsString(int action,
                                     const ParserState& state) const = 0;
  virtual ParserTransitionState* NewTransitionState(
      bool training_mode) const = 0;

  // No history is kept: the action alone.
  void PerformAction(int action, ParserState* state) const {
    PerformActionWithoutHistory(action, state);
  }
};

template <>
const char* const RegisterableClass<ParserTransitionSystem>::kRegistryName;

}  // namespace mobile
}  // namespace nlp_kelp

#endif  // NLP_KELP_COMPONENTS_DEPENDENCIES_MOBILE_PARSER_STATE_H_
