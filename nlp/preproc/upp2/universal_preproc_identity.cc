#include "nlp/preproc/upp2/universal_preproc_identity.h"

namespace nlp {
namespace universal_preprocessor {

UniversalPreprocIdentity::UniversalPreprocIdentity() = default;
UniversalPreprocIdentity::~UniversalPreprocIdentity() = default;

void UniversalPreprocIdentity::Initialize(const std::string& options) {
  SetNeededBytes(upp_internal::ByteMask());  // cuts nothing
}

void UniversalPreprocIdentity::TokenizeText(
    i18n::languages::Language language, absl::string_view text,
    std::vector<Token>* new_tokens) const {}

REGISTER_NLP_COMPONENT(UniversalPreprocComponent, UniversalPreprocIdentity);

}  // namespace universal_preprocessor
}  // namespace nlp
