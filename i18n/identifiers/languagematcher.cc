#include "i18n/identifiers/languagematcher.h"

#include <algorithm>
#include <functional>
#include <utility>

#include "absl/log/log.h"
#include "absl/strings/str_cat.h"
#include "absl/strings/str_join.h"
#include "i18n/icu/errorcode.h"

namespace i18n_identifiers {
namespace {

// The pairs of `list` by descending weight, equal weights in list order.
std::vector<const LanguageWeightPair*> ByDescendingWeight(
    const LanguagePriorityList& list) {
  std::vector<const LanguageWeightPair*> pairs;
  for (const LanguageWeightPair& pair : list.GetList()) pairs.push_back(&pair);
  std::stable_sort(pairs.begin(), pairs.end(),
                   [](const LanguageWeightPair* a, const LanguageWeightPair* b) {
                     return a->weight > b->weight;
                   });
  return pairs;
}

std::string TextOf(const absl::optional<LanguageCode>& code) {
  return code.has_value() ? code->ToString() : "null";
}

// A matcher without supported locales, for scoring pairs.
const icu::LocaleMatcher& EmptyLocaleMatcher() {
  static const icu::LocaleMatcher* const kMatcher = [] {
    velkicu::ErrorCode error(velkicu::ErrorCode::kLogError);
    return new icu::LocaleMatcher(icu::LocaleMatcher::Builder().build(error));
  }();
  return *kMatcher;
}

}  // namespace

LanguageMatcher::Builder::~Builder() = default;

LanguageMatcher::Builder& LanguageMatcher::Builder::SetSupportedLanguages(
    std::vector<LanguageCode> languages) {
  supported_languages_ = std::move(languages);
  return *this;
}

LanguageMatcher::Builder&
LanguageMatcher::Builder::SetSupportedLanguagesFromPriorityList(
    const LanguagePriorityList& list) {
  supported_languages_.clear();
  for (const LanguageWeightPair* pair : ByDescendingWeight(list)) {
    supported_languages_.push_back(pair->code);
  }
  return *this;
}

LanguageMatcher::Builder& LanguageMatcher::Builder::SetDefaultLanguage(
    const LanguageCode& language) {
  default_language_ = language;
  use_default_ = true;
  return *this;
}

LanguageMatcher::Builder& LanguageMatcher::Builder::SetNoDefaultLanguage() {
  default_language_.reset();
  use_default_ = false;
  return *this;
}

LanguageMatcher::Builder& LanguageMatcher::Builder::SetFavorScript(
    bool favor_script) {
  favor_script_ = favor_script;
  return *this;
}

LanguageMatcher::Builder& LanguageMatcher::Builder::SetDemotePerDesired(
    bool demote) {
  demote_per_desired_ = demote;
  return *this;
}

LanguageMatcher::Builder& LanguageMatcher::Builder::SetOnlyTwoWay(
    bool only_two_way) {
  direction_ = only_two_way ? ULOCMATCH_DIRECTION_ONLY_TWO_WAY
                            : ULOCMATCH_DIRECTION_WITH_ONE_WAY;
  return *this;
}

LanguageMatcher::Builder& LanguageMatcher::Builder::SetMaxDistance(
    const LanguageCode& desired, const LanguageCode& supported) {
  max_distance_desired_ = desired;
  max_distance_supported_ = supported;
  return *this;
}

std::string LanguageMatcher::Builder::ToDebugString() const {
  std::string result = absl::StrCat(
      "LanguageMatcher::Builder(supported=[",
      absl::StrJoin(supported_languages_, ", ",
                    [](std::string* out, const LanguageCode& code) {
                      out->append(code.ToString());
                    }),
      "]");
  if (default_language_.has_value()) {
    absl::StrAppend(&result, " default=", default_language_->ToString());
  }
  if (direction_ == ULOCMATCH_DIRECTION_ONLY_TWO_WAY) {
    absl::StrAppend(&result, " only-two-way");
  }
  absl::StrAppend(&result, ")");
  return result;
}

LanguageMatcher::LanguageMatcher(const Builder& builder)
    : converter_(IcuLocaleConverter::GetSingleton()),
      supported_languages_(builder.supported_languages_),
      default_language_(builder.default_language_) {
  VLOG(1) << "LanguageMatcher(" << builder.ToDebugString() << ")";
  velkicu::ErrorCode error(velkicu::ErrorCode::kLogError);
  icu::LocaleMatcher::Builder icu_builder;
  for (const LanguageCode& code : supported_languages_) {
    icu_builder.addSupportedLocale(converter_->ToOther(code));
  }
  if (!builder.use_default_) {
    icu_builder.setNoDefaultLocale();
  } else if (default_language_.has_value()) {
    icu_builder.setDefaultLocale(&converter_->ToOther(*default_language_));
  } else if (!supported_languages_.empty()) {
    // ICU's own default is the first supported locale as well.
    default_language_ = supported_languages_.front();
  }
  if (builder.favor_script_) {
    icu_builder.setFavorSubtag(ULOCMATCH_FAVOR_SCRIPT);
  }
  if (!builder.demote_per_desired_) {
    icu_builder.setDemotionPerDesiredLocale(ULOCMATCH_DEMOTION_NONE);
  }
  if (!icu_builder.copyErrorTo(error)) {
    icu_builder.setDirection(
        static_cast<ULocMatchDirection>(builder.direction_));
  }
  if (builder.max_distance_desired_.has_value() &&
      builder.max_distance_supported_.has_value()) {
    icu_builder.setMaxDistance(
        converter_->ToOther(*builder.max_distance_desired_),
        converter_->ToOther(*builder.max_distance_supported_));
  }
  matcher_ = std::make_unique<icu::LocaleMatcher>(icu_builder.build(error));
}

LanguageMatcher::LanguageMatcher(const LanguagePriorityList& supported)
    : LanguageMatcher(
          Builder().SetSupportedLanguagesFromPriorityList(supported)) {}

absl::optional<LanguageCode> LanguageMatcher::ForIndex(int index) const {
  if (index < 0) return default_language_;
  return supported_languages_[index];
}

absl::optional<LanguageCode> LanguageMatcher::GetBestMatchForLang(
    const LanguageCode& desired) const {
  velkicu::ErrorCode error(velkicu::ErrorCode::kLogError);
  const int index =
      matcher_->getBestMatchResult(converter_->ToOther(desired), error)
          .getSupportedIndex();
  absl::optional<LanguageCode> result = ForIndex(index);
  VLOG(1) << "GetBestMatchForLang(" << desired << ") = " << TextOf(result);
  return result;
}

absl::optional<LanguageCode> LanguageMatcher::GetBestMatchForLangPriorityList(
    const LanguagePriorityList& desired) const {
  const std::vector<const LanguageWeightPair*> pairs =
      ByDescendingWeight(desired);
  const IcuLocaleConverter* converter = converter_;
  auto locales = icu::Locale::ConvertingIterator<
      std::vector<const LanguageWeightPair*>::const_iterator,
      std::function<const icu::Locale&(const LanguageWeightPair*)>>(
      pairs.begin(), pairs.end(),
      [converter](const LanguageWeightPair* pair) -> const icu::Locale& {
        return converter->ToOther(pair->code);
      });
  velkicu::ErrorCode error(velkicu::ErrorCode::kLogError);
  const int index =
      matcher_->getBestMatchResult(locales, error).getSupportedIndex();
  absl::optional<LanguageCode> result = ForIndex(index);
  VLOG(1) << "GetBestMatchForLangPriorityList(" << desired
          << ") = " << TextOf(result);
  return result;
}

absl::optional<LanguageCode> LanguageMatcher::GetBestMatchForLangListString(
    absl::string_view text) const {
  LanguagePriorityList list;
  list.AddLangListString(text);
  return GetBestMatchForLangPriorityList(list);
}

int LanguageMatcher::GetBestSupportedIndexForLang(
    const LanguageCode& desired) const {
  velkicu::ErrorCode error(velkicu::ErrorCode::kLogError);
  const int index =
      matcher_->getBestMatchResult(converter_->ToOther(desired), error)
          .getSupportedIndex();
  VLOG(1) << "GetBestSupportedIndexForLang(" << desired << ") = " << index;
  return index;
}

bool LanguageMatcher::IsMatch(const LanguageCode& desired,
                              const LanguageCode& supported) const {
  velkicu::ErrorCode error(velkicu::ErrorCode::kLogError);
  return matcher_->isMatch(converter_->ToOther(desired),
                           converter_->ToOther(supported), error);
}

double LanguageMatcher::Match(const LanguageCode& desired,
                              const LanguageCode& supported) {
  const IcuLocaleConverter* converter = IcuLocaleConverter::GetSingleton();
  velkicu::ErrorCode error(velkicu::ErrorCode::kLogError);
  const double score = EmptyLocaleMatcher().internalMatch(
      converter->ToOther(desired), converter->ToOther(supported), error);
  VLOG(1) << "Match(" << desired << ", " << supported << ") = " << score;
  return score;
}

}  // namespace i18n_identifiers
