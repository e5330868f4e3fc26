// Converts script codes to and from their four-letter ISO 15924 texts,
// ignoring the letter case of the texts.

#ifndef I18N_IDENTIFIERS_SCRIPTCODECONVERTER_H_
#define I18N_IDENTIFIERS_SCRIPTCODECONVERTER_H_

#include <string>

#include "absl/strings/string_view.h"
#include "i18n/identifiers/codeconverter.h"
#include "i18n/identifiers/scriptcode.h"

namespace i18n_identifiers {

// ToOther of a value outside the table (198 and above, such as the scripts
// ICU added after the table) gives "Zzzz"; FromOther of an empty, non-ASCII
// or unknown text gives Zzzz (0).
class ScriptCodeConverter
    : public CaseNormalizingStringConverter<ScriptCode, ScriptCode> {
 public:
  // The process-wide converter, built on first use and never destroyed.
  static const ScriptCodeConverter* GetSingleton();

  // ILL_FORMED unless the whole text is four ASCII letters; then VALID when
  // the script is in the table, else UNKNOWN.
  CodeStatus GetStatusFromOther(absl::string_view text) const;
  CodeStatus GetStatusFromOther(const std::string& text) const override;
  // VALID for the values of the table, ILL_FORMED for any other.
  CodeStatus GetStatus(ScriptCode code) const override;
  ScriptCode GetUnknown() const override { return Zzzz; }

 private:
  ScriptCodeConverter();
};

}  // namespace i18n_identifiers

#endif  // I18N_IDENTIFIERS_SCRIPTCODECONVERTER_H_
