// Converts between the language enumeration (i18n::languages::Language) and
// language codes. Fixed tables give the exact correspondences; a code that
// they do not name can be given its nearest enumeration value by a language
// matcher, and such answers are remembered in a bounded cache.

#ifndef I18N_IDENTIFIERS_LANGENCLANGUAGECODECONVERTER_H_
#define I18N_IDENTIFIERS_LANGENCLANGUAGECODECONVERTER_H_

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "absl/base/thread_annotations.h"
#include "absl/container/flat_hash_map.h"
#include "absl/synchronization/mutex.h"
#include "i18n/identifiers/codeconverter.h"
#include "i18n/identifiers/languagecode.h"
#include "i18n/identifiers/languagecodeconverter.h"
#include "i18n/languages/internal/languages.h"

namespace i18n_identifiers {

class LanguageMatcher;

class LanguageEnumLanguageCodeConverter
    : public CodeConverter<const LanguageCode&, i18n::languages::Language,
                           const LanguageCode&, i18n::languages::Language> {
 public:
  // The process-wide converter, built on first use and never destroyed.
  static const LanguageEnumLanguageCodeConverter* GetSingleton();

  LanguageEnumLanguageCodeConverter(const LanguageEnumLanguageCodeConverter&) =
      delete;
  LanguageEnumLanguageCodeConverter& operator=(
      const LanguageEnumLanguageCodeConverter&) = delete;
  ~LanguageEnumLanguageCodeConverter() override;

  // The value the tables give the code ("iw" and "he" give HEBREW), else
  // UNKNOWN_LANGUAGE.
  i18n::languages::Language ToOther(const LanguageCode& code) const override;
  // The code of the value; "und" for a value outside the enumeration.
  const LanguageCode& FromOther(
      i18n::languages::Language language) const override;
  // ILL_FORMED for a value outside the enumeration, else the status of its
  // code.
  CodeStatus GetStatusFromOther(
      i18n::languages::Language language) const override;
  // UNKNOWN for a code other than "und" that the tables do not name, else
  // the language-code parser's status of the code.
  CodeStatus GetStatus(const LanguageCode& code) const override;
  // "und".
  const LanguageCode& GetUnknown() const override;

  // The exact value when there is one, else the nearest one by language
  // matching ("en-GB" gives ENGLISH); UNKNOWN_LANGUAGE when nothing is near.
  virtual i18n::languages::Language ToOtherBestMatch(
      const LanguageCode& code) const;

 private:
  friend class LanguageEnumLanguageCodeConverterPeer;

  struct LookupValue {
    bool exact;  // from the tables, not a remembered best match
    i18n::languages::Language language;
  };

  LanguageEnumLanguageCodeConverter();

  void SetToOther(const LanguageCode& code, i18n::languages::Language language)
      ABSL_EXCLUSIVE_LOCKS_REQUIRED(mutex_);
  void SetFromOther(i18n::languages::Language language,
                    const LanguageCode& code);

  const LanguageCodeConverter* language_code_converter_;
  std::vector<LanguageCode> from_other_;
  mutable absl::Mutex mutex_;
  mutable absl::flat_hash_map<std::string, LookupValue> to_other_
      ABSL_GUARDED_BY(mutex_);
  // How large remembered best matches may make to_other_.
  size_t cache_limit_ = 0;
  std::unique_ptr<LanguageMatcher> matcher_ ABSL_GUARDED_BY(mutex_);
};

// The value of the code with the three Portuguese values told apart: "pt"
// and "pt-Latn" give PORTUGUESE, "pt-BR" PORTUGUESE_B, "pt-PT"
// PORTUGUESE_P; everything else is ToOtherBestMatch.
i18n::languages::Language TavexEnumFromLanguageCode(const LanguageCode& code);
// The code of the value, with PORTUGUESE as "pt", CHINESE as "zh-CN",
// CHINESE_T as "zh-TW" and PORTUGUESE_B as "pt-BR".
const LanguageCode& TavexLanguageCodeFromEnum(
    i18n::languages::Language language);
// ToOtherBestMatch, and for six language-script pairs that it leaves
// unknown ("ru-Latn", "el-Latn", ...) their language.
i18n::languages::Language HackEnumFromLangIdLanguageCode(
    const LanguageCode& code);

}  // namespace i18n_identifiers

#endif  // I18N_IDENTIFIERS_LANGENCLANGUAGECODECONVERTER_H_
