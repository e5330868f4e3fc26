#include "nlp/preproc/upp2/universal_preproc_punct_sequence.h"

#include "absl/log/log.h"
#include "absl/strings/match.h"
#include "absl/strings/str_cat.h"
#include "re2/re2.h"

namespace nlp {
namespace universal_preprocessor {

// ! @ # $ % ^ & * ( ) _ - + = [ { ] } ; : ' < , . > ? / \ "
const char UniversalPreprocPunctSequence::kPuncts[] =
    "\\!\\@\\#\\$\\%\\^\\&\\*\\(\\)\\_\\-\\+\\=\\[\\{\\]\\}\\;\\:\\'\\<\\,\\."
    "\\>\\?\\/\\\\\\\"";

UniversalPreprocPunctSequence::UniversalPreprocPunctSequence() = default;
UniversalPreprocPunctSequence::~UniversalPreprocPunctSequence() = default;

void UniversalPreprocPunctSequence::Initialize(const std::string& options) {
  sequence_pattern_ =
      std::make_unique<re2::RE2>(absl::StrCat("([", kPuncts, "]{3,})"));
}

void UniversalPreprocPunctSequence::Tokenize(
    i18n::languages::Language language, const std::list<Token>& tokens,
    const std::list<Token>::const_iterator& position,
    std::vector<Token>* new_tokens) const {
  const std::string& text = position->text;
  if (absl::StrContains(text, "://")) {
    VLOG(1) << ShortNameForLog() << " skip entry: " << text;
    return;
  }
  std::string cut = text;
  if (re2::RE2::Replace(&cut, *sequence_pattern_, " \\1 ")) {
    // A text that is the run itself comes back whole: nothing to cut.
    upp_internal::PiecesOrNothing(cut, new_tokens);
  }
}

REGISTER_NLP_COMPONENT(UniversalPreprocComponent,
                       UniversalPreprocPunctSequence);

}  // namespace universal_preprocessor
}  // namespace nlp
