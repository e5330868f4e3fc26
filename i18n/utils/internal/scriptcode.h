// Conversions between ICU's script codes and the program's ScriptCode. The
// two numberings agree except that the common and the unknown script trade
// places: ICU's USCRIPT_COMMON is 0 and USCRIPT_UNKNOWN 103, while
// ScriptCode 0 is "Zzzz" and 103 "Zyyy".
#ifndef I18N_UTILS_INTERNAL_SCRIPTCODE_H_
#define I18N_UTILS_INTERNAL_SCRIPTCODE_H_

#include "i18n/identifiers/scriptcode.h"
#include "unicode/uscript.h"

namespace i18n_utils {

// A negative code (USCRIPT_INVALID_CODE) gives Zzzz.
i18n_identifiers::ScriptCode ScriptCodeFromUScriptCode(UScriptCode code);
UScriptCode UScriptCodeFromScriptCode(i18n_identifiers::ScriptCode code);

}  // namespace i18n_utils

#endif  // I18N_UTILS_INTERNAL_SCRIPTCODE_H_
