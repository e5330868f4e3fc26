#include "nlp/preproc/upp2/universal_preproc_dates.h"

#include "absl/strings/match.h"
#include "re2/re2.h"

namespace nlp {
namespace universal_preprocessor {
UniversalPreprocDates::UniversalPreprocDates() = default;
UniversalPreprocDates::~UniversalPreprocDates() = default;

void UniversalPreprocDates::Initialize(const std::string& options) {
  patterns_.clear();
  rewrites_.clear();
  // 年 (year), 月 (month), 日 (day); 〜 is the wave dash of ranges.
  const struct {
    const char* pattern;
    const char* rewrite;
  } kDatePatterns[] = {
      {"(^\\d+)(年\\p{Han}+.*)", "\\1 \\2"},
      {"(\\D?)(\\d{4})(年[^\\p{Han}]*$)", "\\1 \\2 \\3"},
      {"(\\D+)(\\d{1,2})(月[^\\p{Han}]*$)", "\\1 \\2 \\3"},
      {"(\\D?)(\\d{1,2}[\\-〜]\\d{1,2})(日)", "\\1 \\2 \\3"},
  };
  for (const auto& date : kDatePatterns) {
    patterns_.push_back(std::make_unique<re2::RE2>(date.pattern));
    rewrites_.push_back(date.rewrite);
  }
  SetNeededBytes(upp_internal::ByteMask("0123456789"));
}

void UniversalPreprocDates::TokenizeText(i18n::languages::Language language,
                                         absl::string_view text,
                                         std::vector<Token>* new_tokens) const {
  if (!upp_internal::HasAsciiDigit(text)) return;
  // Every pattern holds 年, 月 or 日 literally.
  if (!absl::StrContains(text, "年") && !absl::StrContains(text, "月") &&
      !absl::StrContains(text, "日")) {
    LogNoMatch(text);
    return;
  }
  for (size_t i = 0; i < patterns_.size(); ++i) {
    std::string cut(text);
    if (re2::RE2::Replace(&cut, *patterns_[i], rewrites_[i])) {
      upp_internal::PiecesOrNothing(cut, new_tokens);
      return;
    }
  }
  LogNoMatch(text);
}

REGISTER_NLP_COMPONENT(UniversalPreprocComponent, UniversalPreprocDates);

}  // namespace universal_preprocessor
}  // namespace nlp
