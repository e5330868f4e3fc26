#include "nlp/preproc/upp2/universal_preproc_component.h"

#include <string>
#include <vector>

#include "absl/flags/flag.h"
#include "absl/log/check.h"
#include "absl/log/log.h"
#include "re2/re2.h"

ABSL_FLAG(std::string, universal_preproc_todo,
          "left:finalpunct:emoticons:right:punctseq:symboldquot:symbolbrack:"
          "units:num:symbolsep:symbolmisc:symbolcons:contractions:dates:"
          "segment:",
          "The default todo of the universal preprocessor: short names of "
          "its sub-components, ':'-separated, in the order they run.");
ABSL_RETIRED_FLAG(bool, upp1_compatibility, false, "Retired; no effect.");

namespace nlp {
namespace universal_preprocessor {

UniversalPreprocComponent::UniversalPreprocComponent() = default;
UniversalPreprocComponent::~UniversalPreprocComponent() = default;

void UniversalPreprocComponent::Initialize(const std::string& options) {}

void UniversalPreprocComponent::TokenizeText(
    i18n::languages::Language language, absl::string_view text,
    std::vector<Token>* new_tokens) const {
  LOG(FATAL) << "You must provide an implementation for component "
             << GetName();
}

std::string UniversalPreprocComponent::GetName() const {
  CHECK(spec_ != nullptr);
  return spec_->GetName();
}

std::string UniversalPreprocComponent::GetShortName() const {
  CHECK(spec_ != nullptr);
  return spec_->GetShortName();
}

std::string UniversalPreprocComponent::ShortNameForLog() const {
  return spec_ == nullptr ? std::string() : spec_->GetShortName();
}

void UniversalPreprocComponent::LogNoMatch(absl::string_view text) const {
  VLOG(1) << "No match for " << ShortNameForLog() << ": " << text;
}

UniversalPreprocComponentFactory::~UniversalPreprocComponentFactory() = default;

namespace upp_internal {

bool HasAsciiDigit(absl::string_view text) {
  for (const char c : text) {
    if (c >= '0' && c <= '9') return true;
  }
  return false;
}

void PiecesOrNothing(absl::string_view text, std::vector<Token>* new_tokens) {
  TextToTokens(text, new_tokens);
  if (new_tokens->size() == 1 && !new_tokens->front().is_fixed) {
    new_tokens->clear();
  }
}

void PiecesOfBothSides(absl::string_view text, size_t split,
                       std::vector<Token>* new_tokens) {
  TextToTokens(text.substr(0, split), new_tokens);
  TextToTokens(text.substr(split), new_tokens);
}

void CutOutDelimited(absl::string_view text, char open, char close,
                     const re2::RE2& split, const re2::RE2& whole,
                     std::vector<Token>* new_tokens) {
  const size_t first_open = text.find(open);
  if (first_open == absl::string_view::npos ||
      text.find(close, first_open + 1) == absl::string_view::npos) {
    return;
  }
  std::string cut(text);
  if (!re2::RE2::Replace(&cut, split, "\\1 \\2 \\3")) return;
  TextToTokens(cut, new_tokens);
  for (Token& token : *new_tokens) {
    if (re2::RE2::FullMatch(token.text, whole)) token.is_fixed = true;
  }
  // A single piece is the unit itself, already fixed; kept as a guard.
  if (new_tokens->size() == 1 && !new_tokens->front().is_fixed) {
    new_tokens->clear();
  }
}

}  // namespace upp_internal
}  // namespace universal_preprocessor
}  // namespace nlp
