#include "nlp/preproc/upp2/universal_preproc_units.h"

#include "absl/strings/ascii.h"
#include "re2/re2.h"

namespace nlp {
namespace universal_preprocessor {

UniversalPreprocUnits::UniversalPreprocUnits() = default;
UniversalPreprocUnits::~UniversalPreprocUnits() = default;

void UniversalPreprocUnits::Initialize(const std::string& options) {
  // Anchored at the start only: what follows the marker stays with it.
  pattern_ = std::make_unique<re2::RE2>(
      "^(\\d{1,2}(:\\d{2}){0,2})(a\\.?m\\.?|A\\.?M\\.?|p\\.?m\\.?|P\\.?M\\.?)");
  SetNeededBytes(upp_internal::ByteMask("0123456789"));
}

void UniversalPreprocUnits::TokenizeText(i18n::languages::Language language,
                                         absl::string_view text,
                                         std::vector<Token>* new_tokens) const {
  // The pattern is anchored at a digit and holds an "a" or "p" of either
  // case.
  if (text.empty() ||
      !absl::ascii_isdigit(static_cast<unsigned char>(text[0])) ||
      text.find_first_of("aApP") == std::string::npos) {
    return;
  }
  std::string cut(text);
  if (re2::RE2::Replace(&cut, *pattern_, "\\1 \\3")) {
    TextToTokens(cut, new_tokens);
    for (Token& token : *new_tokens) token.is_fixed = true;
    return;
  }
  LogNoMatch(text);
}

REGISTER_NLP_COMPONENT(UniversalPreprocComponent, UniversalPreprocUnits);

}  // namespace universal_preprocessor
}  // namespace nlp
