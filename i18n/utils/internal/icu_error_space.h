// The error space "ICU": a status that keeps the Unicode library's own
// UErrorCode, printed by its ICU name, mapped to a canonical code.
#ifndef I18N_UTILS_INTERNAL_ICU_ERROR_SPACE_H_
#define I18N_UTILS_INTERNAL_ICU_ERROR_SPACE_H_

#include "absl/status/status.h"
#include "absl/strings/string_view.h"
#include "unicode/errorcode.h"
#include "unicode/utypes.h"
#include "util/task/error_space.h"

namespace i18n_utils {

inline constexpr char kIcuErrorSpaceName[] = "ICU";

const util::ErrorSpace* IcuErrorSpace();

// A status in the ICU space with `code` and `message`; warnings (negative
// codes) and U_ZERO_ERROR give OK.
absl::Status StatusFromUErrorCode(UErrorCode code, absl::string_view message);

// As StatusFromUErrorCode with the holder's code; the holder is reset to
// success, so destroying it logs nothing. `code` must not be null.
absl::Status MoveIcuErrorIntoStatus(icu::ErrorCode* code,
                                    absl::string_view message);

}  // namespace i18n_utils

#endif  // I18N_UTILS_INTERNAL_ICU_ERROR_SPACE_H_
