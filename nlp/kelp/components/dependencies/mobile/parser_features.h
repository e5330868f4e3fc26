// Feature functions over a parser state: "input" and "stack" pick a token
// by the input pointer or the stack, "offset" shifts a position, and
// "token" evaluates sentence features on the picked token.
#ifndef NLP_KELP_COMPONENTS_DEPENDENCIES_MOBILE_PARSER_FEATURES_H_
#define NLP_KELP_COMPONENTS_DEPENDENCIES_MOBILE_PARSER_FEATURES_H_

#include "nlp/kelp/components/common/mobile/feature_extractor.h"
#include "nlp/kelp/components/common/mobile/sentence_features.h"
#include "nlp/kelp/components/dependencies/mobile/parser_state.h"

namespace nlp_kelp {
namespace mobile {

// "parser feature function": no focus.
using ParserFeatureFunction = FeatureFunction<ParserState>;
// "parser+index feature function": a token position as focus.
using ParserIndexFeatureFunction = FeatureFunction<ParserState, int>;
using ParserFeatureExtractor = FeatureExtractor<ParserState>;

template <>
const char* const RegisterableClass<ParserFeatureFunction>::kRegistryName;
template <>
const char* const RegisterableClass<ParserIndexFeatureFunction>::kRegistryName;

// "input": the focus Input(argument).
class InputParserLocator
    : public FeatureAddFocusLocator<InputParserLocator, ParserState, int> {
 public:
  static void RegisterClass();
  int GetFocus(const WorkspaceSet& workspaces, const ParserState& state) const {
    return state.Input(descriptor()->argument());
  }
};

// "stack": the focus Stack(argument).
class StackParserLocator
    : public FeatureAddFocusLocator<StackParserLocator, ParserState, int> {
 public:
  static void RegisterClass();
  int GetFocus(const WorkspaceSet& workspaces, const ParserState& state) const {
    return state.Stack(descriptor()->argument());
  }
};

// "offset": focus + argument when both lie in -1 .. n - 1, else -2.
class OffsetFeatureLocator
    : public FeatureLocator<OffsetFeatureLocator, ParserState, int> {
 public:
  static void RegisterClass();
  int GetFocus(const WorkspaceSet& workspaces, const ParserState& state,
               int focus) const;
};

// "token": evaluates its sentence features on the state's sentence at the
// incoming focus.
class ParserTokenFeatureFunction
    : public NestedFeatureFunction<SentenceFeature, ParserState, int> {
 public:
  static void RegisterClass();

  void Preprocess(WorkspaceSet* workspaces,
                  const ParserState* state) const override;
  // Every nested function's values, each under its own type.
  void Evaluate(const WorkspaceSet& workspaces, const ParserState& state,
                int focus, FeatureVector* result) const override;
  // The first nested function's value; -1 without nested functions.
  FeatureValue Compute(const WorkspaceSet& workspaces, const ParserState& state,
                       int focus) const override;
};

}  // namespace mobile
}  // namespace nlp_kelp

#endif  // NLP_KELP_COMPONENTS_DEPENDENCIES_MOBILE_PARSER_FEATURES_H_
