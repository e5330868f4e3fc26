// Knowledge about languages beyond a code's text: likely subtags (adding
// and removing them in the sense of CLDR), script direction, capitalisation
// and density, the script a Chinese code means, the currency of a code's
// region, and codes rebuilt from replaced parts.

#ifndef I18N_IDENTIFIERS_LANGUAGEINFO_H_
#define I18N_IDENTIFIERS_LANGUAGEINFO_H_

#include <list>
#include <memory>
#include <string>

#include "absl/strings/string_view.h"
#include "absl/time/time.h"
#include "absl/types/optional.h"
#include "i18n/identifiers/canonicalregionconverter.h"
#include "i18n/identifiers/currencycode.h"
#include "i18n/identifiers/languagecode.h"
#include "i18n/identifiers/languagecodeconverter.h"
#include "i18n/identifiers/regioncode.h"
#include "i18n/identifiers/scriptcode.h"
#include "i18n/identifiers/scriptcodeconverter.h"

namespace i18n_identifiers {

class ICUWrapper;

using VariantList = std::list<absl::string_view>;

// The uncached operations behind LanguageInfo. An explicit script Zzzz or
// region "ZZ" counts as absent throughout.
class LanguageInfoImpl {
 public:
  LanguageInfoImpl();
  LanguageInfoImpl(const LanguageInfoImpl&) = delete;
  LanguageInfoImpl& operator=(const LanguageInfoImpl&) = delete;

  // The code with its likely script and region filled in, variants and
  // extensions kept ("en" -> "en-Latn-US"); nothing for the root code or a
  // language the table does not know.
  absl::optional<LanguageCode> AddLikelySubtags(const LanguageCode& code) const;
  // The shortest code with the same likely subtags ("zh-Hant-TW" ->
  // "zh-TW"); nothing when AddLikelySubtags gives nothing.
  absl::optional<LanguageCode> MinimizeSubtags(const LanguageCode& code) const;
  // The currency of the code's region, or of its likely region when it has
  // neither a region nor a "cu" keyword. `date` may be null (today).
  CurrencyCode GetCurrency(const LanguageCode& code,
                           const absl::Time* date) const;
  // See LanguageInfo::CreateLanguageCode.
  LanguageCode CreateLanguageCode(const absl::optional<LanguageCode>& language,
                                  const ScriptCode* script,
                                  const RegionCode* region,
                                  const VariantList* variants,
                                  const LanguageCode& base) const;
  // Stops the process unless the table's keys ascend strictly.
  void CheckLikelySubtagsIntegrity() const;

 private:
  // The table's value for `key`; empty when the key is missing.
  absl::string_view GetLikelySubtagsStringByString(absl::string_view key) const;
  absl::optional<LanguageCode> GetLikelySubtagsByString(
      absl::string_view key) const;
  std::string GetLanguageSubtag(const LanguageCode& code) const;
  std::string GetScriptSubtag(const LanguageCode& code) const;
  std::string GetRegionSubtag(const LanguageCode& code) const;
  // The tag of `language` with the likely script and region of the first
  // table key that matches; empty when none does.
  std::string CreateLikelySubtagsString(absl::string_view language,
                                        absl::string_view script,
                                        absl::string_view region,
                                        const VariantList& variants,
                                        const LanguageCode& code) const;
  // language, script (else `likely`'s), region (else `likely`'s), variants,
  // then the extensions of `code`.
  std::string CreateTagString(absl::string_view language,
                              absl::string_view script,
                              absl::string_view region,
                              const VariantList* variants,
                              const LanguageCode& code,
                              const absl::optional<LanguageCode>& likely) const;
  static void AppendTag(absl::string_view subtag, std::string* result);
  LanguageCode ReconstructLanguageCode(absl::string_view language,
                                       absl::string_view script,
                                       absl::string_view region,
                                       const VariantList& variants,
                                       const LanguageCode& base) const;

  const ICUWrapper* icu_wrapper_;
  const LanguageCodeConverter* language_code_converter_;
  const ScriptCodeConverter* script_code_converter_;
  const CanonicalRegionConverter* region_converter_;
};

class LanguageInfo {
 public:
  // The process-wide instance, built on first use and never destroyed.
  static const LanguageInfo* GetSingleton();

  LanguageInfo(const LanguageInfo&) = delete;
  LanguageInfo& operator=(const LanguageInfo&) = delete;

  // As LanguageInfoImpl, computed once per code text and then cached for
  // the life of the process.
  absl::optional<LanguageCode> AddLikelySubtags(const LanguageCode& code) const;
  absl::optional<LanguageCode> MinimizeSubtags(const LanguageCode& code) const;

  // The code's script, else its likely script, else Zzzz.
  ScriptCode GetLikelyScriptCode(const LanguageCode& code) const;
  // The code's region, else its likely region, else "ZZ".
  RegionCode GetLikelyRegionCode(const LanguageCode& code) const;

  static bool IsRightToLeftScript(ScriptCode script);
  static bool ScriptHasCapitalization(ScriptCode script);
  bool IsRightToLeftLanguage(const LanguageCode& code) const;
  bool HasCapitalization(const LanguageCode& code) const;
  // 3 for logographic scripts (Han, Hangul, cuneiform, ...), 2 for
  // syllabaries (kana, Ethiopic, Cherokee, ...), 1 for the rest.
  int GetScriptDensity(const LanguageCode& code) const;
  // For Chinese codes the script they mean ("zh" Hans, "zh-TW" Hant); Zzzz
  // for other languages.
  ScriptCode GetChineseScriptCode(const LanguageCode& code) const;
  CurrencyCode GetCurrency(const LanguageCode& code) const;

  // `base` with the given parts replaced: the language part of `language`,
  // the script, the region, the variants, each where given (non-null).
  // Extensions stay those of `base`.
  LanguageCode CreateLanguageCode(const absl::optional<LanguageCode>& language,
                                  const ScriptCode* script,
                                  const RegionCode* region,
                                  const VariantList* variants,
                                  const LanguageCode& base) const;

  void CheckIntegrity() const;

 private:
  LanguageInfo();

  std::unique_ptr<LanguageInfoImpl> impl_;
};

}  // namespace i18n_identifiers

#endif  // I18N_IDENTIFIERS_LANGUAGEINFO_H_
