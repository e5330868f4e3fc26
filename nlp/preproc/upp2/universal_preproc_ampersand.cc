#include "nlp/preproc/upp2/universal_preproc_ampersand.h"

#include "re2/re2.h"

namespace nlp {
namespace universal_preprocessor {

UniversalPreprocAmpersand::UniversalPreprocAmpersand() = default;
UniversalPreprocAmpersand::~UniversalPreprocAmpersand() = default;

void UniversalPreprocAmpersand::Initialize(const std::string& options) {
  pattern_ = std::make_unique<re2::RE2>("([A-Z]){1,2}\\&([A-Z]){1,2}");
  SetNeededBytes(upp_internal::ByteMask("&"));
}

void UniversalPreprocAmpersand::TokenizeText(
    i18n::languages::Language language, absl::string_view text,
    std::vector<Token>* new_tokens) const {
  if (text.find('&') == std::string::npos) return;
  if (re2::RE2::FullMatch(re2::StringPiece(text.data(), text.size()),
                          *pattern_)) {
    // Fixed, so that the symbol separators leave it whole.
    new_tokens->emplace_back(text, true);
    return;
  }
  LogNoMatch(text);
}

REGISTER_NLP_COMPONENT(UniversalPreprocComponent, UniversalPreprocAmpersand);

}  // namespace universal_preprocessor
}  // namespace nlp
