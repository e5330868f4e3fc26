#include "nlp/preproc/upp2/universal_preproc_left_openings.h"

#include "absl/log/log.h"
#include "absl/strings/match.h"
#include "absl/strings/str_cat.h"
#include "re2/re2.h"

namespace nlp {
namespace universal_preprocessor {

UniversalPreprocLeftOpenings::UniversalPreprocLeftOpenings() = default;
UniversalPreprocLeftOpenings::~UniversalPreprocLeftOpenings() = default;

void UniversalPreprocLeftOpenings::Initialize(const std::string& options) {
  opening_pattern_ = std::make_unique<re2::RE2>(
      absl::StrCat("( [", re2::RE2::QuoteMeta(kOpeningSymbols), "])(.)"));
  year_pattern_ = std::make_unique<re2::RE2>(" ('\\d{2})([^\\w'])");
  SetNeededBytes(upp_internal::ByteMask(kOpeningSymbols));
}

bool UniversalPreprocLeftOpenings::CutAfterFirstOpening(
    absl::string_view text, std::string* cut) {
  size_t opening = 0;
  if (!text.empty() &&
      absl::string_view("([{\"'`").find(text[0]) != absl::string_view::npos) {
    opening = 1;
  } else if (absl::StartsWith(text, "\xC2\xA1") ||
             absl::StartsWith(text, "\xC2\xBF")) {
    opening = 2;
  } else {
    return false;
  }
  // The match at the leading space is the leftmost; its "." takes the one
  // ASCII byte after the symbol, or the trailing space.
  if (opening < text.size() &&
      (static_cast<unsigned char>(text[opening]) >= 0x80 ||
       text[opening] == '\n')) {
    return false;
  }
  *cut = absl::StrCat(" ", text.substr(0, opening), " ", text.substr(opening),
                      " ");
  return true;
}

void UniversalPreprocLeftOpenings::TokenizeText(
    i18n::languages::Language language, absl::string_view text,
    std::vector<Token>* new_tokens) const {
  // A byte test: the lead byte of "¡" and "¿" lets other characters through
  // to the patterns.
  static const upp_internal::ByteSet kOpeningBytes(kOpeningSymbols);
  if (text.empty() || !kOpeningBytes.Contains(text[0])) return;
  const size_t run = text.find_first_not_of(text[0]);
  if (run != std::string::npos && run >= kMinSequenceLength) {
    upp_internal::PiecesOfBothSides(text, run, new_tokens);
    new_tokens->front().is_fixed = true;  // the run
    VLOG(1) << "Split sequence into " << (*new_tokens)[0] << " "
            << (*new_tokens)[1];
    return;
  }
  std::string cut;
  // The year pattern holds an apostrophe literally.
  if (text.find('\'') != std::string::npos) {
    cut = absl::StrCat(" ", text, " ");
    if (re2::RE2::Replace(&cut, *year_pattern_, "\\1 \\2")) {
      TextToTokens(cut, new_tokens);
      new_tokens->front().is_fixed = true;
      return;
    }
  }
  // The padded text is built for the pattern only: the hand-written cut,
  // which most tokens take, writes its own.
  bool matched = CutAfterFirstOpening(text, &cut);
  if (!matched) {
    cut = absl::StrCat(" ", text, " ");
    matched = re2::RE2::Replace(&cut, *opening_pattern_, "\\1 \\2");
  }
  if (matched) {
    // An opening character alone comes back as itself: nothing to cut.
    upp_internal::PiecesOrNothing(cut, new_tokens);
    return;
  }
  VLOG(1) << "No match for left openings: " << text;
}

REGISTER_NLP_COMPONENT(UniversalPreprocComponent, UniversalPreprocLeftOpenings);

}  // namespace universal_preprocessor
}  // namespace nlp
