// Picks, from a fixed list of supported languages, the one that best serves
// a requested language or weighted list of languages. The distances between
// languages are ICU's (icu::LocaleMatcher, over CLDR data).

#ifndef I18N_IDENTIFIERS_LANGUAGEMATCHER_H_
#define I18N_IDENTIFIERS_LANGUAGEMATCHER_H_

#include <memory>
#include <string>
#include <vector>

#include "absl/strings/string_view.h"
#include "absl/types/optional.h"
#include "i18n/identifiers/iculocaleconverter.h"
#include "i18n/identifiers/languagecode.h"
#include "i18n/identifiers/languageprioritylist.h"
#include "unicode/localematcher.h"

namespace i18n_identifiers {

class LanguageMatcher {
 public:
  class Builder {
   public:
    Builder() = default;
    Builder(const Builder&) = default;
    Builder& operator=(const Builder&) = default;
    ~Builder();

    // The supported languages, in priority order.
    Builder& SetSupportedLanguages(std::vector<LanguageCode> languages);
    // The codes of `list` by descending weight; equal weights keep their
    // order. The default language is not touched.
    Builder& SetSupportedLanguagesFromPriorityList(
        const LanguagePriorityList& list);
    // The answer when nothing matches; without one it is the first supported
    // language.
    Builder& SetDefaultLanguage(const LanguageCode& language);
    // No answer at all when nothing matches.
    Builder& SetNoDefaultLanguage();
    // A script difference weighs more than a region difference.
    Builder& SetFavorScript(bool favor_script);
    // Whether each later requested language counts a little less (default
    // true).
    Builder& SetDemotePerDesired(bool demote);
    // Only matches that also hold with desired and supported swapped.
    Builder& SetOnlyTwoWay(bool only_two_way);
    // The distance between `desired` and `supported` is the largest that
    // still matches.
    Builder& SetMaxDistance(const LanguageCode& desired,
                            const LanguageCode& supported);

    // "LanguageMatcher::Builder(supported=[en, fr] default=en only-two-way)";
    // the last two parts only when set.
    std::string ToDebugString() const;

   private:
    friend class LanguageMatcher;

    std::vector<LanguageCode> supported_languages_;
    absl::optional<LanguageCode> default_language_;
    bool use_default_ = true;
    bool favor_script_ = false;
    bool demote_per_desired_ = true;
    int direction_ = ULOCMATCH_DIRECTION_WITH_ONE_WAY;
    absl::optional<LanguageCode> max_distance_desired_;
    absl::optional<LanguageCode> max_distance_supported_;
  };

  explicit LanguageMatcher(const Builder& builder);
  // The codes of `supported` by descending weight; the first is the default.
  explicit LanguageMatcher(const LanguagePriorityList& supported);

  LanguageMatcher(LanguageMatcher&&) = default;
  LanguageMatcher& operator=(LanguageMatcher&&) = default;

  // The best supported language for `desired`, else the default (empty when
  // the builder disabled it).
  absl::optional<LanguageCode> GetBestMatchForLang(
      const LanguageCode& desired) const;
  // The same for a weighted list; earlier and heavier languages win.
  absl::optional<LanguageCode> GetBestMatchForLangPriorityList(
      const LanguagePriorityList& desired) const;
  // The same for the text of a weighted list (strictly parsed).
  absl::optional<LanguageCode> GetBestMatchForLangListString(
      absl::string_view text) const;
  // The index of the best supported language; -1 when none matches.
  int GetBestSupportedIndexForLang(const LanguageCode& desired) const;
  bool IsMatch(const LanguageCode& desired,
               const LanguageCode& supported) const;
  // ICU's closeness of two languages, from 0 to 1 (identical).
  static double Match(const LanguageCode& desired,
                      const LanguageCode& supported);

 private:
  // The supported language at an ICU index, or the default.
  absl::optional<LanguageCode> ForIndex(int index) const;

  const IcuLocaleConverter* converter_;
  std::unique_ptr<icu::LocaleMatcher> matcher_;
  std::vector<LanguageCode> supported_languages_;
  absl::optional<LanguageCode> default_language_;
};

}  // namespace i18n_identifiers

#endif  // I18N_IDENTIFIERS_LANGUAGEMATCHER_H_
