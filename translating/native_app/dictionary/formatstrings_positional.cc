// The directives of the format languages whose arguments are named or
// numbered where they stand: Python's and Perl's brace fields, C#'s and
// Java's MessageFormat's braces, Qt's and KDE's "%1", and the tilde
// directives of Lisp and Scheme.
#include "translating/native_app/dictionary/formatstrings_internal.h"

#include <algorithm>

namespace translating::native_app::mergeddict::format_internal {
namespace positional_scan {

// Past this a "{" opens no brace field: a stray one in a long text is not
// scanned to its end over and over.
constexpr size_t kMaxBraceFieldLength = 128;

bool IsAsciiDigit(char c) { return c >= '0' && c <= '9'; }
bool IsAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsOneOf(char c, absl::string_view set) {
  return c != '\0' && set.find(c) != absl::string_view::npos;
}

// A brace field's name or attribute: Python's identifiers (non-ASCII ones
// among them) and numbers, and the "-" of names such as "{file-name}".
bool IsFieldNameByte(char c) {
  return IsAsciiLetter(c) || IsAsciiDigit(c) || c == '_' || c == '-' ||
         static_cast<unsigned char>(c) >= 0x80;
}

size_t FieldNameEnd(absl::string_view t, size_t i) {
  while (i < t.size() && IsFieldNameByte(t[i])) ++i;
  return i;
}

// The field name with its attributes and indexes, "0", "user.name",
// "x[1]", "" (Python numbers an empty one itself): where it ends, or 0.
size_t FieldReferenceEnd(absl::string_view t, size_t i) {
  i = FieldNameEnd(t, i);
  while (i < t.size()) {
    if (t[i] == '.') {
      const size_t end = FieldNameEnd(t, i + 1);
      if (end == i + 1) return 0;
      i = end;
    } else if (t[i] == '[') {
      size_t end = i + 1;
      while (end < t.size() && !IsOneOf(t[end], "[]{}\n")) ++end;
      if (end == i + 1 || end >= t.size() || t[end] != ']') return 0;
      i = end + 1;
    } else {
      break;
    }
  }
  return i;
}

// A conversion "!r", "!s" or "!a" at t[i] if there is one: where it ends.
size_t ConversionEnd(absl::string_view t, size_t i) {
  if (i + 1 < t.size() && t[i] == '!' && IsOneOf(t[i + 1], "rsa")) return i + 2;
  return i;
}

// A field nested in a format specification, "{width}" of "{0:{width}}":
// no further nesting. Its end, or 0.
size_t NestedBraceFieldEnd(absl::string_view t, size_t at) {
  size_t i = FieldReferenceEnd(t, at + 1);
  if (i == 0) return 0;
  i = ConversionEnd(t, i);
  if (i < t.size() && t[i] == ':') {
    ++i;
    while (i < t.size() && !IsOneOf(t[i], "{}\n")) ++i;
  }
  return i < t.size() && t[i] == '}' ? i + 1 : 0;
}

// The rest of a format specification from t[i] with the field's closing
// brace, nested fields among it: where the field ends, or 0.
size_t FormatSpecificationEnd(absl::string_view t, size_t i) {
  while (i < t.size() && t[i] != '}') {
    if (t[i] == '\n') return 0;
    if (t[i] != '{') {
      ++i;
    } else if (i + 1 < t.size() && t[i + 1] == '{') {
      i += 2;  // gettext reads "{0:{{}" so
    } else {
      i = NestedBraceFieldEnd(t, i);
      if (i == 0) return 0;
    }
  }
  return i < t.size() ? i + 1 : 0;
}

// The handlebars-like "{{ name }}" of interface text.
size_t DoubleBraceNameEnd(absl::string_view t, size_t at) {
  size_t i = at + 2;
  while (i < t.size() && t[i] == ' ') ++i;
  if (i >= t.size() || !(IsAsciiLetter(t[i]) || t[i] == '_')) return 0;
  while (i < t.size() && (IsAsciiLetter(t[i]) || IsAsciiDigit(t[i]) || IsOneOf(t[i], "_.-"))) {
    ++i;
  }
  while (i < t.size() && t[i] == ' ') ++i;
  return i + 1 < t.size() && t[i] == '}' && t[i + 1] == '}' ? i + 2 : 0;
}

}  // namespace positional_scan

size_t QtDirectiveEnd(absl::string_view text, size_t at) {
  using positional_scan::IsAsciiDigit;
  size_t i = at + 1;
  if (at >= text.size() || text[at] != '%' || i >= text.size()) return 0;
  if (text[i] == 'L') ++i;
  if (i >= text.size()) return 0;
  // The number of a tr() with a count; "%L" is a no-op flag there.
  if (text[i] == 'n') return i + 1;
  // QString::arg reads one or two digits: "%100" is "%10" before a "0";
  // "%0" and "%05" count too, as the lowest argument and "%5".
  if (!IsAsciiDigit(text[i])) return 0;
  ++i;
  if (i < text.size() && IsAsciiDigit(text[i])) ++i;
  return i;
}

size_t BraceFieldEnd(absl::string_view text, size_t at) {
  if (at >= text.size() || text[at] != '{') return 0;
  const absl::string_view t =
      text.substr(0, std::min(text.size(), at + positional_scan::kMaxBraceFieldLength));
  // "{{" is a literal brace, unless it opens a "{{ name }}".
  if (at + 1 < t.size() && t[at + 1] == '{') return positional_scan::DoubleBraceNameEnd(t, at);
  size_t i = positional_scan::FieldReferenceEnd(t, at + 1);
  if (i == 0) return 0;
  i = positional_scan::ConversionEnd(t, i);
  if (i >= t.size() || t[i] != ':') return i < t.size() && t[i] == '}' ? i + 1 : 0;
  ++i;
  // gettext reads any byte before an alignment as its fill, a "}" or a
  // line break too: "{0:}<5}".
  if (i + 1 < t.size() && t[i] != '{' && positional_scan::IsOneOf(t[i + 1], "<>=^")) {
    const size_t end = positional_scan::FormatSpecificationEnd(t, i + 2);
    if (end != 0 || t[i] != '}') return end;
  }
  return positional_scan::FormatSpecificationEnd(t, i);
}

bool FindPositionalFamilyDirectives(FormatLanguage, absl::string_view,
                                    std::vector<FormatDirective>*) {
  return false;
}

}  // namespace translating::native_app::mergeddict::format_internal
