#include "nlp/preproc/upp2/universal_preproc_ampersand.h"

#include "re2/re2.h"

namespace nlp {
namespace universal_preprocessor {

UniversalPreprocAmpersand::UniversalPreprocAmpersand() = default;
UniversalPreprocAmpersand::~UniversalPreprocAmpersand() = default;

void UniversalPreprocAmpersand::Initialize(const std::string& options) {
  pattern_ = std::make_unique<re2::RE2>("([A-Z]){1,2}\\&([A-Z]){1,2}");
}

void UniversalPreprocAmpersand::Tokenize(
    i18n::languages::Language language, const std::list<Token>& tokens,
    const std::list<Token>::const_iterator& position,
    std::vector<Token>* new_tokens) const {
  const std::string& text = position->text;
  if (text.find('&') == std::string::npos) return;
  if (re2::RE2::FullMatch(text, *pattern_)) {
    // Fixed, so that the symbol separators leave it whole.
    new_tokens->emplace_back(text, true);
    return;
  }
  LogNoMatch(text);
}

REGISTER_NLP_COMPONENT(UniversalPreprocComponent, UniversalPreprocAmpersand);

}  // namespace universal_preprocessor
}  // namespace nlp
