// ISO 4217 currency codes as compact values.

#ifndef I18N_IDENTIFIERS_CURRENCYCODE_H_
#define I18N_IDENTIFIERS_CURRENCYCODE_H_

#include <cstring>
#include <utility>

#include "absl/strings/string_view.h"

namespace i18n_identifiers {

// Three ASCII letters followed by a zero byte. "XXX" is the unknown
// currency.
class CurrencyCode {
 public:
  // Walks the table of known currencies: "XXX", then the ISO 4217 codes,
  // current and withdrawn, in alphabetical order. Every call after the last
  // entry returns "XXX".
  class Iterator {
   public:
    CurrencyCode Next();

   private:
    int count_ = 0;
  };

  // The first three characters of `text` (padded with NULs when shorter).
  explicit CurrencyCode(absl::string_view text) : code_{} {
    std::memcpy(code_, text.data(), text.size() < 3 ? text.size() : 3);
  }

  // The three letters.
  absl::string_view text() const {
    return absl::string_view(code_, std::strlen(code_));
  }

  friend bool operator==(const CurrencyCode& a, const CurrencyCode& b) {
    return std::memcmp(a.code_, b.code_, sizeof(a.code_)) == 0;
  }
  friend bool operator!=(const CurrencyCode& a, const CurrencyCode& b) {
    return !(a == b);
  }
  template <typename H>
  friend H AbslHashValue(H h, const CurrencyCode& code) {
    return H::combine(std::move(h), code.text());
  }

 private:
  char code_[4];
};

}  // namespace i18n_identifiers

#endif  // I18N_IDENTIFIERS_CURRENCYCODE_H_
