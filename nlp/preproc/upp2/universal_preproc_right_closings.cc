#include "nlp/preproc/upp2/universal_preproc_right_closings.h"

#include "absl/log/log.h"
#include "absl/strings/str_cat.h"
#include "re2/re2.h"

namespace nlp {
namespace universal_preprocessor {

namespace {

bool IsClosingSymbol(char c) {
  static const upp_internal::ByteSet kClosings(
      UniversalPreprocRightClosings::kClosingSymbols);
  return kClosings.Contains(c);
}

}  // namespace

UniversalPreprocRightClosings::UniversalPreprocRightClosings() = default;
UniversalPreprocRightClosings::~UniversalPreprocRightClosings() = default;

void UniversalPreprocRightClosings::Initialize(const std::string& options) {
  closing_pattern_ = std::make_unique<re2::RE2>(
      absl::StrCat("(.)([", re2::RE2::QuoteMeta(kClosingSymbols), "] )"));
  SetNeededBytes(upp_internal::ByteMask::Where(IsClosingSymbol));
}

bool UniversalPreprocRightClosings::CutBeforeLastClosing(
    absl::string_view text, std::string* cut) {
  // Without spaces the only closing symbol followed by one is the last; the
  // "." before it then matches the one ASCII byte.
  if (text.size() < 2 || !IsClosingSymbol(text.back()) ||
      static_cast<unsigned char>(text[text.size() - 2]) >= 0x80 ||
      text[text.size() - 2] == '\n' ||
      text.find(' ') != absl::string_view::npos) {
    return false;
  }
  *cut = absl::StrCat(text.substr(0, text.size() - 1), " ",
                      text.substr(text.size() - 1), " ");
  return true;
}

void UniversalPreprocRightClosings::TokenizeText(
    i18n::languages::Language language, absl::string_view text,
    std::vector<Token>* new_tokens) const {
  if (text.empty() || !IsClosingSymbol(text.back())) return;
  const size_t last_other = text.find_last_not_of(text.back());
  if (last_other != std::string::npos &&
      text.size() - last_other + 1 >= kMinSequenceLength) {
    upp_internal::PiecesOfBothSides(text, last_other + 1, new_tokens);
    new_tokens->back().is_fixed = true;
    VLOG(1) << "Split sequence into " << (*new_tokens)[0] << " "
            << (*new_tokens)[1];
    return;
  }
  std::string cut;
  if (CutBeforeLastClosing(text, &cut)) {
    upp_internal::PiecesOrNothing(cut, new_tokens);
    return;
  }
  cut = absl::StrCat(text, " ");
  if (re2::RE2::Replace(&cut, *closing_pattern_, "\\1 \\2")) {
    upp_internal::PiecesOrNothing(cut, new_tokens);
    return;
  }
  VLOG(1) << "No match for right closings: " << text;
}

REGISTER_NLP_COMPONENT(UniversalPreprocComponent,
                       UniversalPreprocRightClosings);

}  // namespace universal_preprocessor
}  // namespace nlp
