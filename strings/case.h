// ASCII-only case handling: capitalisation classes, case-insensitive
// comparison, equality and hashing for keyed containers, and title-casing.
// Letters are 'A'..'Z' and 'a'..'z'; every other byte is left alone.
#ifndef STRINGS_CASE_H_
#define STRINGS_CASE_H_

#include <cstddef>
#include <ostream>
#include <string>

#include "absl/strings/string_view.h"

namespace VANTRx_strings {

enum AsciiCapitalizationType {
  kLower = 0,    // every letter lower case
  kUpper = 1,    // every letter upper case
  kFirst = 2,    // first letter upper case, the later ones lower case
  kMixed = 3,    // any other mixture
  kNoAlpha = 4,  // no letters at all
};

AsciiCapitalizationType GetAsciiCapitalization(absl::string_view s);

// Writes the enumerator's name, or "INVALID".
std::ostream& operator<<(std::ostream& os, const AsciiCapitalizationType& type);

// Negative, zero or positive; on equal prefixes the shorter text comes first.
int AsciiCaseInsensitiveCompare(absl::string_view a, absl::string_view b);

struct AsciiCaseInsensitiveEq {
  bool operator()(absl::string_view a, absl::string_view b) const;
};

// Agrees with AsciiCaseInsensitiveEq.
struct AsciiCaseInsensitiveHash {
  size_t operator()(absl::string_view s) const;
};

// Upper-cases the first byte and every byte that follows one of
// `delimiters`; nothing is ever lower-cased.
void MakeAsciiTitlecase(std::string* s, absl::string_view delimiters);
std::string MakeAsciiTitlecase(absl::string_view s, absl::string_view delimiters);

}  // namespace VANTRx_strings

// A case-insensitive hash for in-memory containers only: it is salted with
// an address, so values differ between runs.
struct VANTRx_StringPieceCaseHash {
  size_t operator()(absl::string_view s) const;
};

#endif  // STRINGS_CASE_H_
