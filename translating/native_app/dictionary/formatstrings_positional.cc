// The directives of the format languages whose arguments are named or
// numbered where they stand: Python's and Perl's brace fields, C#'s and
// Java's MessageFormat's braces, Qt's and KDE's "%1", and the tilde
// directives of Lisp and Scheme.
#include "translating/native_app/dictionary/formatstrings_internal.h"

#include <algorithm>

#include "absl/strings/str_replace.h"

namespace translating::native_app::mergeddict::format_internal {
namespace positional_scan {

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

size_t BraceFieldReader::FieldEnd(size_t at) {
  const absl::string_view t = text_;
  if (at >= t.size() || t[at] != '{') return 0;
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
    const size_t end = FormatPartEnd(i + 2);
    if (end != 0 || t[i] != '}') return end;
  }
  return FormatPartEnd(i);
}

size_t BraceFieldReader::FormatPartEnd(size_t at) {
  const absl::string_view t = text_;
  if (format_part_end_.empty()) format_part_end_.assign(t.size() + 1, 0);
  passed_.clear();
  size_t i = at;
  size_t end = 0;
  while (true) {
    if (format_part_end_[i] != 0) {
      end = format_part_end_[i] - 1;
      break;
    }
    passed_.push_back(i);
    if (i >= t.size() || t[i] == '\n') break;
    if (t[i] == '}') {
      end = i + 1;
      break;
    }
    if (t[i] != '{') {
      ++i;
    } else if (i + 1 < t.size() && t[i + 1] == '{') {
      i += 2;  // gettext reads "{0:{{}" so
    } else {
      i = positional_scan::NestedBraceFieldEnd(t, i);
      if (i == 0) break;
    }
  }
  for (const size_t passed : passed_) format_part_end_[passed] = end + 1;
  return end;
}

namespace positional_grammars {

using positional_scan::IsAsciiDigit;
using positional_scan::IsAsciiLetter;
using positional_scan::IsOneOf;
using Directives = std::vector<FormatDirective>;

void Add(size_t begin, size_t end, Directives* directives) {
  directives->push_back({begin, end});
}

// The next occurrence of a needle from positions that mostly grow: each
// byte of the text is read about once however often it is asked for, so
// that a text of many unclosed openings is read in linear time.
class ForwardFinder {
 public:
  ForwardFinder(absl::string_view text, absl::string_view needle)
      : text_(text), needle_(needle) {}
  size_t Find(size_t from) {
    if (!(asked_ && from >= from_ && from <= found_)) {
      found_ = text_.find(needle_, from);
      from_ = from;
      asked_ = true;
    }
    return found_;
  }

 private:
  absl::string_view text_;
  absl::string_view needle_;
  bool asked_ = false;
  size_t from_ = 0;
  size_t found_ = 0;
};

// --- Python's str.format: "{0}", "{name!r:>10}", "{{", "}}".
void FindPythonBraceDirectives(absl::string_view t, Directives* out) {
  BraceFieldReader fields(t);
  for (size_t i = 0; i < t.size();) {
    size_t end = 0;
    if (t[i] == '{') {
      end = fields.FieldEnd(i);
      if (end == 0 && i + 1 < t.size() && t[i + 1] == '{') end = i + 2;
    } else if (t[i] == '}' && i + 1 < t.size() && t[i + 1] == '}') {
      end = i + 2;
    }
    if (end != 0) {
      Add(i, end, out);
      i = end;
    } else {
      ++i;
    }
  }
}

// --- Perl's Locale::TextDomain: "{name}" of an identifier, nothing else.
void FindPerlBraceDirectives(absl::string_view t, Directives* out) {
  for (size_t i = 0; i < t.size(); ++i) {
    if (t[i] != '{' || i + 1 >= t.size() || !(IsAsciiLetter(t[i + 1]) || t[i + 1] == '_')) {
      continue;
    }
    size_t end = i + 2;
    while (end < t.size() && (IsAsciiLetter(t[end]) || IsAsciiDigit(t[end]) || t[end] == '_')) {
      ++end;
    }
    if (end < t.size() && t[end] == '}') {
      Add(i, end + 1, out);
      i = end;
    }
  }
}

// --- C#'s String.Format: "{0}", "{0,-8:yyyy-MM-dd}", "{{", "}}"; the
// blanks that .NET allows around the alignment too.
void FindCSharpDirectives(absl::string_view t, Directives* out) {
  ForwardFinder closing(t, "}");
  for (size_t i = 0; i < t.size();) {
    size_t end = 0;
    if (i + 1 < t.size() && t[i] == t[i + 1] && (t[i] == '{' || t[i] == '}')) {
      end = i + 2;
    } else if (t[i] == '{') {
      size_t j = i + 1;
      const size_t digits = j;
      while (j < t.size() && IsAsciiDigit(t[j])) ++j;
      bool fits = j > digits;
      while (fits && j < t.size() && t[j] == ' ') ++j;
      if (fits && j < t.size() && t[j] == ',') {
        ++j;
        while (j < t.size() && t[j] == ' ') ++j;
        if (j < t.size() && t[j] == '-') ++j;
        const size_t width = j;
        while (j < t.size() && IsAsciiDigit(t[j])) ++j;
        fits = j > width;
        while (fits && j < t.size() && t[j] == ' ') ++j;
      }
      if (fits && j < t.size() && t[j] == ':') j = closing.Find(j);
      if (fits && j < t.size() && t[j] == '}') end = j + 1;
    }
    if (end != 0) {
      Add(i, end, out);
      i = end;
    } else {
      ++i;
    }
  }
}

// --- Java's MessageFormat: "{0}", "{1,number,#.##}", "{0,choice,0#no
// files|1#one file|1<{0} files}", "''" for an apostrophe and '...' quoting
// braces. A choice gives its limits and sub-formats as directives of their
// own, "{0,choice,0#", "|1#", "|1<", "{0}", "}", so that the texts among
// them are read as text; any other element is one directive.
class JavaMessageFormat {
 public:
  explicit JavaMessageFormat(absl::string_view text) : t_(text) {
    // Each "{" with the "}" that closes it, as MessageFormat counts braces
    // (quotes inside an element count for nothing).
    std::vector<size_t> open;
    for (size_t i = 0; i < t_.size(); ++i) {
      if (t_[i] == '{') {
        open.push_back(pairs_.size());
        pairs_.push_back({i, absl::string_view::npos});
      } else if (t_[i] == '}' && !open.empty()) {
        pairs_[open.back()].end = i;
        open.pop_back();
      }
    }
  }

  void Find(Directives* out) {
    bool faulty = false;
    ScanMessage(0, t_.size(), 0, out, &faulty);
  }

 private:
  // Nested choices deeper than this are each one directive.
  static constexpr int kMaxChoiceDepth = 8;

  // The "}" that closes the "{" at `open`, or npos.
  size_t CloseOf(size_t open) const {
    const auto it = std::lower_bound(
        pairs_.begin(), pairs_.end(), open,
        [](const FormatDirective& pair, size_t at) { return pair.begin < at; });
    return it != pairs_.end() && it->begin == open ? it->end : absl::string_view::npos;
  }

  // The end of the section that a lone quote at t_[at] opens: past the
  // next lone quote, or `end` ("''" inside it is an apostrophe).
  size_t QuotedEnd(size_t at, size_t end) const {
    for (size_t i = at + 1; i < end; ++i) {
      if (t_[i] != '\'') continue;
      if (i + 1 < end && t_[i + 1] == '\'') {
        ++i;
      } else {
        return i + 1;
      }
    }
    return end;
  }

  // Reads a message from `i` to `end`. A brace without its partner inside
  // `end` sets `faulty`.
  void ScanMessage(size_t i, size_t end, int depth, Directives* out, bool* faulty) {
    while (i < end) {
      const char c = t_[i];
      if (c == '\'') {
        const size_t quoted = i + 1 < end && t_[i + 1] == '\'' ? i + 2 : QuotedEnd(i, end);
        Add(i, quoted, out);
        i = quoted;
      } else if (c == '{') {
        const size_t close = CloseOf(i);
        if (close == absl::string_view::npos || close >= end) {
          *faulty = true;
          ++i;
          continue;
        }
        AddElement(i, close, depth, out);
        i = close + 1;
      } else {
        if (c == '}') *faulty = true;
        ++i;
      }
    }
  }

  void AddElement(size_t open, size_t close, int depth, Directives* out) {
    size_t i = open + 1;
    while (i < close && IsAsciiDigit(t_[i])) ++i;
    const size_t pattern = ChoicePatternBegin(i, close);
    if (i > open + 1 && pattern != 0 && depth < kMaxChoiceDepth) {
      const size_t before = out->size();
      if (AddChoice(open, pattern, close, depth, out)) return;
      out->resize(before);
    }
    Add(open, close + 1, out);
  }

  // After an element's number: where a choice's pattern begins (past
  // ",choice,", blanks around the keyword allowed as Java allows them),
  // or 0.
  size_t ChoicePatternBegin(size_t i, size_t close) const {
    const auto skip_blanks = [&](size_t j) {
      while (j < close && t_[j] == ' ') ++j;
      return j;
    };
    i = skip_blanks(i);
    if (i >= close || t_[i] != ',') return 0;
    i = skip_blanks(i + 1);
    constexpr absl::string_view kChoice = "choice";
    if (close - i < kChoice.size()) return 0;
    for (size_t k = 0; k < kChoice.size(); ++k) {
      if ((t_[i + k] | 0x20) != kChoice[k]) return 0;
    }
    i = skip_blanks(i + kChoice.size());
    return i < close && t_[i] == ',' ? i + 1 : 0;
  }

  // The limit of a choice and its separator "#" or "<" from `i`, as
  // gettext reads them (quotes and backslash escapes in the limit; a "≤",
  // a separator to Java, gettext 0.21 takes for part of the limit): where
  // the choice's text begins, or 0.
  size_t LimitEnd(size_t i, size_t end) const {
    const size_t begin = i;
    bool quoting = false;
    while (i < end) {
      const char c = t_[i];
      if (!quoting && (c == '#' || c == '<' || c == '|')) break;
      if (c == '\\') {
        i += i + 1 < end ? 2 : 1;
      } else if (c == '\'') {
        if (i + 1 < end && t_[i + 1] == '\'') {
          i += 2;
        } else {
          quoting = !quoting;
          ++i;
        }
      } else {
        ++i;
      }
    }
    if (i == begin || i >= end || t_[i] == '|') return 0;
    return i + 1;
  }

  // Where a choice's text from `i` ends: at the next "|" outside quotes,
  // braces or not (ChoiceFormat splits the pattern before it reads the
  // texts), or at `end`.
  size_t ChoiceTextEnd(size_t i, size_t end) const {
    bool quoting = false;
    for (; i < end; ++i) {
      if (t_[i] == '\'') {
        if (i + 1 < end && t_[i + 1] == '\'') {
          ++i;
        } else {
          quoting = !quoting;
        }
      } else if (t_[i] == '|' && !quoting) {
        break;
      }
    }
    return i;
  }

  // The pieces of "{N,choice,PATTERN}"; false where the pattern is none
  // that ChoiceFormat reads, or a choice's text holds a brace without its
  // partner.
  bool AddChoice(size_t open, size_t pattern, size_t close, int depth, Directives* out) {
    if (pattern == close) return false;
    // Where the next piece begins: at the "{" of the element, then at the
    // "|" before each further limit.
    size_t piece = open;
    for (size_t i = pattern; i < close;) {
      const size_t text = LimitEnd(i, close);
      if (text == 0) return false;
      Add(piece, text, out);
      piece = ChoiceTextEnd(text, close);
      bool faulty = false;
      ScanMessage(text, piece, depth + 1, out, &faulty);
      if (faulty) return false;
      i = piece + 1;
    }
    // The "}", with a "|" that ends the pattern ("0#a|}").
    Add(std::min(piece, close), close + 1, out);
    return true;
  }

  absl::string_view t_;
  // Each "{" and the "}" that closes it (npos where none), in text order.
  std::vector<FormatDirective> pairs_;
};

// --- Qt: QString::arg's "%1".."%99" and "%L1", tr()'s count "%n".
void FindQtDirectives(absl::string_view t, Directives* out) {
  for (size_t i = 0; i < t.size(); ++i) {
    if (t[i] != '%') continue;
    const size_t end = QtDirectiveEnd(t, i);
    if (end != 0) {
      Add(i, end, out);
      i = end - 1;
    }
  }
}

// --- KDE's ki18n: "%1", "%2", ... with as many digits as follow.
size_t KdeDirectiveEnd(absl::string_view t, size_t at) {
  if (at + 1 >= t.size() || t[at] != '%' || t[at + 1] < '1' || t[at + 1] > '9') return 0;
  size_t i = at + 2;
  while (i < t.size() && IsAsciiDigit(t[i])) ++i;
  return i;
}

void FindKdeDirectives(absl::string_view t, Directives* out) {
  for (size_t i = 0; i < t.size(); ++i) {
    const size_t end = KdeDirectiveEnd(t, i);
    if (end != 0) {
      Add(i, end, out);
      i = end - 1;
    }
  }
}

// --- KDE's KUIT: "%1" and the XML markup gettext reads the text as: tags
// ("<filename>", "</b>", "<link url=\"%2\">", "<br/>"), comments, CDATA
// sections, processing instructions and character references ("&lt;").
bool IsXmlBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
bool IsXmlNameStart(char c) {
  return IsAsciiLetter(c) || c == '_' || c == ':' || static_cast<unsigned char>(c) >= 0x80;
}
bool IsXmlNameByte(char c) { return IsXmlNameStart(c) || IsAsciiDigit(c) || c == '-' || c == '.'; }

size_t XmlNameEnd(absl::string_view t, size_t i) {
  if (i >= t.size() || !IsXmlNameStart(t[i])) return 0;
  while (i < t.size() && IsXmlNameByte(t[i])) ++i;
  return i;
}

size_t XmlBlanksEnd(absl::string_view t, size_t i) {
  while (i < t.size() && IsXmlBlank(t[i])) ++i;
  return i;
}

// A start, end or empty-element tag at t[at] == '<': its end, or 0. An
// attribute's value holds no "<", so no tag is read past the next one.
size_t XmlTagEnd(absl::string_view t, size_t at) {
  const bool closing = at + 1 < t.size() && t[at + 1] == '/';
  size_t i = XmlNameEnd(t, at + (closing ? 2 : 1));
  if (i == 0) return 0;
  while (!closing) {
    const size_t name = XmlBlanksEnd(t, i);
    const size_t name_end = name > i ? XmlNameEnd(t, name) : 0;
    if (name_end == 0) break;
    size_t j = XmlBlanksEnd(t, name_end);
    if (j >= t.size() || t[j] != '=') return 0;
    j = XmlBlanksEnd(t, j + 1);
    if (j >= t.size() || (t[j] != '"' && t[j] != '\'')) return 0;
    const char quote = t[j];
    for (++j; j < t.size() && t[j] != quote; ++j) {
      if (t[j] == '<') return 0;
    }
    if (j >= t.size()) return 0;
    i = j + 1;
  }
  i = XmlBlanksEnd(t, i);
  if (!closing && i < t.size() && t[i] == '/') ++i;
  return i < t.size() && t[i] == '>' ? i + 1 : 0;
}

// "&lt;", "&#160;", "&#xA0;" at t[at] == '&': its end, or 0.
size_t XmlReferenceEnd(absl::string_view t, size_t at) {
  size_t i = at + 1;
  if (i < t.size() && t[i] == '#') {
    ++i;
    const bool hex = i < t.size() && t[i] == 'x';
    if (hex) ++i;
    const size_t digits = i;
    while (i < t.size() && (IsAsciiDigit(t[i]) || (hex && IsOneOf(t[i] | 0x20, "abcdef")))) ++i;
    if (i == digits) return 0;
  } else {
    i = XmlNameEnd(t, i);
    if (i == 0) return 0;
  }
  return i < t.size() && t[i] == ';' ? i + 1 : 0;
}

// The XML markup that runs to a terminator of its own: comments, CDATA
// sections, processing instructions.
class XmlSections {
 public:
  explicit XmlSections(absl::string_view text)
      : t_(text),
        kinds_{{"<!--", ForwardFinder(text, "-->"), 3},
               {"<![CDATA[", ForwardFinder(text, "]]>"), 3},
               {"<?", ForwardFinder(text, "?>"), 2}} {}

  // The end of the section that opens at t[at] == '<', or 0.
  size_t EndOf(size_t at) {
    for (Kind& kind : kinds_) {
      if (t_.substr(at, kind.opening.size()) != kind.opening) continue;
      const size_t found = kind.closing.Find(at + kind.opening.size());
      return found == absl::string_view::npos ? 0 : found + kind.closing_size;
    }
    return 0;
  }

 private:
  struct Kind {
    absl::string_view opening;
    ForwardFinder closing;
    size_t closing_size;
  };
  absl::string_view t_;
  Kind kinds_[3];
};

void FindKdeKuitDirectives(absl::string_view t, Directives* out) {
  XmlSections sections(t);
  for (size_t i = 0; i < t.size();) {
    size_t end = 0;
    if (t[i] == '%') {
      end = KdeDirectiveEnd(t, i);
    } else if (t[i] == '&') {
      end = XmlReferenceEnd(t, i);
    } else if (t[i] == '<') {
      end = XmlTagEnd(t, i);
      if (end == 0) end = sections.EndOf(i);
    }
    if (end != 0) {
      Add(i, end, out);
      i = end;
    } else {
      ++i;
    }
  }
}

// --- Common Lisp's and Guile's format: "~a", "~10,'0d", "~:@[", "~{",
// "~}", "~%", "~~", Lisp's "~/name/": a tilde, parameters (numbers, 'c,
// v, #) separated by commas, the modifiers ":" and "@", and the
// directive's character.
struct TildeDialect {
  absl::string_view directives;
  bool named_calls;  // "~/package:function/"
};
constexpr TildeDialect kLispDirectives = {
    "!$%&*?ABCDEFGIOPRSTWX_abcdefgioprstwx|~\n<>[](){};^", true};
constexpr TildeDialect kSchemeDirectives = {
    "!$%&*/?ABCDEFGIKOPQRSTXY_abcdefgikopqrstxy|~\n[](){};^", false};

size_t TildeDirectiveEnd(absl::string_view t, size_t at, const TildeDialect& dialect,
                         ForwardFinder* slash) {
  size_t i = at + 1;
  while (i < t.size()) {
    if (t[i] == '+' || t[i] == '-') {
      ++i;
      if (i >= t.size() || !IsAsciiDigit(t[i])) return 0;
    }
    if (i < t.size() && IsAsciiDigit(t[i])) {
      while (i < t.size() && IsAsciiDigit(t[i])) ++i;
    } else if (i < t.size() && t[i] == '\'') {
      i += 2;  // a character: any byte, a comma or a tilde too
    } else if (i < t.size() && IsOneOf(t[i], "vV#")) {
      ++i;
    }
    if (i < t.size() && t[i] == ',') {
      ++i;
    } else {
      break;
    }
  }
  while (i < t.size() && (t[i] == ':' || t[i] == '@')) ++i;
  if (i >= t.size()) return 0;
  if (dialect.named_calls && t[i] == '/') {
    const size_t close = slash->Find(i + 1);
    return close == absl::string_view::npos ? 0 : close + 1;
  }
  return IsOneOf(t[i], dialect.directives) ? i + 1 : 0;
}

void FindTildeDirectives(absl::string_view t, const TildeDialect& dialect, Directives* out) {
  ForwardFinder slash(t, "/");
  for (size_t i = 0; i < t.size(); ++i) {
    if (t[i] != '~') continue;
    size_t end = TildeDirectiveEnd(t, i, dialect, &slash);
    if (end == 0) continue;
    // An iteration without a body, "~{~}", takes its body from the
    // arguments: one directive, which nothing may come between.
    if (t[end - 1] == '{' && end < t.size() && t[end] == '~') {
      const size_t close = TildeDirectiveEnd(t, end, dialect, &slash);
      if (close != 0 && t[close - 1] == '}') end = close;
    }
    Add(i, end, out);
    i = end - 1;
  }
}

// KUIT text as gettext's library reads it as msgfmt does: its XML
// comments, CDATA sections and processing instructions written as escaped
// text ("&lt;!-- %1 --&gt;", the "%1" kept), and so any "<" that opens no
// well-formed tag. The library (unlike msgfmt) reads no such sections, and
// would check a text with one no further; a stray "</" before a tab or a
// line break crashes it. A carriage return is written as a line break:
// both are the blank XML reads, and the library aborts on a "\r\n" in
// text (it shortens its buffer past its end).
std::string KuitMarkupForGettextLibrary(absl::string_view text) {
  XmlSections sections(text);
  std::string out;
  size_t copied = 0;
  for (size_t i = text.find('<'); i != absl::string_view::npos; i = text.find('<', i)) {
    if (XmlTagEnd(text, i) != 0) {
      ++i;
      continue;
    }
    // A section as text, or else the "<" alone.
    const size_t end = std::max(sections.EndOf(i), i + 1);
    out.append(text.data() + copied, i - copied);
    for (; i < end; ++i) {
      if (text[i] == '<') {
        out += "&lt;";
      } else if (text[i] == '&') {
        out += "&amp;";
      } else {
        out += text[i];
      }
    }
    copied = end;
  }
  out.append(text.data() + copied, text.size() - copied);
  std::replace(out.begin(), out.end(), '\r', '\n');
  return out;
}

}  // namespace positional_grammars

bool GettextCheckerIsSound(FormatLanguage language) {
  return language != FormatLanguage::kLisp && language != FormatLanguage::kScheme;
}

std::string TextForGettextLibrary(FormatLanguage language, absl::string_view text) {
  if (language == FormatLanguage::kKdeKuit) {
    return positional_grammars::KuitMarkupForGettextLibrary(text);
  }
  // After a ":" that ends the text gettext reads on past its end, for an
  // alignment ("{0:"): a blank after it reads the same and stops it.
  if (language == FormatLanguage::kPythonBrace && !text.empty() && text.back() == ':') {
    return std::string(text) + " ";
  }
  // So it does after a backslash that ends a choice's limit or a number's
  // pattern ("{0,number,0\}"), taking it for an escape: a blank after it
  // is what it escapes then.
  if (language == FormatLanguage::kJava) {
    return absl::StrReplaceAll(text, {{"\\}", "\\ }"}});
  }
  return std::string(text);
}

bool FindPositionalFamilyDirectives(FormatLanguage language, absl::string_view text,
                                    std::vector<FormatDirective>* directives) {
  namespace grammars = positional_grammars;
  switch (language) {
    case FormatLanguage::kPythonBrace:
      grammars::FindPythonBraceDirectives(text, directives);
      return true;
    case FormatLanguage::kPerlBrace:
      grammars::FindPerlBraceDirectives(text, directives);
      return true;
    case FormatLanguage::kCSharp:
      grammars::FindCSharpDirectives(text, directives);
      return true;
    case FormatLanguage::kJava:
      grammars::JavaMessageFormat(text).Find(directives);
      return true;
    case FormatLanguage::kQt:
    case FormatLanguage::kQtPlural:
      grammars::FindQtDirectives(text, directives);
      return true;
    case FormatLanguage::kKde:
      grammars::FindKdeDirectives(text, directives);
      return true;
    case FormatLanguage::kKdeKuit:
      grammars::FindKdeKuitDirectives(text, directives);
      return true;
    case FormatLanguage::kLisp:
      grammars::FindTildeDirectives(text, grammars::kLispDirectives, directives);
      return true;
    case FormatLanguage::kScheme:
      grammars::FindTildeDirectives(text, grammars::kSchemeDirectives, directives);
      return true;
    default:
      return false;
  }
}

}  // namespace translating::native_app::mergeddict::format_internal
