#include "nlp/kelp/components/reordering/sort/mobile/sort_transitions.h"

#include "absl/log/check.h"
#include "absl/log/log.h"
#include "nlp/kelp/components/common/mobile/registry.h"
#include "nlp/kelp/components/reordering/sort/mobile/sort_state.h"
#include "nlp/kelp/mobile/sentence.pb.h"

namespace nlp_kelp {
namespace mobile {
namespace {

const SortState& GetSortState(const ParserState& state) {
  return *static_cast<const SortState*>(state.transition_state());
}

SortState* MutableSortState(ParserState* state) {
  return static_cast<SortState*>(state->transition_state());
}

}  // namespace

int SortTransitionSystem::GetDefaultAction(const ParserState& state) const {
  if (IsFinalState(state)) return kNoAction;
  if (!GetSortState(state).EndOfInput()) return kShift;
  return state.StackSize() > 1 ? kAppend : kShift;
}

int SortTransitionSystem::GetNextGoldAction(const ParserState& state) const {
  if (IsFinalState(state)) return kNoAction;
  if (state.StackSize() < 2) return kShift;
  const SortState& ss = GetSortState(state);
  const int s0 = state.Stack(0);
  const int s1 = state.Stack(1);
  if (ss.gold_position(s0) < 0) return kAppend;
  if (ss.gold_position(s1) < 0) return kSwap;
  if (ss.InOrder(s1, s0) && !InterveningTokens(state, s1, s0)) return kAppend;
  if (!ss.EndOfInput() && ss.InOrder(state.Top(), ss.Next()) &&
      !InterveningTokens(state, state.Top(), ss.Next())) {
    return kShift;
  }
  return ss.InOrder(s0, s1) ? kSwap : kShift;
}

bool SortTransitionSystem::IsAllowedAction(int action,
                                           const ParserState& state) const {
  switch (action) {
    case kShift:
      return !GetSortState(state).EndOfInput();
    case kSwap:
      return state.StackSize() >= 2 && state.Stack(0) > state.Stack(1);
    case kAppend:
      return state.StackSize() >= 2;
    default:
      return IsFinalState(state);
  }
}

void SortTransitionSystem::PerformActionWithoutHistory(
    int action, ParserState* state) const {
  if (VLOG_IS_ON(1)) {
    LOG(INFO) << "Input buffer: "
              << MutableSortState(state)->BufferToString(*state->sentence());
    LOG(INFO) << "About to perform action: " << ActionAsString(action, *state);
  }
  switch (action) {
    case kShift:
      PerformShift(state);
      break;
    case kSwap:
      PerformSwap(state);
      break;
    case kAppend:
      PerformAppend(state);
      break;
    default:
      break;
  }
}

bool SortTransitionSystem::IsDeterministicState(
    const ParserState& state) const {
  return state.StackSize() < 2 || IsFinalState(state);
}

bool SortTransitionSystem::IsFinalState(const ParserState& state) const {
  return GetSortState(state).EndOfInput() && state.StackSize() < 2;
}

std::string SortTransitionSystem::ActionAsString(
    int action, const ParserState& state) const {
  switch (action) {
    case kShift:
      return "SH";
    case kSwap:
      return "SW";
    case kAppend:
      return "AP";
    default:
      return "NO";
  }
}

ParserTransitionState* SortTransitionSystem::NewTransitionState(
    bool use_gold) const {
  return new SortState(use_gold);
}

bool SortTransitionSystem::InterveningTokens(const ParserState& state, int a,
                                             int b) const {
  const SortState& ss = GetSortState(state);
  if (ss.gold_position(a) < 0 || ss.gold_position(b) < 0) return false;
  const auto between = [&](int t) {
    return t != a && t != b && ss.gold_position(t) >= 0 && ss.InOrder(a, t) &&
           ss.InOrder(t, b);
  };
  for (int i = 0; i < state.StackSize(); ++i) {
    if (between(state.Stack(i))) return true;
  }
  for (int i = 0; i < ss.input_size(); ++i) {
    if (between(ss.Input(i))) return true;
  }
  return false;
}

void SortTransitionSystem::PerformShift(ParserState* state) const {
  SortState* ss = MutableSortState(state);
  CHECK(!ss->EndOfInput());
  if (state->Next() == ss->Next()) state->Advance();
  state->Push(ss->ShiftInput());
}

void SortTransitionSystem::PerformSwap(ParserState* state) const {
  CHECK(state->StackSize() >= 2);
  CHECK(state->Stack(0) > state->Stack(1));
  const int s0 = state->Pop();
  const int s1 = state->Pop();
  state->Push(s0);
  MutableSortState(state)->InsertIntoInput(s1);
}

void SortTransitionSystem::PerformAppend(ParserState* state) const {
  CHECK(state->StackSize() >= 2);
  const int s0 = state->Pop();
  MutableSortState(state)->AppendSpan(state->Top(), s0);
}

KELPM_REGISTER_CLASS(ParserTransitionSystem, "sort", SortTransitionSystem);

}  // namespace mobile
}  // namespace nlp_kelp
