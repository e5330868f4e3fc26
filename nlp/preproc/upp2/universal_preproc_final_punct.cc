#include "nlp/preproc/upp2/universal_preproc_final_punct.h"

#include "absl/log/check.h"
#include "absl/log/log.h"
#include "absl/strings/str_cat.h"
#include "re2/re2.h"

namespace nlp {
namespace universal_preprocessor {

UniversalPreprocFinalPunct::UniversalPreprocFinalPunct() = default;
UniversalPreprocFinalPunct::~UniversalPreprocFinalPunct() = default;

void UniversalPreprocFinalPunct::Initialize(const std::string& options) {
  const std::string quoted = re2::RE2::QuoteMeta(kPuncts);
  // One or two marks at the end, after a character that is not one.
  final_pattern_ = std::make_unique<re2::RE2>(
      absl::StrCat("([^", quoted, "])([", quoted, "]{1,2}$)"));
  // A period closing a word stays with it; only the mark after it is cut.
  abbreviation_pattern_ = std::make_unique<re2::RE2>(
      absl::StrCat("([^", quoted, "]\\.)([\\!\\?\\,])$"));
}

void UniversalPreprocFinalPunct::Tokenize(
    i18n::languages::Language language, const std::list<Token>& tokens,
    const std::list<Token>::const_iterator& position,
    std::vector<Token>* new_tokens) const {
  const std::string& text = position->text;
  if (text.empty() ||
      absl::string_view(kPuncts).find(text.back()) == absl::string_view::npos) {
    return;
  }
  std::string cut = text;
  if (re2::RE2::Replace(&cut, *abbreviation_pattern_, "\\1 \\2") ||
      re2::RE2::Replace(&cut, *final_pattern_, "\\1 \\2")) {
    TextToTokens(cut, new_tokens);
    CHECK_EQ(new_tokens->size(), 2);
    new_tokens->back().is_fixed = true;
    return;
  }
  VLOG(1) << "No final punct match for: " << text;
}

REGISTER_NLP_COMPONENT(UniversalPreprocComponent, UniversalPreprocFinalPunct);

}  // namespace universal_preprocessor
}  // namespace nlp
