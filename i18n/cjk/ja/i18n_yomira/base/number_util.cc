#include "i18n/cjk/ja/i18n_yomira/base/number_util.h"

#include "absl/strings/numbers.h"
#include "i18n/cjk/ja/i18n_yomira/base/util.h"

namespace i18n_yomira {

int32_t NumberUtil::SimpleAtoi(absl::string_view s) {
  int32_t value;
  return absl::SimpleAtoi(s, &value) ? value : 0;
}

bool NumberUtil::IsDecimalInteger(absl::string_view s) {
  if (s.empty()) return false;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

bool NumberUtil::IsArabicNumber(absl::string_view s) {
  if (s.empty()) return false;
  for (ConstChar32Iterator it(s); !it.Done(); it.Next()) {
    const char32 c = it.Get();
    if (!((c >= '0' && c <= '9') || (c >= 0xFF10 && c <= 0xFF19))) {
      return false;
    }
  }
  return true;
}

}  // namespace i18n_yomira
