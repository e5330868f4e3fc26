// The printf family of format languages: C and the languages whose
// directives open with '%' (or '$' for the shell) and read like C's, each
// as gettext's msgfmt reads it.
#include <cstddef>
#include <vector>

#include "absl/strings/ascii.h"
#include "absl/strings/str_split.h"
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
  size_t depth = 1;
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

// --- The languages whose directives read like C's, told apart by a table.

// Whether a width or precision may come from an argument: "*", and "*m$".
enum class Star { kNone, kPlain, kNumbered };

struct PrintfGrammar {
  bool numbered;             // "m$" after the '%'
  bool number_leading_zero;  // "01$" numbers argument 1 (else '0' is a flag)
  absl::string_view flags;
  bool padding_flag;         // PHP's "'c": pad with c
  bool vector_flag;          // Perl's "v", "*v", "*m$v"
  Star star;
  bool precision_digits;     // a '.' needs digits or a '*'
  absl::string_view sizes;   // one of these, '|' between, the longest first
  absl::string_view conversions;  // '%' among them where "%5%" is "%"
};

constexpr PrintfGrammar kPythonGrammar = {false, false, "-+ #0", false, false, Star::kPlain,
                                          false, "h|l|L", "diouxXeEfgGcsr%"};
constexpr PrintfGrammar kAwkGrammar = {true, true, "-+ #0", false, false, Star::kNumbered,
                                       false, "", "cdefgiosuxEGX%"};
constexpr PrintfGrammar kLuaGrammar = {false, false, "", false, false, Star::kNone,
                                       false, "", "acdefgioqsuxAEGX"};
constexpr PrintfGrammar kJavaScriptGrammar = {true, true, "-+ 0I", false, false, Star::kNone,
                                              false, "", "bcdfjosxX%"};
constexpr PrintfGrammar kPhpGrammar = {true, true, "0- ", true, false, Star::kNone,
                                       true, "l", "bcdefosuxX"};
constexpr PrintfGrammar kPerlGrammar = {true, false, " +-0#", false, true, Star::kNumbered,
                                        false, "I64|I32|ll|h|l|q|L|V|I", "bcdefginopsuxDEFGOUX_%"};
constexpr PrintfGrammar kTclGrammar = {true, true, " -+0#", false, false, Star::kPlain,
                                       false, "h|l", "cdefgiosuxEGX"};
constexpr PrintfGrammar kElispGrammar = {true, true, "-+ 0#", false, false, Star::kPlain,
                                         false, "", "cdefgiosxEGSX%"};
constexpr PrintfGrammar kLibrepGrammar = {true, true, "-^0+ ", false, false, Star::kNone,
                                          false, "", "cdosxSX%"};

// A width or precision from an argument at t[i] == '*', as `star` allows.
size_t StarEnd(absl::string_view t, size_t i, Star star, bool* zero) {
  if (star == Star::kNone || i >= t.size() || t[i] != '*') return i;
  if (star == Star::kPlain) return i + 1;
  return ArgumentNumberEnd(t, i + 1, zero);
}

size_t PrintfLikeEnd(const PrintfGrammar& g, absl::string_view t, size_t at) {
  const size_t n = t.size();
  if (at + 1 >= n || t[at] != '%') return 0;
  if (t[at + 1] == '%') return at + 2;
  bool zero = false;
  size_t i = at + 1;
  if (g.numbered && (g.number_leading_zero || t[i] != '0')) i = ArgumentNumberEnd(t, i, &zero);
  for (; i < n; ++i) {
    if (g.padding_flag && t[i] == '\'' && i + 1 < n) {
      ++i;  // the padding byte, whatever it is
    } else if (!IsOneOf(t[i], g.flags)) {
      break;
    }
  }
  if (g.vector_flag) {
    const size_t star_end = StarEnd(t, i, g.star, &zero);
    if (star_end < n && t[star_end] == 'v') i = star_end + 1;
  }
  if (i < n && t[i] == '*') {
    i = StarEnd(t, i, g.star, &zero);
  } else {
    i = DigitsEnd(t, i);
  }
  if (i < n && t[i] == '.') {
    ++i;
    const size_t precision_end = i < n && t[i] == '*' ? StarEnd(t, i, g.star, &zero)
                                                      : DigitsEnd(t, i);
    if (g.precision_digits && precision_end == i) return 0;
    i = precision_end;
  }
  if (zero) return 0;
  for (const absl::string_view size : absl::StrSplit(g.sizes, '|', absl::SkipEmpty())) {
    if (t.substr(i, size.size()) == size) {
      i += size.size();
      break;
    }
  }
  if (i < n && IsOneOf(t[i], g.conversions)) return i + 1;
  return 0;
}

// Python: a named directive, or one read like C's.
size_t PythonEnd(absl::string_view t, size_t at, size_t max_name) {
  if (at + 1 < t.size() && t[at + 1] == '(') return PythonNamedEnd(t, at, max_name);
  return PrintfLikeEnd(kPythonGrammar, t, at);
}

// Java's Formatter: "%n", "%%", an argument "m$" or "<" (the previous
// one's), flags, width, precision, and a conversion, "t" and "T" with a
// suffix of date and time.
size_t JavaPrintfEnd(absl::string_view t, size_t at) {
  const size_t n = t.size();
  if (at + 1 >= n || t[at] != '%') return 0;
  bool zero = false;
  size_t i = at + 1;
  if (t[i] == '<') {
    ++i;
  } else {
    i = ArgumentNumberEnd(t, i, &zero);
  }
  while (i < n && IsOneOf(t[i], "-#+ 0,(")) ++i;
  i = DigitsEnd(t, i);
  if (i < n && t[i] == '.') {
    const size_t precision_end = DigitsEnd(t, i + 1);
    if (precision_end == i + 1) return 0;
    i = precision_end;
  }
  if (zero || i >= n) return 0;
  if (IsOneOf(t[i], "bBhHsScCdoxXeEfgGaA%n")) return i + 1;
  if ((t[i] == 't' || t[i] == 'T') && i + 1 < n &&
      IsOneOf(t[i + 1], "abcdehjklmprsyzABCDFHILMNQRSTYZ")) {
    return i + 2;
  }
  return 0;
}

// Object Pascal's Format: "%" [index ":"] ["-"] [width] ["." precision]
// conversion, an index, width or precision "*" from an argument.
size_t ObjectPascalEnd(absl::string_view t, size_t at) {
  const size_t n = t.size();
  if (at + 1 >= n || t[at] != '%') return 0;
  if (t[at + 1] == '%') return at + 2;
  const auto number_end = [&](size_t i) {
    return i < n && t[i] == '*' ? i + 1 : DigitsEnd(t, i);
  };
  size_t i = number_end(at + 1);
  if (i < n && t[i] == ':') {
    ++i;
  } else {
    i = at + 1;
  }
  if (i < n && t[i] == '-') ++i;
  i = number_end(i);
  if (i < n && t[i] == '.') {
    const size_t precision_end = number_end(i + 1);
    if (precision_end == i + 1) return 0;
    i = precision_end;
  }
  if (i < n && IsOneOf(absl::ascii_tolower(t[i]), "defgmnpsux")) return i + 1;
  return 0;
}

// Ruby's format: flags, "m$", a width, a precision and a name "<name>" in
// gettext's order of checks; "{name}" ends the directive; "%" followed by
// a line end is a percent sign.
size_t RubyEnd(absl::string_view t, size_t at, size_t max_name) {
  const size_t n = t.size();
  if (at + 1 >= n || t[at] != '%') return 0;
  bool number = false;
  bool name = false;
  bool width = false;
  bool precision = false;
  bool zero = false;
  size_t i = at + 1;
  while (i < n) {
    const char c = t[i];
    if (IsOneOf(c, " #+-0")) {
      if (width || precision) return 0;
      ++i;
    } else if (IsDigit(c)) {
      const size_t digits_end = DigitsEnd(t, i);
      if (digits_end < n && t[digits_end] == '$') {
        if (number || name) return 0;
        number = true;
        i = digits_end + 1;
      } else {
        if (width || precision) return 0;
        width = true;
        i = digits_end;
      }
    } else if (c == '<' || c == '{') {
      const char close = c == '<' ? '>' : '}';
      const size_t close_at = t.substr(0, i + 1 + max_name + 1).find(close, i + 1);
      if (close_at == absl::string_view::npos || name || number) return 0;
      name = true;
      i = close_at + 1;
      if (close == '}') return i;
    } else if (c == '*') {
      if (width || precision) return 0;
      width = true;
      i = ArgumentNumberEnd(t, i + 1, &zero);
    } else if (c == '.') {
      if (precision) return 0;
      precision = true;
      ++i;
      i = i < n && t[i] == '*' ? ArgumentNumberEnd(t, i + 1, &zero) : DigitsEnd(t, i);
    } else {
      if (zero || !IsOneOf(c, "bBdiouxXeEfgGaAcps%\n")) return 0;
      return i + 1;
    }
  }
  return 0;
}

// Boost's format: "%%", "%N%", "%|spec|", and printf's directives with
// its flags, sizes and the conversions of tabulation "t" and "Tc".
size_t BoostEnd(absl::string_view t, size_t at) {
  const size_t n = t.size();
  if (at + 1 >= n || t[at] != '%') return 0;
  if (t[at + 1] == '%') return at + 2;
  size_t i = at + 1;
  const bool brackets = t[i] == '|';
  if (brackets) ++i;
  if (i < n && IsDigit(t[i]) && t[i] != '0') {
    const size_t digits_end = DigitsEnd(t, i);
    if (digits_end < n && ((!brackets && t[digits_end] == '%') || t[digits_end] == '$')) {
      if (t[digits_end] == '%') return digits_end + 1;
      i = digits_end + 1;
    }
  }
  bool zero = false;
  while (i < n && IsOneOf(t[i], " +-#0'_=hl")) ++i;
  i = i < n && t[i] == '*' ? ArgumentNumberEnd(t, i + 1, &zero) : DigitsEnd(t, i);
  if (i < n && t[i] == '.') {
    ++i;
    i = i < n && t[i] == '*' ? ArgumentNumberEnd(t, i + 1, &zero) : DigitsEnd(t, i);
  }
  while (i < n && IsOneOf(t[i], "hlL")) ++i;
  if (zero || i >= n) return 0;
  if (t[i] == 'T') {
    i += 2;  // the fill character
  } else if (IsOneOf(t[i], "cCsSidouxXeEfgGptn")) {
    ++i;
  } else if (!(brackets && t[i] == '|')) {
    return 0;
  }
  if (i > n) return 0;
  if (!brackets) return i;
  return i < n && t[i] == '|' ? i + 1 : 0;
}

// GCC's internal diagnostics: "%%", "%<", "%>", "%'", "%m", and "m$", the
// flags q + #, the sizes l ll w, a precision ".*" or ".N", and the
// conversions of C and of GCC's trees.
size_t GccInternalEnd(absl::string_view t, size_t at) {
  const size_t n = t.size();
  if (at + 1 >= n || t[at] != '%') return 0;
  if (IsOneOf(t[at + 1], "%<>'m")) return at + 2;
  bool zero = false;
  size_t i = ArgumentNumberEnd(t, at + 1, &zero);
  while (i < n) {
    if (IsOneOf(t[i], "q+#lw")) {
      ++i;
    } else if (t[i] == '.' && i + 1 < n && t[i + 1] == '*') {
      i = ArgumentNumberEnd(t, i + 2, &zero);
    } else if (t[i] == '.' && i + 1 < n && IsDigit(t[i + 1])) {
      i = DigitsEnd(t, i + 1);
    } else {
      break;
    }
  }
  if (zero || i >= n || !IsOneOf(t[i], "cdiopsuxACDEFHJKLOPQTV")) return 0;
  return i + 1;
}

// GNU Fortran's internal diagnostics: "%%", and "m$", the size l and the
// conversions c d i s u, "%C" and "%L" (a location).
size_t GfcInternalEnd(absl::string_view t, size_t at) {
  const size_t n = t.size();
  if (at + 1 >= n || t[at] != '%') return 0;
  if (t[at + 1] == '%') return at + 2;
  bool zero = false;
  size_t i = ArgumentNumberEnd(t, at + 1, &zero);
  if (i < n && t[i] == 'l') ++i;
  if (zero || i >= n || !IsOneOf(t[i], "cdisuCL")) return 0;
  return i + 1;
}

// YCP and Smalltalk: "%%" and "%1" ... "%9".
size_t DigitArgumentEnd(absl::string_view t, size_t at) {
  if (at + 1 >= t.size() || t[at] != '%') return 0;
  const char c = t[at + 1];
  return c == '%' || (c >= '1' && c <= '9') ? at + 2 : 0;
}

// The directive of `language` that opens at `at`, or 0; `max_name`
// bounds the names of Python and Ruby.
size_t DirectiveEnd(FormatLanguage language, absl::string_view t, size_t at,
                    size_t max_name) {
  switch (language) {
    case FormatLanguage::kC:
      return CDirectiveOrObjectEnd(t, at, /*space_flag=*/true, /*objc=*/false);
    case FormatLanguage::kObjC:
      return CDirectiveOrObjectEnd(t, at, /*space_flag=*/true, /*objc=*/true);
    case FormatLanguage::kPython:
      return PythonEnd(t, at, max_name);
    case FormatLanguage::kSh:
      return ShVariableEnd(t, at);
    case FormatLanguage::kAwk:
      return PrintfLikeEnd(kAwkGrammar, t, at);
    case FormatLanguage::kLua:
      return PrintfLikeEnd(kLuaGrammar, t, at);
    case FormatLanguage::kJavaScript:
      return PrintfLikeEnd(kJavaScriptGrammar, t, at);
    case FormatLanguage::kPhp:
      return PrintfLikeEnd(kPhpGrammar, t, at);
    case FormatLanguage::kPerl:
      return PrintfLikeEnd(kPerlGrammar, t, at);
    case FormatLanguage::kTcl:
      return PrintfLikeEnd(kTclGrammar, t, at);
    case FormatLanguage::kElisp:
      return PrintfLikeEnd(kElispGrammar, t, at);
    case FormatLanguage::kLibrep:
      return PrintfLikeEnd(kLibrepGrammar, t, at);
    case FormatLanguage::kGccInternal:
      return GccInternalEnd(t, at);
    case FormatLanguage::kGfcInternal:
      return GfcInternalEnd(t, at);
    case FormatLanguage::kJavaPrintf:
      return JavaPrintfEnd(t, at);
    case FormatLanguage::kObjectPascal:
      return ObjectPascalEnd(t, at);
    case FormatLanguage::kRuby:
      return RubyEnd(t, at, max_name);
    case FormatLanguage::kBoost:
      return BoostEnd(t, at);
    case FormatLanguage::kYcp:
    case FormatLanguage::kSmalltalk:
      return DigitArgumentEnd(t, at);
    default:
      return 0;
  }
}

bool IsPrintfFamily(FormatLanguage language) {
  switch (language) {
    case FormatLanguage::kPythonBrace:
    case FormatLanguage::kPerlBrace:
    case FormatLanguage::kCSharp:
    case FormatLanguage::kJava:
    case FormatLanguage::kQt:
    case FormatLanguage::kQtPlural:
    case FormatLanguage::kKde:
    case FormatLanguage::kKdeKuit:
    case FormatLanguage::kLisp:
    case FormatLanguage::kScheme:
      return false;
    default:
      return true;
  }
}

// Past a fault the text is no format string of the language, and each
// further directive is read within this many bytes, so that the reading
// stays linear however the faults repeat.
constexpr size_t kMaxLookAheadAfterFault = 256;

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

bool FindPrintfFamilyDirectives(FormatLanguage language, absl::string_view text,
                                std::vector<FormatDirective>* directives) {
  if (!printf_family::IsPrintfFamily(language)) return false;
  const char opening = language == FormatLanguage::kSh ? '$' : '%';
  // Up to the first fault each directive is read as gettext reads it, and
  // the reading goes on after it; past the fault, within a bounded window.
  bool faulty = false;
  for (size_t at = text.find(opening); at != absl::string_view::npos;
       at = text.find(opening, at)) {
    const absl::string_view window =
        faulty ? text.substr(0, at + printf_family::kMaxLookAheadAfterFault) : text;
    const size_t end = printf_family::DirectiveEnd(
        language, window, at, faulty ? printf_family::kMaxLookAheadAfterFault : window.size());
    if (end == 0) {
      faulty = true;
      ++at;
      continue;
    }
    directives->push_back({at, end});
    at = end;
  }
  return true;
}

}  // namespace translating::native_app::mergeddict::format_internal
