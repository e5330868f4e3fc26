// Number checks of the Japanese engine.
#ifndef I18N_CJK_JA_I18N_YOMIRA_BASE_NUMBER_UTIL_H_
#define I18N_CJK_JA_I18N_YOMIRA_BASE_NUMBER_UTIL_H_

#include <cstdint>

#include "absl/strings/string_view.h"

namespace i18n_yomira {

class NumberUtil {
 public:
  // The base-10 value of `s`, or 0 when it is not a 32-bit number.
  static int32_t SimpleAtoi(absl::string_view s);
  // Non-empty and only the bytes 0 ... 9.
  static bool IsDecimalInteger(absl::string_view s);
  // Non-empty and every character an ASCII or full-width digit; decoding
  // stops at the first invalid sequence, and the characters before it
  // decide.
  static bool IsArabicNumber(absl::string_view s);
};

}  // namespace i18n_yomira

#endif  // I18N_CJK_JA_I18N_YOMIRA_BASE_NUMBER_UTIL_H_
