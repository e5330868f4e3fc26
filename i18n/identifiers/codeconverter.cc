#include "i18n/identifiers/codeconverter.h"

#include "absl/log/log.h"
#include "absl/strings/ascii.h"

namespace i18n_identifiers {
namespace codeconverter_internal {
namespace {

bool IsAscii(char c) { return (static_cast<unsigned char>(c) & 0x80) == 0; }

}  // namespace

std::string NormalizeCase(absl::string_view text, int letter_case) {
  std::string result(text);
  for (char c : result) {
    if (!IsAscii(c)) {
      LOG(ERROR) << "Non-ASCII identifier code: " << c;
      return result;
    }
  }
  for (size_t i = 0; i < result.size(); ++i) {
    const bool upper = letter_case == 0 || (letter_case == 1 && i == 0);
    result[i] = upper ? absl::ascii_toupper(result[i])
                      : absl::ascii_tolower(result[i]);
  }
  return result;
}

bool IsNonEmptyAscii(absl::string_view text) {
  if (text.empty()) return false;
  for (char c : text) {
    if (!IsAscii(c)) return false;
  }
  return true;
}

}  // namespace codeconverter_internal
}  // namespace i18n_identifiers
