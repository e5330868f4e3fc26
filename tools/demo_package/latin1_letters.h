// Letter case of the word lists' words, for ASCII and the Latin-1 letters
// of two UTF-8 bytes (C3 80..9E capitals, C3 A0..BE small letters, but for
// ×, ÷ and ß): what the package writer folds and compares.
#ifndef TOOLS_DEMO_PACKAGE_LATIN1_LETTERS_H_
#define TOOLS_DEMO_PACKAGE_LATIN1_LETTERS_H_

#include <string>

#include "absl/strings/ascii.h"
#include "absl/strings/string_view.h"

namespace translating::native_app::mergeddict::demo {

// The word with its first letter's case swapped, for ASCII and the Latin-1
// letters (two UTF-8 bytes, C3 80..9E and C3 A0..BE but for ×, ÷ and ß).
inline std::string WithFirstCaseSwapped(absl::string_view word) {
  std::string swapped(word);
  if (swapped.empty()) return swapped;
  const auto lead = static_cast<unsigned char>(swapped[0]);
  if (absl::ascii_isalpha(lead)) {
    swapped[0] = static_cast<char>(lead ^ 0x20);
  } else if (lead == 0xC3 && swapped.size() >= 2) {
    const auto next = static_cast<unsigned char>(swapped[1]);
    if (next >= 0x80 && next <= 0xBE && next != 0x97 && next != 0xB7 &&
        next != 0x9F) {
      swapped[1] = static_cast<char>(next ^ 0x20);
    }
  }
  return swapped;
}

// The word in lower case, for ASCII and the Latin-1 letters.
inline std::string InLowerCase(absl::string_view word) {
  std::string lower(word);
  for (size_t i = 0; i < lower.size(); ++i) {
    const auto byte = static_cast<unsigned char>(lower[i]);
    if (absl::ascii_isupper(byte)) {
      lower[i] = static_cast<char>(byte ^ 0x20);
    } else if (byte == 0xC3 && i + 1 < lower.size()) {
      const auto next = static_cast<unsigned char>(lower[i + 1]);
      if (next >= 0x80 && next <= 0x9E && next != 0x97) {
        lower[i + 1] = static_cast<char>(next ^ 0x20);
      }
      ++i;
    }
  }
  return lower;
}

inline bool StartsInLowerCase(absl::string_view text) {
  if (text.empty()) return false;
  const auto lead = static_cast<unsigned char>(text[0]);
  if (lead == 0xC3 && text.size() >= 2) {
    const auto next = static_cast<unsigned char>(text[1]);
    return next >= 0xA0 && next <= 0xBE && next != 0xB7;
  }
  return absl::ascii_islower(lead);
}

}  // namespace translating::native_app::mergeddict::demo

#endif  // TOOLS_DEMO_PACKAGE_LATIN1_LETTERS_H_
