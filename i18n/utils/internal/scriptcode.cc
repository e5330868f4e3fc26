#include "i18n/utils/internal/scriptcode.h"

namespace i18n_utils {

i18n_identifiers::ScriptCode ScriptCodeFromUScriptCode(UScriptCode code) {
  if (code < 0 || code == USCRIPT_UNKNOWN) return i18n_identifiers::Zzzz;
  if (code == USCRIPT_COMMON) return i18n_identifiers::Zyyy;
  return static_cast<i18n_identifiers::ScriptCode>(code & 0xFF);
}

UScriptCode UScriptCodeFromScriptCode(i18n_identifiers::ScriptCode code) {
  switch (code) {
    case i18n_identifiers::Zzzz:
      return USCRIPT_UNKNOWN;
    case i18n_identifiers::Zyyy:
      return USCRIPT_COMMON;
    default:
      return static_cast<UScriptCode>(code);
  }
}

}  // namespace i18n_utils
