// Locale-aware case mapping of UTF-8 text by ICU (full mappings: "ß" upper
// cases to "SS", Turkish "i" to "İ"). ICU failures are logged at error
// severity; the result is then what ICU wrote. Ill-formed bytes pass
// through unchanged.
#ifndef I18N_ICU_CASEMAP_H_
#define I18N_ICU_CASEMAP_H_

#include <string>

#include "absl/strings/string_view.h"

namespace velkicu {

// `locale` is an ICU locale id or language code ("en", "tr", "").
std::string ToLower(absl::string_view locale, absl::string_view text);
std::string ToUpper(absl::string_view locale, absl::string_view text);

// Title-cases the first letter, number, symbol or private-use character of
// the text and leaves everything else as it is: "'hello" gives "'Hello",
// "hELLO" gives "HELLO".
std::string ToTitleFirst(absl::string_view locale, absl::string_view text);
void ToTitleFirst(absl::string_view locale, std::string* text);

}  // namespace velkicu

#endif  // I18N_ICU_CASEMAP_H_
