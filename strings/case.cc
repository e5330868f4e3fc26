#include "strings/case.h"

#include <algorithm>
#include <functional>

#include "absl/hash/hash.h"
#include "absl/strings/ascii.h"
#include "strings/memutil.h"

namespace VANTRx_strings {
namespace {

bool IsLetter(char c) { return absl::ascii_isalpha(static_cast<unsigned char>(c)); }
bool IsUpper(char c) { return absl::ascii_isupper(static_cast<unsigned char>(c)); }

}  // namespace

AsciiCapitalizationType GetAsciiCapitalization(absl::string_view s) {
  const auto next_letter = [&s](size_t from) {
    while (from < s.size() && !IsLetter(s[from])) ++from;
    return from;
  };
  const size_t first = next_letter(0);
  if (first == s.size()) return kNoAlpha;
  const bool first_upper = IsUpper(s[first]);
  const size_t second = next_letter(first + 1);
  if (second == s.size()) return first_upper ? kUpper : kLower;
  const bool second_upper = IsUpper(s[second]);
  if (!first_upper && second_upper) return kMixed;
  for (size_t i = next_letter(second + 1); i < s.size(); i = next_letter(i + 1)) {
    if (IsUpper(s[i]) != second_upper) return kMixed;
  }
  if (second_upper) return kUpper;
  return first_upper ? kFirst : kLower;
}

std::ostream& operator<<(std::ostream& os, const AsciiCapitalizationType& type) {
  switch (type) {
    case kLower:
      return os << "kLower";
    case kUpper:
      return os << "kUpper";
    case kFirst:
      return os << "kFirst";
    case kMixed:
      return os << "kMixed";
    case kNoAlpha:
      return os << "kNoAlpha";
  }
  return os << "INVALID";
}

int AsciiCaseInsensitiveCompare(absl::string_view a, absl::string_view b) {
  if (a.size() == b.size()) return memcasecmp(a.data(), b.data(), a.size());
  const int r = memcasecmp(a.data(), b.data(), std::min(a.size(), b.size()));
  if (r != 0) return r;
  return a.size() < b.size() ? -1 : 1;
}

bool AsciiCaseInsensitiveEq::operator()(absl::string_view a,
                                        absl::string_view b) const {
  return a.size() == b.size() && memcasecmp(a.data(), b.data(), a.size()) == 0;
}

size_t AsciiCaseInsensitiveHash::operator()(absl::string_view s) const {
  const std::string lower = absl::AsciiStrToLower(s);
  return absl::Hash<absl::string_view>()(lower);
}

void MakeAsciiTitlecase(std::string* s, absl::string_view delimiters) {
  bool capitalize = true;
  for (char& c : *s) {
    if (capitalize) c = absl::ascii_toupper(static_cast<unsigned char>(c));
    capitalize = delimiters.find(c) != absl::string_view::npos;
  }
}

std::string MakeAsciiTitlecase(absl::string_view s, absl::string_view delimiters) {
  std::string result(s);
  MakeAsciiTitlecase(&result, delimiters);
  return result;
}

}  // namespace VANTRx_strings

size_t VANTRx_StringPieceCaseHash::operator()(absl::string_view s) const {
  static const char salt = 0;
  return std::hash<std::string>()(absl::AsciiStrToLower(s)) ^
         reinterpret_cast<size_t>(&salt);
}
