#include "nlp/preproc/upp2/universal_preproc_upp1_hyphen_splitter.h"

#include "absl/log/log.h"
#include "absl/strings/ascii.h"

namespace nlp {
namespace universal_preprocessor {

UniversalPreprocUPP1HyphenSplitter::UniversalPreprocUPP1HyphenSplitter() =
    default;
UniversalPreprocUPP1HyphenSplitter::~UniversalPreprocUPP1HyphenSplitter() =
    default;

void UniversalPreprocUPP1HyphenSplitter::Initialize(
    const std::string& options) {
  SetNeededBytes(upp_internal::ByteMask("-"));
}

void UniversalPreprocUPP1HyphenSplitter::TokenizeText(
    i18n::languages::Language language, absl::string_view text,
    std::vector<Token>* new_tokens) const {
  if (text.find('-') == std::string::npos ||
      text.find_first_not_of('-') == std::string::npos) {
    return;
  }
  std::string output;
  output.reserve(text.size() + 8);
  size_t p = 0;
  while (p < text.size()) {
    if (text[p] != '-') {
      output.push_back(text[p++]);
      continue;
    }
    size_t q = p;
    while (q < text.size() && text[q] == '-') ++q;
    const absl::string_view run(text.data() + p, q - p);
    const bool between_digits = p > 0 && absl::ascii_isdigit(text[p - 1]) &&
                                q < text.size() && absl::ascii_isdigit(text[q]);
    if (between_digits || p == 0 || q == text.size()) {
      output.append(run.data(), run.size());
    } else {
      output.push_back(' ');
      output.append(run.data(), run.size());
      output.push_back(' ');
    }
    p = q;
  }
  if (output.find(' ') != std::string::npos) {
    TextToTokens(output, new_tokens);
    return;
  }
  VLOG(1) << "No match for hyphens: " << text;
}

REGISTER_NLP_COMPONENT(UniversalPreprocComponent,
                       UniversalPreprocUPP1HyphenSplitter);

}  // namespace universal_preprocessor
}  // namespace nlp
