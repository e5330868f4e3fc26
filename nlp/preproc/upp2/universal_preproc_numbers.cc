#include "nlp/preproc/upp2/universal_preproc_numbers.h"

#include "absl/strings/str_cat.h"
#include "re2/re2.h"

namespace nlp {
namespace universal_preprocessor {

const char UniversalPreprocNumbers::kNonWesternCharacters[] =
    "\\p{Arabic}\\p{Armenian}\\p{Georgian}\\p{Hebrew}\\p{Bengali}\\p{Tamil}"
    "\\p{Telugu}\\p{Kannada}\\p{Gujarati}\\p{Malayalam}\\p{Gurmukhi}"
    "\\p{Devanagari}\\p{Sinhala}\\p{Khmer}\\p{Thai}\\p{Tibetan}\\p{Oriya}"
    "\\p{Myanmar}\\p{Lao}\\p{Ethiopic}\\p{Cherokee}\\p{Canadian_Aboriginal}";

bool UniversalPreprocNumbers::CannotCut(absl::string_view text) {
  for (const char c : text) {
    // \s of the pattern: tab, line feed, form feed, carriage return, space.
    if (static_cast<unsigned char>(c) >= 0x80 || c == '\t' || c == '\n' ||
        c == '\f' || c == '\r' || c == ' ') {
      return false;
    }
  }
  return true;
}

UniversalPreprocNumbers::UniversalPreprocNumbers() = default;
UniversalPreprocNumbers::~UniversalPreprocNumbers() = default;

void UniversalPreprocNumbers::Initialize(const std::string& options) {
  // A script letter or white space, the number, a script letter or white
  // space.
  pattern_ = std::make_unique<re2::RE2>(
      absl::StrCat("([", kNonWesternCharacters, "\\s])",
                   "([\\+\\-]?\\.?\\d+([,\\.]\\d+)*\\+?)", "([",
                   kNonWesternCharacters, "\\s])"));
  SetNeededBytes(upp_internal::ByteMask("0123456789"));
}

void UniversalPreprocNumbers::TokenizeText(
    i18n::languages::Language language, absl::string_view text,
    std::vector<Token>* new_tokens) const {
  if (!upp_internal::HasAsciiDigit(text) || CannotCut(text)) return;
  std::string cut = absl::StrCat(" ", text, " ");
  if (re2::RE2::Replace(&cut, *pattern_, "\\1 \\2 \\4")) {
    // A bare number comes back as itself: nothing to cut.
    upp_internal::PiecesOrNothing(cut, new_tokens);
    return;
  }
  LogNoMatch(text);
}

REGISTER_NLP_COMPONENT(UniversalPreprocComponent, UniversalPreprocNumbers);

}  // namespace universal_preprocessor
}  // namespace nlp
