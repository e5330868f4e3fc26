#include "nlp/preproc/upp2/universal_preproc_punct_sequence.h"

#include "absl/log/log.h"
#include "absl/strings/match.h"
#include "absl/strings/str_cat.h"

namespace nlp {
namespace universal_preprocessor {

// ! @ # $ % ^ & * ( ) _ - + = [ { ] } ; : ' < , . > ? / \ "
const char UniversalPreprocPunctSequence::kPuncts[] =
    "\\!\\@\\#\\$\\%\\^\\&\\*\\(\\)\\_\\-\\+\\=\\[\\{\\]\\}\\;\\:\\'\\<\\,\\."
    "\\>\\?\\/\\\\\\\"";

UniversalPreprocPunctSequence::UniversalPreprocPunctSequence() = default;
UniversalPreprocPunctSequence::~UniversalPreprocPunctSequence() = default;

void UniversalPreprocPunctSequence::Initialize(const std::string& options) {
  std::string bytes;
  for (size_t i = 1; i < sizeof(kPuncts); i += 2) bytes.push_back(kPuncts[i]);
  punct_bytes_ = upp_internal::ByteSet(bytes);
  SetNeededBytes(upp_internal::ByteMask(bytes));
}

absl::string_view UniversalPreprocPunctSequence::FirstSequence(
    absl::string_view text) const {
  // A run shorter than three holds no match, so the leftmost match is the
  // first run long enough, whole.
  size_t i = 0;
  while (i < text.size()) {
    if (!punct_bytes_.Contains(text[i])) {
      ++i;
      continue;
    }
    size_t end = i + 1;
    while (end < text.size() && punct_bytes_.Contains(text[end])) ++end;
    if (end - i >= 3) return text.substr(i, end - i);
    i = end;
  }
  return absl::string_view();
}

void UniversalPreprocPunctSequence::TokenizeText(
    i18n::languages::Language language, absl::string_view text,
    std::vector<Token>* new_tokens) const {
  if (absl::StrContains(text, "://")) {
    VLOG(1) << ShortNameForLog() << " skip entry: " << text;
    return;
  }
  const absl::string_view run = FirstSequence(text);
  if (run.data() == nullptr) return;
  const size_t start = run.data() - text.data();
  // A text that is the run itself comes back whole: nothing to cut.
  upp_internal::PiecesOrNothing(
      absl::StrCat(absl::string_view(text).substr(0, start), " ", run, " ",
                   absl::string_view(text).substr(start + run.size())),
      new_tokens);
}

REGISTER_NLP_COMPONENT(UniversalPreprocComponent,
                       UniversalPreprocPunctSequence);

}  // namespace universal_preprocessor
}  // namespace nlp
