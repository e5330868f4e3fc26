#include "nlp/preproc/upp2/universal_preproc_tags.h"

#include "re2/re2.h"

namespace nlp {
namespace universal_preprocessor {

UniversalPreprocTags::UniversalPreprocTags() = default;
UniversalPreprocTags::~UniversalPreprocTags() = default;

void UniversalPreprocTags::Initialize(const std::string& options) {
  split_pattern_ =
      std::make_unique<re2::RE2>("(.*)(\\</?[A-Za-z0-9_\\-]+\\>)(.*)");
  whole_pattern_ = std::make_unique<re2::RE2>("^(\\</?[A-Za-z0-9_\\-]+\\>)$");
  SetNeededBytes(upp_internal::ByteMask("<"));
}

void UniversalPreprocTags::TokenizeText(i18n::languages::Language language,
                                        absl::string_view text,
                                        std::vector<Token>* new_tokens) const {
  upp_internal::CutOutDelimited(text, '<', '>', *split_pattern_,
                                *whole_pattern_, new_tokens);
}

REGISTER_NLP_COMPONENT(UniversalPreprocComponent, UniversalPreprocTags);

}  // namespace universal_preprocessor
}  // namespace nlp
