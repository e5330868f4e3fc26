#include "nlp/preproc/upp2/universal_preproc_placeholder.h"

#include "re2/re2.h"

namespace nlp {
namespace universal_preprocessor {

UniversalPreprocPlaceholder::UniversalPreprocPlaceholder() = default;
UniversalPreprocPlaceholder::~UniversalPreprocPlaceholder() = default;

void UniversalPreprocPlaceholder::Initialize(const std::string& options) {
  split_pattern_ = std::make_unique<re2::RE2>("(.*)(\\{/?\\d+/?\\})(.*)");
  whole_pattern_ = std::make_unique<re2::RE2>("^(\\{/?\\d+/?\\})$");
  SetNeededBytes(upp_internal::ByteMask("{"));
}

void UniversalPreprocPlaceholder::TokenizeText(
    i18n::languages::Language language, absl::string_view text,
    std::vector<Token>* new_tokens) const {
  upp_internal::CutOutDelimited(text, '{', '}', *split_pattern_,
                                *whole_pattern_, new_tokens);
}

REGISTER_NLP_COMPONENT(UniversalPreprocComponent, UniversalPreprocPlaceholder);

}  // namespace universal_preprocessor
}  // namespace nlp
