#include "nlp/kelp/components/dependencies/mobile/parser_features.h"

#include <cstdint>

#include "nlp/kelp/mobile/sentence.pb.h"

namespace nlp_kelp {
namespace mobile {

template <>
const char* const RegisterableClass<ParserFeatureFunction>::kRegistryName =
    "parser feature function";
template <>
const char* const RegisterableClass<ParserIndexFeatureFunction>::kRegistryName =
    "parser+index feature function";

KELPM_REGISTER_CLASS(ParserFeatureFunction, "input", InputParserLocator);
KELPM_REGISTER_CLASS(ParserFeatureFunction, "stack", StackParserLocator);
KELPM_REGISTER_CLASS(ParserIndexFeatureFunction, "offset",
                     OffsetFeatureLocator);
KELPM_REGISTER_CLASS(ParserIndexFeatureFunction, "token",
                     ParserTokenFeatureFunction);

int OffsetFeatureLocator::GetFocus(const WorkspaceSet& workspaces,
                                   const ParserState& state, int focus) const {
  const int n = state.num_tokens();
  if (focus < -1 || focus >= n) return -2;
  // 64 bits: an argument from model data may be huge.
  const int64_t moved = static_cast<int64_t>(focus) + descriptor()->argument();
  return moved >= -1 && moved < n ? static_cast<int>(moved) : -2;
}

void ParserTokenFeatureFunction::Preprocess(WorkspaceSet* workspaces,
                                            const ParserState* state) const {
  for (const SentenceFeature* function : nested()) {
    function->Preprocess(workspaces, state->sentence());
  }
}

void ParserTokenFeatureFunction::Evaluate(const WorkspaceSet& workspaces,
                                          const ParserState& state, int focus,
                                          FeatureVector* result) const {
  for (const SentenceFeature* function : nested()) {
    function->Evaluate(workspaces, *state.sentence(), focus, result);
  }
}

FeatureValue ParserTokenFeatureFunction::Compute(const WorkspaceSet& workspaces,
                                                 const ParserState& state,
                                                 int focus) const {
  if (nested().empty()) return -1;
  return nested()[0]->Compute(workspaces, *state.sentence(), focus);
}

}  // namespace mobile
}  // namespace nlp_kelp
