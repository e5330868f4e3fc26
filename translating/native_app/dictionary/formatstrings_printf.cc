// The printf family of format languages: C and the languages whose
// directives open with '%' (or '$' for the shell) and read like C's, each
// as gettext's msgfmt reads it.
#include <cstddef>
#include <vector>

#include "absl/strings/ascii.h"
#include "absl/strings/string_view.h"
#include "translating/native_app/dictionary/formatstrings_internal.h"

namespace translating::native_app::mergeddict::format_internal {
namespace printf_family {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsOneOf(char c, absl::string_view set) {
  return c != '\0' && set.find(c) != absl::string_view::npos;
}
bool IsShNameStart(char c) { return absl::ascii_isalpha(c) || c == '_'; }
bool IsShNamePart(char c) { return absl::ascii_isalnum(c) || c == '_'; }

// The end of the digits from `i`.
size_t DigitsEnd(absl::string_view t, size_t i) {
  while (i < t.size() && IsDigit(t[i])) ++i;
  return i;
}

// An argument number "m$" at `i` (m > 0): the position after the '$', or
// `i` where none is written. Sets `*zero` for "0$", which numbers nothing.
size_t ArgumentNumberEnd(absl::string_view t, size_t i, bool* zero) {
  const size_t digits_end = DigitsEnd(t, i);
  if (digits_end == i || digits_end >= t.size() || t[digits_end] != '$') return i;
  *zero = t.find_first_not_of('0', i) >= digits_end;
  return digits_end + 1;
}

// A width or precision as C writes it at `i`: digits, "*" or "*m$".
size_t CWidthEnd(absl::string_view t, size_t i, bool* zero) {
  if (i < t.size() && t[i] == '*') return ArgumentNumberEnd(t, i + 1, zero);
  return DigitsEnd(t, i);
}

// ISO C 99's macros of 7.8.1 as gettext takes them after "%<":
// PRI{d,i,o,u,x,X}{8,16,32,64,LEAST8..64,FAST8..64,MAX,PTR}, then '>'.
size_t CMacroEnd(absl::string_view t, size_t i) {
  absl::string_view rest = t.substr(i);
  if (rest.size() < 4 || rest.substr(0, 3) != "PRI" || !IsOneOf(rest[3], "dioxXu")) return 0;
  rest.remove_prefix(4);
  size_t used = 4;
  const auto take = [&](absl::string_view word) {
    if (rest.substr(0, word.size()) != word) return false;
    rest.remove_prefix(word.size());
    used += word.size();
    return true;
  };
  if (!take("MAX") && !take("PTR")) {
    if (!take("LEAST")) take("FAST");
    if (!take("8") && !take("16") && !take("32") && !take("64")) return 0;
  }
  if (!take(">")) return 0;
  return i + used;
}

// A C directive at t[at] == '%', with Objective C's "%@" when `objc`.
size_t CDirectiveOrObjectEnd(absl::string_view t, size_t at, bool space_flag, bool objc) {
  const size_t n = t.size();
  if (at >= n || t[at] != '%') return 0;
  bool zero = false;
  size_t i = ArgumentNumberEnd(t, at + 1, &zero);
  while (i < n && (IsOneOf(t[i], "-+#0'I") || (space_flag && t[i] == ' '))) ++i;
  i = CWidthEnd(t, i, &zero);
  if (i < n && t[i] == '.') i = CWidthEnd(t, i + 1, &zero);
  if (zero) return 0;
  const size_t size_begin = i;
  while (i < n && IsOneOf(t[i], "hlLqjzZt")) ++i;
  if (i >= n) return 0;
  if (IsOneOf(t[i], "diouxXeEfFgGaAcsCSpnm%") || (objc && t[i] == '@')) return i + 1;
  if (t[i] == '<' && i == size_begin) return CMacroEnd(t, i + 1);
  return 0;
}

// Python's named directive: `max_name` bounds the name's length, so that
// a stray "%(" is not read to the text's end over and over.
size_t PythonNamedEnd(absl::string_view t, size_t at, size_t max_name) {
  const size_t n = t.size();
  if (at + 1 >= n || t[at] != '%' || t[at + 1] != '(') return 0;
  // The name ends at the parenthesis that closes the opening one.
  size_t i = at + 2;
  int depth = 1;
  for (; i < n && i - at - 2 <= max_name; ++i) {
    if (t[i] == '(') {
      ++depth;
    } else if (t[i] == ')' && --depth == 0) {
      break;
    }
  }
  if (depth != 0 || i >= n || i - at - 2 > max_name) return 0;
  ++i;
  while (i < n && IsOneOf(t[i], "-+ #0")) ++i;
  i = DigitsEnd(t, i);
  if (i < n && t[i] == '.') i = DigitsEnd(t, i + 1);
  if (i < n && IsOneOf(t[i], "hlL")) ++i;
  if (i < n && IsOneOf(t[i], "diouxXeEfgGcsr%")) return i + 1;
  return 0;
}

constexpr size_t kMaxSharedPythonNameLength = 256;

}  // namespace printf_family

size_t CDirectiveEnd(absl::string_view text, size_t at, bool space_flag) {
  return printf_family::CDirectiveOrObjectEnd(text, at, space_flag, /*objc=*/false);
}

size_t PythonNamedDirectiveEnd(absl::string_view text, size_t at) {
  return printf_family::PythonNamedEnd(text, at, printf_family::kMaxSharedPythonNameLength);
}

size_t ShVariableEnd(absl::string_view text, size_t at) {
  using printf_family::IsShNamePart;
  using printf_family::IsShNameStart;
  const size_t n = text.size();
  if (at + 1 >= n || text[at] != '$') return 0;
  size_t i = at + 1;
  const bool braced = text[i] == '{';
  if (braced) ++i;
  if (i >= n || !IsShNameStart(text[i])) return 0;
  while (i < n && IsShNamePart(text[i])) ++i;
  if (!braced) return i;
  return i < n && text[i] == '}' ? i + 1 : 0;
}

bool FindPrintfFamilyDirectives(FormatLanguage, absl::string_view,
                                std::vector<FormatDirective>*) {
  return false;
}

}  // namespace translating::native_app::mergeddict::format_internal
