#include "translating/native_app/dictionary/interfacetext.h"

#include <algorithm>
#include <iterator>
#include <map>
#include <utility>

#include "absl/strings/ascii.h"
#include "absl/strings/match.h"
#include "absl/strings/numbers.h"
#include "absl/strings/str_cat.h"
#include "absl/strings/str_join.h"
#include "absl/strings/str_replace.h"
#include "absl/strings/str_split.h"
#include "absl/strings/strip.h"
#include "translating/native_app/dictionary/formatstrings.h"
#include "translating/native_app/dictionary/formatstrings_internal.h"
#include "translating/native_app/dictionary/keptwords.h"
#include "translating/native_app/dictionary/mergeddictunits.h"
#include "translating/native_app/dictionary/timephrases.h"
#include "unicode/locid.h"
#include "unicode/uchar.h"
#include "unicode/unistr.h"
#include "unicode/utf8.h"

namespace translating::native_app::mergeddict {
namespace interface_text {

// Past these a "%", "$" or "<" opens no placeholder or tag, nor a "{" an
// argument of MessageFormat: a stray one in a long text is not scanned to
// its end over and over. A brace field may be any length (its reader reads
// each byte about once).
constexpr size_t kMaxDirectiveLength = 128;
constexpr size_t kMaxTagLength = 512;
constexpr size_t kMaxCharReferenceLength = 34;
// A text given to the translator reads an accelerator mark only when it
// is short enough to be a label.
constexpr size_t kMaxLabelWords = 5;
// A label in English title case has no more words than this.
constexpr size_t kMaxTitleCaseWords = 12;
// Where an accelerator mark goes, at most this many places holding the
// mnemonic letter are tried before the first letter.
constexpr size_t kMaxMarkPlaces = 4;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsAsciiLetter(char c) { return absl::ascii_isalpha(c); }
// A loop the compiler unrolls over a literal set: these run on every byte.
bool IsOneOf(char c, absl::string_view set) {
  for (const char member : set) {
    if (member == c) return c != '\0';
  }
  return false;
}
bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n'; }
bool IsBlank(char c) { return IsSpace(c) || c == '\r'; }
// Tabs and line breaks part a text into pieces translated apart.
bool IsPieceBreak(char c) { return c == '\t' || c == '\n' || c == '\r'; }
bool IsLineBreak(char c) { return c == '\n' || c == '\r'; }

// The code point at `at` (a negative value for a byte that starts no valid
// UTF-8) and its length.
UChar32 CodePointAt(absl::string_view text, size_t at, size_t* length) {
  const int32_t end =
      static_cast<int32_t>(std::min<size_t>(text.size() - at, 4));
  int32_t i = 0;
  UChar32 c;
  U8_NEXT(text.data() + at, i, end, c);
  *length = c < 0 ? 1 : static_cast<size_t>(i);
  return c;
}

// The code point that ends at `end` (one past), or a negative value.
UChar32 CodePointBefore(absl::string_view text, size_t end) {
  if (end == 0) return -1;
  size_t begin = end - 1;
  while (begin > 0 && end - begin < 4 &&
         (static_cast<unsigned char>(text[begin]) & 0xC0) == 0x80) {
    --begin;
  }
  size_t length;
  const UChar32 c = CodePointAt(text, begin, &length);
  return begin + length == end ? c : -1;
}

bool IsLetterOrDigitAt(absl::string_view text, size_t at) {
  if (at >= text.size()) return false;
  if (static_cast<unsigned char>(text[at]) < 0x80) return absl::ascii_isalnum(text[at]);
  size_t length;
  const UChar32 c = CodePointAt(text, at, &length);
  return c >= 0 && u_isalnum(c);
}

bool HoldsLetterOrDigit(absl::string_view text) {
  for (size_t at = 0; at < text.size();) {
    if (static_cast<unsigned char>(text[at]) < 0x80) {
      if (absl::ascii_isalnum(text[at])) return true;
      ++at;
      continue;
    }
    size_t length;
    const UChar32 c = CodePointAt(text, at, &length);
    if (c >= 0 && u_isalnum(c)) return true;
    at += length;
  }
  return false;
}

// The length of the blank at `at` (a space, tab or line break, or a space
// of Unicode's: "2\u00A0dogs" is two words), or 0.
size_t BlankLength(absl::string_view text, size_t at) {
  const unsigned char byte = static_cast<unsigned char>(text[at]);
  if (byte < 0x80) return IsBlank(static_cast<char>(byte)) ? 1 : 0;
  size_t length;
  const UChar32 c = CodePointAt(text, at, &length);
  return c >= 0 && u_isUWhiteSpace(c) ? length : 0;
}

// The end of the word (a stretch without blanks) that begins at `at`.
size_t WordEnd(absl::string_view text, size_t at, size_t end) {
  while (at < end && BlankLength(text, at) == 0) {
    if (static_cast<unsigned char>(text[at]) < 0x80) {
      ++at;
    } else {
      size_t length;
      CodePointAt(text, at, &length);
      at += length;
    }
  }
  return at;
}

// The start of the word that ends at `end`, no further back than `begin`.
size_t WordBegin(absl::string_view text, size_t begin, size_t end) {
  while (end > begin) {
    if (static_cast<unsigned char>(text[end - 1]) < 0x80) {
      if (IsBlank(text[end - 1])) break;
      --end;
      continue;
    }
    size_t start = end - 1;
    while (start > begin && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80) --start;
    if (BlankLength(text, start) == end - start) break;
    end = start;
  }
  return end;
}

size_t BlanksEnd(absl::string_view text, size_t at, size_t end) {
  while (at < end) {
    const size_t length = BlankLength(text, at);
    if (length == 0) break;
    at += length;
  }
  return std::min(at, end);
}

// --- Recognition.

// The text from `at` on, cut where no directive or tag that opens at `at`
// can reach: every scan of one stays short.
absl::string_view Window(absl::string_view text, size_t at, size_t length) {
  return text.substr(0, std::min(text.size(), at + length));
}

// A strftime conversion as glibc reads it at text[at] == '%': flags
// "_-0^#", the modifiers E and O where they apply, and the conversion; its
// end, or 0. "%%" is printf's. A width is not read: "%1the" is Qt's "%1"
// before a word, not "%1t".
size_t StrftimeDirectiveEnd(absl::string_view t, size_t at) {
  const size_t n = t.size();
  size_t i = at + 1;
  while (i < n && IsOneOf(t[i], "_-0^#")) ++i;
  absl::string_view conversions = "aAbBcCdDeFgGhHIjklmMnpPrRsStTuUVwWxXyYzZ+";
  if (i < n && t[i] == 'E') {
    conversions = "cCxXyY";
    ++i;
  } else if (i < n && t[i] == 'O') {
    conversions = "bBhdeHIlmMSuUVwWy";
    ++i;
  }
  if (i < n && IsOneOf(t[i], conversions)) return i + 1;
  return 0;
}

// Objective-C's object conversion "%@" or "%1$@" at text[at] == '%'; its
// end, or 0.
size_t ObjectDirectiveEnd(absl::string_view t, size_t at) {
  size_t i = at + 1;
  size_t j = i;
  while (j < t.size() && IsDigit(t[j])) ++j;
  if (j > i && j < t.size() && t[j] == '$' && t[i] != '0') i = j + 1;
  return i < t.size() && t[i] == '@' ? i + 1 : 0;
}

// A well-formed tag at text[at] == '<': "<b>", "</b>", "<br/>",
// "<a href=\"x\" target='_blank'>", "<span class=big>"; its end, or 0.
// Every attribute has a value, so "x<y and z>w" is text.
size_t TagEnd(absl::string_view full, size_t at) {
  const absl::string_view t = Window(full, at, kMaxTagLength);
  const size_t n = t.size();
  size_t i = at + 1;
  const bool closing = i < n && t[i] == '/';
  if (closing) ++i;
  if (i >= n || !IsAsciiLetter(t[i])) return 0;
  while (i < n && (absl::ascii_isalnum(t[i]) || t[i] == ':' || t[i] == '-')) {
    ++i;
  }
  while (!closing) {
    size_t j = i;
    while (j < n && IsSpace(t[j])) ++j;
    if (j == i || j >= n || !(IsAsciiLetter(t[j]) || t[j] == '_')) break;
    while (j < n && (absl::ascii_isalnum(t[j]) || IsOneOf(t[j], "_:.-"))) ++j;
    while (j < n && IsSpace(t[j])) ++j;
    if (j >= n || t[j] != '=') return 0;
    ++j;
    while (j < n && IsSpace(t[j])) ++j;
    if (j >= n) return 0;
    if (t[j] == '"' || t[j] == '\'') {
      const size_t close = t.find(t[j], j + 1);
      if (close == absl::string_view::npos) return 0;
      j = close + 1;
    } else {
      const size_t begin = j;
      while (j < n && !IsSpace(t[j]) && !IsOneOf(t[j], "\"'=<>`")) ++j;
      if (j == begin) return 0;
    }
    i = j;
  }
  while (i < n && IsSpace(t[i])) ++i;
  if (!closing && i < n && t[i] == '/') ++i;
  if (i < n && t[i] == '>') return i + 1;
  return 0;
}

// "&amp;", "&#8230;", "&#x2026;" at text[at] == '&': its end, or 0.
size_t CharReferenceEnd(absl::string_view t, size_t at) {
  const size_t n = std::min(t.size(), at + kMaxCharReferenceLength);
  size_t i = at + 1;
  size_t begin;
  if (i < n && t[i] == '#') {
    ++i;
    if (i < n && (t[i] == 'x' || t[i] == 'X')) {
      begin = ++i;
      while (i < n && absl::ascii_isxdigit(t[i]) && i - begin < 6) ++i;
    } else {
      begin = i;
      while (i < n && IsDigit(t[i]) && i - begin < 7) ++i;
    }
  } else {
    begin = i;
    if (i >= n || !IsAsciiLetter(t[i])) return 0;
    while (i < n && absl::ascii_isalnum(t[i])) ++i;
  }
  if (i == begin || i >= n || t[i] != ';') return 0;
  return i + 1;
}

// Whether a C directive reads as glibc's printf reads it in running text:
// "%" is a conversion only in "%%" ("20%-30% more" holds none), and one
// length modifier of glibc's (gettext takes any run of them, so that
// "%1the" would be one directive where Qt's "%1" stands before a word).
bool IsGlibcConversion(absl::string_view written) {
  const char conversion = written.back();
  if (conversion == '%') return written == "%%";
  if (conversion == '>' || written.size() < 3) return true;  // "%<PRIu64>", "%d"
  size_t begin = written.size() - 1;
  while (begin > 1 && IsOneOf(written[begin - 1], "hlLqjzZt")) --begin;
  const absl::string_view length = written.substr(begin, written.size() - 1 - begin);
  return length.size() <= 1 || length == "hh" || length == "ll";
}

// Where the next '>', ';' and '}' of a text stand, kept as a scan moves
// on: an opener with no closer in its reach opens nothing, and is told so
// without a scan of its own ("<a <a <a ..." holds no tag).
class Closers {
 public:
  explicit Closers(absl::string_view text) : text_(text) {}
  // Whether `c` (one of "};>") stands in [from, from + reach). `from` may
  // only grow from one call to the next.
  bool Within(char c, size_t from, size_t reach) {
    const int k = c == '>' ? 0 : c == ';' ? 1 : 2;
    if (!found_[k] || next_[k] < from) {
      next_[k] = std::min(text_.find(c, from), text_.size());
      found_[k] = true;
    }
    return next_[k] < text_.size() && next_[k] - from < reach;
  }

 private:
  absl::string_view text_;
  size_t next_[3] = {0, 0, 0};
  bool found_[3] = {false, false, false};
};

struct Directive {
  size_t end = 0;
  SpanKind kind = SpanKind::kPrintf;
};

// A conversion with printf's blank flag in running text at text[at] ==
// '%' ("% d Tage", "%1$ d", "% 5.2f", "%- 8s"); its end, or 0. The blank
// also stands between a percentage and the next word ("50 % der Nutzer",
// "100 % sure"), so it is read only where no word can be meant: the "%" is
// no number's sign glued to it (`glued_to_number`: "5% m", "%1% m"), the
// conversion ends the word (no letter or digit follows it), it opens no
// abbreviation ("50 % d. h.", "% u. a."), and a bare "% a" or "% A" is the
// article or a grade ("10 % a year"). "100 % d" is a conversion: a lone
// letter after a percentage is no word, and the reading as a conversion
// keeps the text as written.
size_t BlankFlagConversionEnd(absl::string_view text, size_t at, bool glued_to_number) {
  if (glued_to_number) return 0;
  const absl::string_view t = Window(text, at, kMaxDirectiveLength);
  const size_t end = format_internal::CDirectiveEnd(t, at, /*space_flag=*/true);
  if (end == 0) return 0;
  const absl::string_view written = t.substr(at, end - at);
  if (written.find(' ') == absl::string_view::npos || !IsGlibcConversion(written)) return 0;
  if (IsLetterOrDigitAt(text, end)) return 0;
  if (end + 1 < text.size() && text[end] == '.') {
    size_t next = end + 1;
    if (text[next] == ' ') ++next;
    if (next + 1 < text.size() && IsAsciiLetter(text[next]) && text[next + 1] == '.') return 0;
  }
  if (written == "% a" || written == "% A") return 0;
  return end;
}

// The placeholder of the common grammars at text[at] == '%', read by
// printf's rules with or without the space flag (without it, the blank
// flag only where no word can be meant). `digit_before` says that
// a digit of the text stands right before it: a number's percent sign
// before a word is text ("50%ige", "5%discount"; "%dpx" and "%d%%" stay
// conversions). `glued_to_number` says that a digit or a placeholder
// ends right before it ("%1% m").
Directive PercentDirective(absl::string_view text, size_t at, bool digit_before,
                           bool glued_to_number, bool space_flag) {
  const absl::string_view t = Window(text, at, kMaxDirectiveLength);
  if (at + 1 < t.size() && t[at + 1] == '%') return {at + 2, SpanKind::kPrintf};
  if (const size_t end = format_internal::PythonNamedDirectiveEnd(t, at)) {
    return {end, SpanKind::kPrintf};
  }
  Directive directive{format_internal::CDirectiveEnd(t, at, space_flag), SpanKind::kPrintf};
  if (directive.end != 0 && !IsGlibcConversion(t.substr(at, directive.end - at))) {
    directive.end = 0;
  }
  if (directive.end == 0 && !space_flag) {
    directive.end = BlankFlagConversionEnd(text, at, glued_to_number);
  }
  if (directive.end == 0) directive = {ObjectDirectiveEnd(t, at), SpanKind::kPrintf};
  // strftime's where it reads further ("%Ey" is no "%E" before a word).
  const size_t strftime_end = StrftimeDirectiveEnd(t, at);
  if (strftime_end > directive.end) directive = {strftime_end, SpanKind::kStrftime};
  if (directive.end != 0 && digit_before && directive.end < t.size() &&
      IsAsciiLetter(t[directive.end])) {
    directive.end = 0;
  }
  if (directive.end == 0) {
    directive = {format_internal::QtDirectiveEnd(t, at), SpanKind::kQtArgument};
  }
  return directive;
}

// A simple argument of ICU's MessageFormat at text[at] == '{': a number or
// name, its type and a style without braces or quotes ("{0,number,integer}",
// "{1,date,short}", "{n, time}"); its end, or 0. Types with messages inside
// (plural, select, choice) are not read.
size_t MessageFormatArgumentEnd(absl::string_view t, size_t at) {
  const size_t n = t.size();
  size_t i = at + 1;
  const auto blanks = [&] {
    while (i < n && t[i] == ' ') ++i;
  };
  blanks();
  const size_t name = i;
  while (i < n && (absl::ascii_isalnum(t[i]) || t[i] == '_')) ++i;
  if (i == name) return 0;
  blanks();
  if (i >= n || t[i] != ',') return 0;
  ++i;
  blanks();
  const size_t type = i;
  while (i < n && IsAsciiLetter(t[i])) ++i;
  static constexpr absl::string_view kTypes[] = {"number", "date",    "time",
                                                 "spellout", "ordinal", "duration"};
  if (std::find(std::begin(kTypes), std::end(kTypes), t.substr(type, i - type)) ==
      std::end(kTypes)) {
    return 0;
  }
  blanks();
  if (i < n && t[i] == ',') {
    ++i;
    while (i < n && !IsOneOf(t[i], "{}'\n")) ++i;
  }
  return i < n && t[i] == '}' ? i + 1 : 0;
}

// The field at text[at] == '{' or '$' of the common grammars; its end, or 0.
size_t FieldEnd(absl::string_view text, size_t at, Closers* closers,
                format_internal::BraceFieldReader* brace_fields) {
  // Most stray openers are told at a glance: "{{{", "$ ", a "{" that no
  // "}" closes.
  if (at + 1 >= text.size()) return 0;
  const char next = text[at + 1];
  if (text[at] == '$') {
    if (!(next == '{' || next == '_' || IsAsciiLetter(next))) return 0;
    if (next == '{' && !closers->Within('}', at, kMaxDirectiveLength)) return 0;
    return format_internal::ShVariableEnd(Window(text, at, kMaxDirectiveLength), at);
  }
  if (next == '{' && (at + 2 >= text.size() || text[at + 2] == '{')) return 0;
  // A brace field may be any length, as in a catalogue: "{item[...]}".
  if (!closers->Within('}', at, text.size())) return 0;
  if (const size_t end = brace_fields->FieldEnd(at)) return end;
  return MessageFormatArgumentEnd(Window(text, at, kMaxDirectiveLength), at);
}

bool IsPlaceholderKind(SpanKind kind) {
  return kind != SpanKind::kCharReference && kind != SpanKind::kAmpersand &&
         kind != SpanKind::kKeptText;
}

// A placeholder a word can be glued to; tags wrap words and are not.
bool IsFormatKind(SpanKind kind) {
  return IsPlaceholderKind(kind) && kind != SpanKind::kTag;
}

// The markup spans at text[at] that every way of reading a text shares:
// a tag, a character reference or "&&".
Directive MarkupAt(absl::string_view text, size_t at, Closers* closers) {
  if (text[at] == '<') {
    if (at + 1 >= text.size() || !(IsAsciiLetter(text[at + 1]) || text[at + 1] == '/') ||
        !closers->Within('>', at, kMaxTagLength)) {
      return {};
    }
    return {TagEnd(text, at), SpanKind::kTag};
  }
  if (text[at] != '&') return {};
  if (!closers->Within(';', at, kMaxCharReferenceLength)) {
    // No reference: "&&" alone.
  } else if (const size_t end = CharReferenceEnd(text, at)) {
    return {end, SpanKind::kCharReference};
  }
  if (at + 1 < text.size() && text[at + 1] == '&') {
    return {at + 2, SpanKind::kAmpersand};
  }
  return {};
}

bool OpensSpan(char c) { return IsOneOf(c, "%{$<&"); }

// A web address's escapes ("%20", "%C3%A4") are part of it, no
// placeholders. An escape is read only where a conversion would not be
// ("%de" stays printf's "%d" before "e"), and only inside a word that is
// a web address: "%20" elsewhere is Qt's. The word is read once for all
// its escapes.
class UrlEscapes {
 public:
  explicit UrlEscapes(absl::string_view text) : text_(text) {}
  bool At(size_t at) {
    if (at + 2 >= text_.size() || !absl::ascii_isxdigit(text_[at + 1]) ||
        !absl::ascii_isxdigit(text_[at + 2]) || absl::ascii_islower(text_[at + 1])) {
      return false;
    }
    if (at >= word_end_) {
      const size_t begin = WordBegin(text_, word_end_, at);
      word_end_ = WordEnd(text_, at, text_.size());
      const absl::optional<KeptWord> kept = KeptWordIn(text_.substr(begin, word_end_ - begin));
      address_begin_ = address_end_ = 0;
      if (kept.has_value() && kept->kind == KeptWordKind::kWebAddress) {
        address_begin_ = begin + kept->begin;
        address_end_ = begin + kept->end;
      }
    }
    return address_begin_ <= at && at + 3 <= address_end_;
  }

 private:
  absl::string_view text_;
  size_t word_end_ = 0;
  size_t address_begin_ = 0;
  size_t address_end_ = 0;
};

// Whether a text holds a character that opens a placeholder of the common
// grammars.
bool OpensPlaceholder(absl::string_view text) {
  return std::any_of(text.begin(), text.end(), [](char c) { return IsOneOf(c, "%{$<"); });
}

// The placeholders and markup of the common grammars, in order; with
// `first_only` no more than the first.
std::vector<TextSpan> CommonGrammarSpans(absl::string_view text, bool first_only = false) {
  std::vector<TextSpan> spans;
  if (!first_only) {
    spans.reserve(static_cast<size_t>(std::count_if(text.begin(), text.end(), OpensSpan)));
  }
  Closers closers(text);
  format_internal::BraceFieldReader brace_fields(text);
  UrlEscapes escapes(text);
  for (size_t at = 0; at < text.size() && !(first_only && !spans.empty());) {
    Directive found;
    switch (text[at]) {
      case '%': {
        if (escapes.At(at)) break;
        // The digit must be text, not the end of a span ("%1%slete"), so
        // that a run between spans reads the same on its own.
        const bool digit_before = at > 0 && IsDigit(text[at - 1]) &&
                                  (spans.empty() || spans.back().end < at);
        const bool glued_to_number =
            at > 0 && (IsDigit(text[at - 1]) || (!spans.empty() && spans.back().end == at));
        found = PercentDirective(text, at, digit_before, glued_to_number, /*space_flag=*/false);
        break;
      }
      case '{':
      case '$':
        found = {FieldEnd(text, at, &closers, &brace_fields), SpanKind::kField};
        break;
      case '<':
      case '&':
        found = MarkupAt(text, at, &closers);
        break;
      default:
        break;
    }
    if (found.end > at) {
      spans.push_back({at, found.end, found.kind});
      at = found.end;
    } else {
      ++at;
    }
  }
  return spans;
}

SpanKind KindOfDirective(absl::string_view written, FormatLanguage language) {
  if (written.empty()) return SpanKind::kPrintf;
  if (written[0] == '{' || written[0] == '$') return SpanKind::kField;
  const bool qt = language == FormatLanguage::kQt ||
                  language == FormatLanguage::kQtPlural ||
                  language == FormatLanguage::kKde ||
                  language == FormatLanguage::kKdeKuit;
  if (qt && written.size() > 1 && written[0] == '%' &&
      (IsDigit(written[1]) || written[1] == 'L')) {
    return SpanKind::kQtArgument;
  }
  return SpanKind::kPrintf;
}

// The directives of the languages the flags turn on, with tags and
// character references: nothing else is a placeholder.
std::vector<TextSpan> FlaggedSpans(absl::string_view text,
                                   const std::vector<FormatLanguage>& languages) {
  std::vector<TextSpan> directives;
  for (const FormatLanguage language : languages) {
    for (const FormatDirective& d : FormatDirectives(text, language)) {
      if (d.begin >= d.end || d.end > text.size()) continue;
      directives.push_back(
          {d.begin, d.end, KindOfDirective(text.substr(d.begin, d.end - d.begin), language)});
    }
  }
  std::sort(directives.begin(), directives.end(),
            [](const TextSpan& a, const TextSpan& b) {
              return a.begin != b.begin ? a.begin < b.begin : a.end > b.end;
            });
  std::vector<TextSpan> spans;
  Closers closers(text);
  size_t next = 0;
  for (size_t at = 0; at < text.size();) {
    while (next < directives.size() && directives[next].begin < at) ++next;
    if (next < directives.size() && directives[next].begin == at) {
      spans.push_back(directives[next]);
      at = directives[next].end;
      continue;
    }
    const Directive markup = MarkupAt(text, at, &closers);
    if (markup.end > at) {
      spans.push_back({at, markup.end, markup.kind});
      at = markup.end;
    } else {
      ++at;
    }
  }
  return spans;
}

// --- Text kept as written between the placeholders.

// The characters that glue a word to a placeholder into a path, file name
// or key: "${HOME}/Pictures", "%s.txt", "file_%d", "key=%s", "%dpx".
bool GluesAt(absl::string_view text, size_t at) {
  return IsOneOf(text[at], "/._-=:") || IsLetterOrDigitAt(text, at);
}
bool GluesBefore(absl::string_view text, size_t end) {
  if (IsOneOf(text[end - 1], "/._-=:")) return true;
  const UChar32 c = CodePointBefore(text, end);
  return c >= 0 && u_isalnum(c);
}

// The end of kept text that runs to `end` without the punctuation that
// closes the sentence or bracket around it.
size_t UrlEnd(absl::string_view text, size_t begin, size_t end) {
  while (end > begin && IsOneOf(text[end - 1], ".,;:!?'\")]}>")) --end;
  return end;
}

// What the letters and digits of a word's core are.
struct CoreShape {
  bool has_letter = false;
  bool has_digit = false;
  int upper_letters = 0;
  int lower_letters = 0;
  // A dot between two letters or digits, each of a run of two or more
  // ("notes.desktop", "os.path"; not "z.B.").
  bool joined_dot = false;
  bool first_upper = false;
  int underscores = 0;
  bool joined_underscore = false;  // an `_` between two letters or digits
  bool lower_after_underscore = false;
};

CoreShape ShapeOf(absl::string_view core) {
  CoreShape shape;
  bool previous_alnum = false;
  bool after_joining_underscore = false;
  for (size_t at = 0; at < core.size();) {
    UChar32 c = static_cast<unsigned char>(core[at]);
    size_t length = 1;
    if (c >= 0x80) c = CodePointAt(core, at, &length);
    bool alnum;
    bool digit;
    bool upper;
    if (c < 0x80) {
      alnum = c >= 0 && absl::ascii_isalnum(static_cast<char>(c));
      digit = c >= '0' && c <= '9';
      upper = c >= 'A' && c <= 'Z';
    } else {
      alnum = c >= 0 && u_isalnum(c);
      digit = alnum && u_isdigit(c);
      upper = alnum && (u_isUUppercase(c) || u_istitle(c));
    }
    if (after_joining_underscore) {
      shape.lower_after_underscore = alnum && !digit && !upper;
      after_joining_underscore = false;
    }
    if (c == '_') {
      ++shape.underscores;
      if (previous_alnum && IsLetterOrDigitAt(core, at + 1)) {
        shape.joined_underscore = true;
        after_joining_underscore = true;
      }
    }
    if (digit) shape.has_digit = true;
    if (alnum && !digit) {
      if (!shape.has_letter) shape.first_upper = upper;
      shape.has_letter = true;
      if (upper) ++shape.upper_letters;
      if (!upper) ++shape.lower_letters;
    }
    if (c == '.' && at >= 2 && IsLetterOrDigitAt(core, at - 1) &&
        IsLetterOrDigitAt(core, at - 2) && IsLetterOrDigitAt(core, at + 1) &&
        IsLetterOrDigitAt(core, at + 2)) {
      shape.joined_dot = true;
    }
    previous_alnum = alnum;
    at += length;
  }
  return shape;
}

// Whether a text is short enough to be a label: a few words and no
// sentence punctuation at its end ("Save &As…" is one, "Open the file
// now." is not).
bool IsLabelLike(absl::string_view text) {
  size_t words = 0;
  for (size_t at = 0; at < text.size();) {
    while (at < text.size() && IsBlank(text[at])) ++at;
    if (at == text.size()) break;
    if (++words > kMaxLabelWords) return false;
    while (at < text.size() && !IsBlank(text[at])) ++at;
  }
  const absl::string_view trimmed = absl::StripTrailingAsciiWhitespace(text);
  if (trimmed.empty()) return true;
  if (absl::EndsWith(trimmed, "...")) return true;
  return !IsOneOf(trimmed.back(), ".!?");
}

// Whether a text is running text, which holds no accelerator mark: more
// words than a label has and sentence punctuation at its end ("Copy the
// file to Backup_old first.").
bool IsRunningText(absl::string_view text) {
  const absl::string_view trimmed = absl::StripTrailingAsciiWhitespace(text);
  if (trimmed.empty() || absl::EndsWith(trimmed, "...") || !IsOneOf(trimmed.back(), ".!?")) {
    return false;
  }
  size_t words = 0;
  for (size_t at = 0; at < trimmed.size();) {
    while (at < trimmed.size() && IsBlank(trimmed[at])) ++at;
    if (at == trimmed.size()) break;
    if (++words > kMaxLabelWords) return true;
    while (at < trimmed.size() && !IsBlank(trimmed[at])) ++at;
  }
  return false;
}

// Whether a word of the text may hold an accelerator mark inside it
// ("E&xit", "Cu_t"): an interface string that is no running text, or a
// line given to the translator short enough to be a label.
bool MayHoldMark(absl::string_view text, const InterfaceTextOptions& options) {
  return options.interface_string ? !IsRunningText(text) : IsLabelLike(text);
}

// Whether the `_` of a word's core is an interface string's accelerator
// mark by GTK's convention, one `_` inside a word of a label ("Cu_t",
// "Pre_view", "E_xit": a capitalised word, the mark before a small
// letter), rather than joining the parts of an identifier ("My_Documents",
// "file_name", "x86_64", "MAX_SIZE").
bool IsMnemonicShaped(const CoreShape& shape) {
  return shape.underscores == 1 && !shape.has_digit && shape.lower_after_underscore &&
         shape.first_upper && shape.upper_letters == 1;
}

// Whether a kept word of a text that may hold a mark is a word of letters
// with its mark instead: "E&xit" (an `&` not joining a name, "AT&T"), and
// in an interface string "Cu_t".
bool IsWordWithMark(absl::string_view core, KeptWordKind kind,
                    const InterfaceTextOptions& options) {
  if (kind == KeptWordKind::kJoinedName) {
    const size_t at = core.find('&');
    if (at == absl::string_view::npos || core.find('&', at + 1) != absl::string_view::npos) {
      return false;
    }
    const UChar32 before = CodePointBefore(core, at);
    size_t length;
    const UChar32 after = CodePointAt(core, at + 1, &length);
    return !(before >= 0 && u_isalpha(before) && (u_isUUppercase(after) || u_istitle(after)));
  }
  return kind == KeptWordKind::kIdentifier && options.interface_string &&
         IsMnemonicShaped(ShapeOf(core));
}

// A name of the options' kept names, as a word stands: its core
// (WordCore) is one of them.
absl::optional<KeptWord> KeptNameIn(absl::string_view word,
                                    const InterfaceTextOptions& options) {
  if (options.kept_names.empty()) return absl::nullopt;
  const auto [core_begin, core_end] = WordCore(word);
  const auto [name_begin, name_end] = NameWithin(word.substr(core_begin, core_end - core_begin));
  const size_t begin = core_begin + name_begin;
  const size_t end = core_begin + name_end;
  const absl::string_view core = word.substr(begin, end - begin);
  if (core.empty() || std::find(options.kept_names.begin(), options.kept_names.end(), core) ==
                          options.kept_names.end()) {
    return absl::nullopt;
  }
  return KeptWord{begin, end, KeptWordKind::kName};
}

// The end of a kept name of several words ("Silver Ferret") that opens at
// `at` within `end`, as the options name it with single blanks, or `at`.
size_t KeptNameOfWordsEnd(absl::string_view text, size_t at, size_t end,
                          const InterfaceTextOptions& options) {
  size_t longest = at;
  for (const std::string& name : options.kept_names) {
    const size_t name_end = at + name.size();
    if (name.find(' ') == std::string::npos || name_end > end || name_end <= longest ||
        text.compare(at, name.size(), name) != 0 ||
        (name_end < text.size() && IsLetterOrDigitAt(text, name_end))) {
      continue;
    }
    longest = name_end;
  }
  return longest;
}

// The kept words of the stretch [begin, end) of text between placeholders
// (keptwords.h): addresses, paths, file names, identifiers, key
// combinations and joined names. The sentence path passes each through by
// itself, so they do not cut the text into runs.
void AddKeptWords(absl::string_view text, size_t begin, size_t end, bool may_hold_mark,
                  const InterfaceTextOptions& options, std::vector<TextSpan>* spans) {
  for (size_t at = begin; at < end;) {
    at = BlanksEnd(text, at, end);
    const size_t word_begin = at;
    at = WordEnd(text, at, end);
    const size_t word_end = at;
    if (word_end == word_begin) break;
    const absl::string_view word = text.substr(word_begin, word_end - word_begin);
    // A name of several words is kept whole, its blanks in it.
    const size_t core_begin = word_begin + WordCore(word).first;
    const size_t name_end = KeptNameOfWordsEnd(text, core_begin, end, options);
    if (name_end > core_begin) {
      TextSpan span{core_begin, name_end, SpanKind::kKeptText};
      span.inside_run = true;
      spans->push_back(span);
      at = name_end;
      continue;
    }
    absl::optional<KeptWord> kept = KeptWordIn(word);
    if (!kept.has_value()) kept = KeptNameIn(word, options);
    if (!kept.has_value()) continue;
    const absl::string_view core = word.substr(kept->begin, kept->end - kept->begin);
    if (may_hold_mark && IsWordWithMark(core, kept->kind, options)) continue;
    TextSpan span{word_begin + kept->begin, word_begin + kept->end, SpanKind::kKeptText};
    span.inside_run = true;
    spans->push_back(span);
  }
}

// The end of text in backticks that opens at `at` ("`git commit -a`"),
// within `end`, or `at`: code, kept whole whatever words it holds. The
// backticks stand at the edges of words and close on their line.
size_t CodeInBackticksEnd(absl::string_view text, size_t at, size_t end) {
  if (text[at] != '`') return at;
  const UChar32 before = CodePointBefore(text, at);
  if (before >= 0 && u_isalnum(before)) return at;
  bool held = false;
  for (size_t k = at + 1; k < end; ++k) {
    if (IsPieceBreak(text[k])) return at;
    if (text[k] != '`') {
      held = held || !IsBlank(text[k]);
      continue;
    }
    if (!held || (k + 1 < text.size() && IsLetterOrDigitAt(text, k + 1))) return at;
    return k + 1;
  }
  return at;
}

// The kept words of [begin, end) and its code in backticks, kept whole.
void AddKeptWordsAndCode(absl::string_view text, size_t begin, size_t end, bool may_hold_mark,
                         const InterfaceTextOptions& options, std::vector<TextSpan>* spans) {
  size_t words_from = begin;
  for (size_t at = text.find('`', begin); at < end; at = text.find('`', at)) {
    const size_t code_end = CodeInBackticksEnd(text, at, end);
    if (code_end == at) {
      ++at;
      continue;
    }
    AddKeptWords(text, words_from, at, may_hold_mark, options, spans);
    TextSpan code{at, code_end, SpanKind::kKeptText};
    code.inside_run = true;
    spans->push_back(code);
    words_from = at = code_end;
  }
  AddKeptWords(text, words_from, end, may_hold_mark, options, spans);
}

// Whether a unit after the span is a quantity's, as after a number: a
// numeric or string printf conversion, Qt's argument or a field.
bool TakesUnit(absl::string_view text, const TextSpan& span) {
  if (span.kind == SpanKind::kQtArgument || span.kind == SpanKind::kField) return true;
  // A string conversion often carries a number formatted elsewhere
  // ("%(weight)s kg", "%s MB").
  return span.kind == SpanKind::kPrintf && span.end - span.begin >= 2 &&
         IsOneOf(text[span.end - 1], "diouxXeEfFgGaAs");
}

// The end of the unit symbol that follows a placeholder at `at` (after
// blanks, and a percent sign glued to the placeholder: "%1% m"), or
// `at`: "%.1f kg", "{speed:.1f} km/h", "%.1f EV". "in" before a word or a
// placeholder is the preposition ("%d in the box", "%s in %s").
// `text_in_capitals` says whether the text's words, the placeholders' own
// letters aside, hold no small letter ("HAVE %d DOGS").
size_t UnitAfterPlaceholderEnd(absl::string_view text, size_t at, size_t end,
                               bool text_in_capitals) {
  size_t from = at;
  if (from + 1 < end && text[from] == '%' && IsBlank(text[from + 1])) ++from;
  const size_t word_begin = BlanksEnd(text, from, end);
  if (word_begin == from || word_begin >= end) return at;
  const size_t word_end = WordEnd(text, word_begin, end);
  const size_t unit_end = UrlEnd(text, word_begin, word_end);
  const absl::string_view unit = text.substr(word_begin, unit_end - word_begin);
  if (unit.empty() || !IsUnitAfterNumber(unit, text_in_capitals)) return at;
  if (unit == "in") {
    // What follows may be the next placeholder, past this gap's end.
    const size_t next = BlanksEnd(text, word_end, text.size());
    if (unit_end == word_end && next < text.size() &&
        (IsLetterOrDigitAt(text, next) || OpensSpan(text[next]))) {
      return at;
    }
  }
  return unit_end;
}

// Whether the text outside its hard spans holds no small letter.
bool InCapitals(absl::string_view text, const std::vector<TextSpan>& hard) {
  size_t from = 0;
  for (const TextSpan& span : hard) {
    if (HoldsSmallLetter(text.substr(from, span.begin - from))) return false;
    from = span.end;
  }
  return !HoldsSmallLetter(text.substr(from));
}

// The kept text between the hard spans (placeholders and markup), in
// order; with `first_only` no more than the first.
std::vector<TextSpan> KeptTextBetween(absl::string_view text, const std::vector<TextSpan>& hard,
                                      const InterfaceTextOptions& options,
                                      bool first_only = false) {
  std::vector<TextSpan> spans;
  const bool may_hold_mark = MayHoldMark(text, options);
  absl::optional<bool> in_capitals;  // read once, where a unit may follow
  for (size_t k = 0; k <= hard.size() && !(first_only && !spans.empty()); ++k) {
    const size_t gap_begin = k == 0 ? 0 : hard[k - 1].end;
    const size_t gap_end = k == hard.size() ? text.size() : hard[k].begin;
    if (gap_begin == gap_end) continue;
    size_t begin = gap_begin;
    size_t end = gap_end;
    // A word glued to the placeholder before it, and one glued to the
    // placeholder after it.
    if (k > 0 && IsFormatKind(hard[k - 1].kind) && GluesAt(text, begin)) {
      begin = WordEnd(text, begin, end);
      // Without the punctuation that ends the sentence ("%dpx," keeps "px").
      begin = std::max(gap_begin, UrlEnd(text, gap_begin, begin));
    }
    // The placeholder's possessive is the placeholder's, no word ("%s's",
    // "{name}’s" is no "s").
    if (k > 0 && begin == gap_begin && IsFormatKind(hard[k - 1].kind)) {
      begin += PossessiveEndingAt(text, begin, end);
    }
    absl::optional<TextSpan> glued_after;
    if (k < hard.size() && IsFormatKind(hard[k].kind) && end > begin &&
        GluesBefore(text, end)) {
      const size_t glued = WordBegin(text, begin, end);
      glued_after = TextSpan{glued, end, SpanKind::kKeptText};
      end = glued;
    }
    if (k > 0 && begin == gap_begin && TakesUnit(text, hard[k - 1])) {
      if (!in_capitals.has_value()) in_capitals = InCapitals(text, hard);
      begin = UnitAfterPlaceholderEnd(text, begin, end, *in_capitals);
    }
    if (begin > gap_begin) spans.push_back({gap_begin, begin, SpanKind::kKeptText});
    AddKeptWordsAndCode(text, begin, end, may_hold_mark, options, &spans);
    if (glued_after.has_value()) spans.push_back(*glued_after);
  }
  return spans;
}

// A name joined by "&&" ("AT&&T", "R&&D") is one kept word: the hard
// spans without the "&&" inside such a word, which the kept text then
// takes whole. A word is looked at no further than this from its "&&".
constexpr size_t kMaxJoinedNameReach = 256;
std::vector<TextSpan> WithoutAmpersandsOfNames(absl::string_view text,
                                               std::vector<TextSpan> hard) {
  if (std::none_of(hard.begin(), hard.end(),
                   [](const TextSpan& span) { return span.kind == SpanKind::kAmpersand; })) {
    return hard;
  }
  std::vector<TextSpan> kept;
  kept.reserve(hard.size());
  for (size_t k = 0; k < hard.size(); ++k) {
    const TextSpan& span = hard[k];
    if (span.kind == SpanKind::kAmpersand) {
      const size_t floor = span.begin > kMaxJoinedNameReach ? span.begin - kMaxJoinedNameReach : 0;
      const size_t ceiling = std::min(text.size(), span.end + kMaxJoinedNameReach);
      const size_t begin = WordBegin(text, floor, span.begin);
      const size_t end = WordEnd(text, span.end, ceiling);
      const bool alone = (k == 0 || hard[k - 1].end <= begin) &&
                         (k + 1 == hard.size() || hard[k + 1].begin >= end);
      if (alone && (begin > floor || floor == 0) && (end < ceiling || ceiling == text.size())) {
        const absl::optional<KeptWord> word = KeptWordIn(text.substr(begin, end - begin));
        if (word.has_value() && begin + word->begin <= span.begin &&
            span.end <= begin + word->end) {
          continue;
        }
      }
    }
    kept.push_back(span);
  }
  return kept;
}

// Whether an apostrophe closes the backtick at `at` before the backtick
// that ends at `end` does: "`%s' and `%d'" holds GNU quotes, no code. An
// apostrophe between letters is a word's ("`don't`").
bool ClosesGnuQuote(absl::string_view text, size_t at, size_t end) {
  for (size_t k = text.find('\'', at); k != absl::string_view::npos && k + 1 < end;
       k = text.find('\'', k + 1)) {
    if (!(k > 0 && IsAsciiLetter(text[k - 1]) && IsAsciiLetter(text[k + 1]))) return true;
  }
  return false;
}

// Code in backticks is read over the whole text before its placeholders
// and markup part it: the hard spans with each code span in place of
// those inside it ("`git add %s`" is one span). Code that holds a
// placeholder cuts the text into runs as a placeholder does, so that it
// keeps its place among the others; other code stays inside its run.
// A backtick inside a hard span, and code that a hard span straddles,
// open nothing.
std::vector<TextSpan> WithCodeSpans(absl::string_view text, std::vector<TextSpan> hard) {
  size_t at = text.find('`');
  if (at == absl::string_view::npos) return hard;
  std::vector<TextSpan> spans;
  spans.reserve(hard.size());
  size_t next = 0;  // the first hard span not yet taken
  while (at < text.size()) {
    while (next < hard.size() && hard[next].end <= at) spans.push_back(hard[next++]);
    if (next < hard.size() && hard[next].begin <= at) {
      at = text.find('`', hard[next].end);
      continue;
    }
    const size_t code_end = CodeInBackticksEnd(text, at, text.size());
    size_t last = next;
    bool holds_placeholder = false;
    while (last < hard.size() && hard[last].end <= code_end) {
      holds_placeholder = holds_placeholder || IsPlaceholderKind(hard[last].kind);
      ++last;
    }
    const bool straddled = last < hard.size() && hard[last].begin < code_end;
    if (code_end == at || straddled || ClosesGnuQuote(text, at, code_end)) {
      at = text.find('`', at + 1);
      continue;
    }
    TextSpan code{at, code_end, SpanKind::kKeptText};
    code.inside_run = !holds_placeholder;
    spans.push_back(code);
    next = last;
    at = text.find('`', code_end);
  }
  while (next < hard.size()) spans.push_back(hard[next++]);
  return spans;
}

// The hard spans with the kept text between them, merged in order.
std::vector<TextSpan> WithKeptText(absl::string_view text, std::vector<TextSpan> hard,
                                   const InterfaceTextOptions& options) {
  hard = WithCodeSpans(text, WithoutAmpersandsOfNames(text, std::move(hard)));
  const std::vector<TextSpan> kept = KeptTextBetween(text, hard, options);
  if (kept.empty()) return hard;
  std::vector<TextSpan> spans;
  spans.reserve(hard.size() + kept.size());
  std::merge(hard.begin(), hard.end(), kept.begin(), kept.end(), std::back_inserter(spans),
             [](const TextSpan& a, const TextSpan& b) { return a.begin < b.begin; });
  return spans;
}

std::vector<FormatLanguage> LanguagesOf(const InterfaceTextOptions& options) {
  if (options.format_flags.empty()) return {};
  return FormatLanguagesOfFlags(options.format_flags);
}

bool FlagsDecide(const InterfaceTextOptions& options) {
  return !options.format_flags.empty() && FlagsDecideFormat(options.format_flags);
}

// The placeholders and markup of a text (no kept text); with `first_only`
// no more than the first.
std::vector<TextSpan> HardSpans(absl::string_view text, const InterfaceTextOptions& options,
                                bool first_only = false) {
  if (FlagsDecide(options)) return FlaggedSpans(text, LanguagesOf(options));
  return CommonGrammarSpans(text, first_only);
}

// The placeholders and markup of a text as its translation must keep
// them: those inside code in backticks are the code's.
std::vector<TextSpan> PlaceholderSpans(absl::string_view text,
                                       const InterfaceTextOptions& options) {
  return WithCodeSpans(text, HardSpans(text, options));
}

std::vector<std::string> PlaceholdersOf(absl::string_view text,
                                        const std::vector<TextSpan>& spans) {
  std::vector<std::string> placeholders;
  for (const TextSpan& span : spans) {
    if (!IsPlaceholderKind(span.kind)) continue;
    placeholders.emplace_back(text.substr(span.begin, span.end - span.begin));
  }
  return placeholders;
}

// Whether two texts hold the same placeholders, as written, in order.
bool SamePlaceholders(absl::string_view a, const std::vector<TextSpan>& a_spans,
                      absl::string_view b, const std::vector<TextSpan>& b_spans) {
  size_t j = 0;
  for (const TextSpan& span : a_spans) {
    if (!IsPlaceholderKind(span.kind)) continue;
    while (j < b_spans.size() && !IsPlaceholderKind(b_spans[j].kind)) ++j;
    if (j == b_spans.size() || a.substr(span.begin, span.end - span.begin) !=
                                   b.substr(b_spans[j].begin, b_spans[j].end - b_spans[j].begin)) {
      return false;
    }
    ++j;
  }
  while (j < b_spans.size() && !IsPlaceholderKind(b_spans[j].kind)) ++j;
  return j == b_spans.size();
}

bool HoldsPlaceholder(absl::string_view text, const InterfaceTextOptions& options) {
  for (const TextSpan& span : HardSpans(text, options, /*first_only=*/true)) {
    if (IsPlaceholderKind(span.kind)) return true;
  }
  return false;
}

// Whether `after`, the spans of a text with one byte inserted (shift 1) or
// taken out (shift -1), are `before` moved by it: those from `from` on by
// the shift, the others where they were.
bool SpansMoveWith(const std::vector<TextSpan>& before,
                   const std::vector<TextSpan>& after, size_t from, int shift) {
  if (before.size() != after.size()) return false;
  for (size_t k = 0; k < before.size(); ++k) {
    const bool moved = before[k].begin >= from;
    const auto moved_to = [&](size_t offset) {
      return !moved ? offset : shift > 0 ? offset + 1 : offset - 1;
    };
    if (after[k].begin != moved_to(before[k].begin) ||
        after[k].end != moved_to(before[k].end) ||
        after[k].kind != before[k].kind) {
      return false;
    }
  }
  return true;
}

// Whether the `&` or `_` at `at` (outside spans) can be an accelerator
// mark: it stands before a letter or digit, and an `&` does not join a
// name ("AT&T", "Johnson&Johnson") nor an `_` an identifier.
bool CanBeMark(absl::string_view text, size_t at, const InterfaceTextOptions& options) {
  if (text[at] != '&' && text[at] != '_') return false;
  if (!IsLetterOrDigitAt(text, at + 1)) return false;
  const UChar32 before = CodePointBefore(text, at);
  const bool letter_before = before >= 0 && u_isalpha(before);
  if (text[at] == '&') {
    size_t length;
    const UChar32 after = CodePointAt(text, at + 1, &length);
    return !(letter_before && (u_isUUppercase(after) || u_istitle(after)));
  }
  // An `_` between letters or digits outside a kept identifier is read as
  // a mark only in an interface string ("Cu_t").
  return options.interface_string || !(before >= 0 && u_isalnum(before));
}

// Whether the blank-free words of a text hold a digit, read once each as
// a scan moves on: a mark stands in a word of letters, never inside a
// version or code ("v&2").
class WordsWithDigits {
 public:
  explicit WordsWithDigits(absl::string_view text) : text_(text) {}
  // Of the word at `at` (not a blank); `at` may only grow.
  const CoreShape& ShapeAt(size_t at) {
    MoveTo(at);
    return shape_;
  }
  // Whether the word at `at` is the unit of the number before it ("-14
  // LUFS:", "\"5 ms\""): no word of letters to hold a mark. Capitals
  // after a number read as its unit in a text in capitals too.
  bool IsUnitAt(size_t at) {
    MoveTo(at);
    if (!unit_.has_value()) unit_ = FollowsNumberAsUnit();
    return *unit_;
  }

 private:
  void MoveTo(size_t at) {
    if (at < word_end_) return;
    word_begin_ = WordBegin(text_, word_end_, at);
    word_end_ = WordEnd(text_, at, text_.size());
    shape_ = ShapeOf(text_.substr(word_begin_, word_end_ - word_begin_));
    unit_.reset();
  }

  // The word without the quotes, brackets and marks around it.
  static absl::string_view Core(absl::string_view word) {
    size_t begin = 0;
    while (const size_t length = PairOpenerAt(word, begin)) begin += length;
    size_t end = UrlEnd(word, begin, word.size());
    while (end > begin) {
      const size_t length = PairCloserBefore(word, end);
      if (length == 0) break;
      end -= length;
    }
    return word.substr(begin, end - begin);
  }

  bool FollowsNumberAsUnit() const {
    if (shape_.has_digit) return false;
    size_t before_end = word_begin_;
    while (before_end > 0 && IsBlank(text_[before_end - 1])) --before_end;
    if (before_end == word_begin_ || before_end == 0) return false;
    const size_t before_begin = WordBegin(text_, 0, before_end);
    const absl::string_view number =
        Core(text_.substr(before_begin, before_end - before_begin));
    const absl::string_view unit = Core(text_.substr(word_begin_, word_end_ - word_begin_));
    // A unit of time after its number is read with it too ("3 weeks").
    return !unit.empty() && IsNumberToken(number) &&
           (IsUnitAfterNumber(unit, /*text_in_capitals=*/false) ||
            IsTimeUnitWord(unit, "en") || IsTimeUnitWord(unit, "de"));
  }

  absl::string_view text_;
  size_t word_begin_ = 0;
  size_t word_end_ = 0;
  CoreShape shape_;
  absl::optional<bool> unit_;
};

// The mark candidates outside `spans`, at most `limit` of them.
std::vector<size_t> MarkCandidates(absl::string_view text,
                                   const std::vector<TextSpan>& spans,
                                   const InterfaceTextOptions& options, size_t limit) {
  std::vector<size_t> found;
  size_t next_span = 0;
  WordsWithDigits words(text);
  for (size_t at = 0; at + 1 < text.size() && found.size() < limit; ++at) {
    if (text[at] != '&' && text[at] != '_') continue;
    while (next_span < spans.size() && spans[next_span].end <= at) ++next_span;
    if (next_span < spans.size() && spans[next_span].begin <= at) continue;
    if (!CanBeMark(text, at, options)) continue;
    // Inside a word holding a digit ("MP&3") it is the word's own sign.
    const UChar32 before = CodePointBefore(text, at);
    if (before >= 0 && u_isalnum(before) && words.ShapeAt(at).has_digit) continue;
    found.push_back(at);
  }
  return found;
}

// --- Comparing the placeholders of a source and its translation.

std::string Lost(absl::string_view what) {
  return absl::StrCat("the translation lost the placeholder ", what);
}
std::string Added(absl::string_view what) {
  return absl::StrCat("the translation adds the placeholder ", what);
}
std::string Changed(absl::string_view from, absl::string_view to) {
  return absl::StrCat("the translation changes the placeholder ", from, " to ", to);
}

// The placeholders of a text as the check reads them: those of the common
// grammars, also inside tags ("<a href=\"%s\">"), with printf's space flag
// where asked, sorted by how they are compared.
struct CheckedParts {
  std::vector<absl::string_view> conversions;  // C printf, with "%%"
  std::vector<absl::string_view> named;        // Python's "%(name)s"
  std::vector<absl::string_view> fields;       // strftime, Qt, braces, variables
  std::vector<absl::string_view> tags;
  // The conversions and fields that strftime reads whole ("%d", "%H"), in
  // order; and whether one of them is no printf conversion ("%H", "%Y").
  std::vector<absl::string_view> strftime;
  bool holds_strftime_only = false;
  bool holds_conversion = false;
  // Each "%" that opens no C conversion or "%%" as read here: none of
  // the placeholders ("50 %", "(%d %)"), or one of another grammar's
  // ("%1", "%H", "%(name)s"), where gettext's C reading may differ.
  size_t other_percents = 0;
};

bool IsStrftimeConversion(absl::string_view written) {
  return written.size() >= 2 && written[0] == '%' && written[1] != '%' &&
         StrftimeDirectiveEnd(written, 0) == written.size();
}

CheckedParts CommonGrammarParts(absl::string_view text, bool space_flag) {
  CheckedParts parts;
  Closers closers(text);
  format_internal::BraceFieldReader brace_fields(text);
  size_t last_end = 0;  // of the last placeholder or tag
  bool any = false;
  size_t tag_end = 0;
  for (size_t at = 0; at < text.size();) {
    const char c = text[at];
    Directive found;
    if (c == '%') {
      const bool digit_before =
          at > 0 && IsDigit(text[at - 1]) && (!any || last_end < at);
      const bool glued_to_number =
          at > 0 && (IsDigit(text[at - 1]) || (any && last_end == at));
      found = PercentDirective(text, at, digit_before, glued_to_number, space_flag);
    } else if (c == '{' || c == '$') {
      found = {FieldEnd(text, at, &closers, &brace_fields), SpanKind::kField};
    } else if (at >= tag_end && c == '<') {
      // Character references hold no placeholder and are not compared.
      const Directive markup = MarkupAt(text, at, &closers);
      if (markup.end > at) {
        parts.tags.emplace_back(text.substr(at, markup.end - at));
        // Its attributes may hold placeholders: read on inside it.
        tag_end = markup.end;
        last_end = markup.end;
        any = true;
        ++at;
        continue;
      }
    }
    if (found.end <= at) {
      if (c == '%') ++parts.other_percents;
      ++at;
      continue;
    }
    const absl::string_view written = text.substr(at, found.end - at);
    if (IsStrftimeConversion(written)) parts.strftime.push_back(written);
    if (found.kind == SpanKind::kStrftime) parts.holds_strftime_only = true;
    if (found.kind == SpanKind::kPrintf && absl::StartsWith(written, "%(")) {
      parts.named.emplace_back(written);
      ++parts.other_percents;
    } else if (found.kind == SpanKind::kPrintf) {
      // "%%" takes no argument and msgfmt does not compare it.
      if (written != "%%") parts.conversions.emplace_back(written);
      parts.holds_conversion = true;
    } else {
      parts.fields.emplace_back(written);
      if (c == '%') ++parts.other_percents;
    }
    last_end = found.end;
    any = true;
    at = found.end;
  }
  return parts;
}

// The arguments a C conversion takes, as msgfmt numbers them: `*` widths
// and precisions before the value; "%%" and "%m" take none.
struct ConversionArguments {
  std::vector<int> numbers;  // 0 where unnumbered
  bool numbered = false;
  bool unnumbered = false;
};

ConversionArguments ArgumentsOf(absl::string_view written) {
  ConversionArguments result;
  if (written.size() < 2 || written[1] == '%') return result;
  size_t i = 1;
  // "n$" or "*m$": the number, or 0.
  const auto read_number = [&](size_t from, size_t* after) {
    size_t j = from;
    while (j < written.size() && IsDigit(written[j])) ++j;
    int number = 0;
    if (j > from && j < written.size() && written[j] == '$' &&
        absl::SimpleAtoi(written.substr(from, j - from), &number) && number > 0) {
      *after = j + 1;
      return number;
    }
    return 0;
  };
  const int position = read_number(i, &i);
  while (i < written.size() && IsOneOf(written[i], "-+ #0'I")) ++i;
  for (int part = 0; part < 2; ++part) {
    if (part == 1) {
      if (i >= written.size() || written[i] != '.') break;
      ++i;
    }
    if (i < written.size() && written[i] == '*') {
      ++i;
      result.numbers.push_back(read_number(i, &i));
    } else {
      while (i < written.size() && IsDigit(written[i])) ++i;
    }
  }
  if (written.back() != 'm') result.numbers.push_back(position);
  for (const int number : result.numbers) {
    (number > 0 ? result.numbered : result.unnumbered) = true;
  }
  return result;
}

// Which conversion takes each argument (numbered from 1 as msgfmt does),
// and whether the string is a valid format string: not mixing numbered and
// unnumbered arguments, and leaving no argument out.
struct ArgumentTable {
  std::map<int, absl::string_view> taker;
  bool valid = true;
};

ArgumentTable ArgumentTableOf(const std::vector<absl::string_view>& conversions) {
  ArgumentTable table;
  bool numbered = false;
  bool unnumbered = false;
  int next = 1;
  for (const absl::string_view written : conversions) {
    const ConversionArguments arguments = ArgumentsOf(written);
    numbered = numbered || arguments.numbered;
    unnumbered = unnumbered || arguments.unnumbered;
    for (const int number : arguments.numbers) {
      table.taker.emplace(number > 0 ? number : next++, written);
    }
  }
  if (numbered && unnumbered) table.valid = false;
  if (!table.taker.empty() &&
      table.taker.rbegin()->first != static_cast<int>(table.taker.size())) {
    table.valid = false;  // a gap
  }
  return table;
}

// The number after `prefix` in a reason of gettext's, or 0.
int NumberAfter(absl::string_view reason, absl::string_view prefix) {
  const size_t found = reason.find(prefix);
  if (found == absl::string_view::npos) return 0;
  size_t end = found + prefix.size();
  while (end < reason.size() && IsDigit(reason[end])) ++end;
  int number = 0;
  if (!absl::SimpleAtoi(reason.substr(found + prefix.size(), end - found - prefix.size()),
                        &number)) {
    return 0;
  }
  return number;
}

// Compared as multisets; the first lost one in the source's order, the
// first added one in the translation's.
absl::optional<std::string> MultisetMismatch(const std::vector<absl::string_view>& source,
                                             const std::vector<absl::string_view>& translation) {
  std::map<absl::string_view, int> count;
  for (const absl::string_view item : translation) ++count[item];
  for (const absl::string_view item : source) {
    if (--count[item] < 0) return Lost(item);
  }
  for (const absl::string_view item : translation) {
    if (count[item] > 0) return Added(item);
  }
  return absl::nullopt;
}

// The C conversions compared as msgfmt compares a c-format string (its own
// checker gives the verdict), told in our words.
// The conversions that take arguments, after a word (an empty source
// would be read as a catalogue's header): what msgfmt compares.
std::string ArgumentView(const std::vector<absl::string_view>& conversions) {
  std::string view = "x";
  for (const absl::string_view written : conversions) {
    if (ArgumentsOf(written).numbers.empty()) continue;  // "%%", "%m"
    absl::StrAppend(&view, " ", written);
  }
  return view;
}

// msgfmt's reason for refusing a C format string, told in our words by
// the conversions of the source and of the translation.
std::string ConversionReason(absl::string_view reason,
                             const std::vector<absl::string_view>& source,
                             const std::vector<absl::string_view>& translation) {
  const ArgumentTable from = ArgumentTableOf(source);
  const ArgumentTable to = ArgumentTableOf(translation);
  const auto taker = [](const ArgumentTable& table, int number) -> const absl::string_view* {
    const auto found = table.taker.find(number);
    return found == table.taker.end() ? nullptr : &found->second;
  };
  if (const int n = NumberAfter(reason, "for argument ")) {
    const absl::string_view* source_taker = taker(from, n);
    const absl::string_view* translation_taker = taker(to, n);
    if (source_taker != nullptr && translation_taker != nullptr) {
      return Changed(*source_taker, *translation_taker);
    }
    if (source_taker != nullptr) return Lost(*source_taker);
    if (translation_taker != nullptr) return Added(*translation_taker);
  }
  if (const int n = NumberAfter(reason, "ignores argument number ")) {
    if (const absl::string_view* source_taker = taker(from, n)) return Lost(*source_taker);
  }
  if (absl::StrContains(reason, "both through absolute argument numbers")) {
    return std::string("the translation mixes numbered and unnumbered placeholders");
  }
  if (absl::StrContains(reason, "'msgstr' is not a valid C format string")) {
    // gettext's reason: "... Reason: The string ends in the middle of a
    // directive."
    std::string why;
    if (const size_t at = reason.find("Reason: "); at != absl::string_view::npos) {
      why = std::string(absl::StripSuffix(reason.substr(at + 8), "."));
    }
    if (!why.empty()) why[0] = absl::ascii_tolower(why[0]);
    return absl::StrCat("the translation is no valid printf format string",
                        why.empty() ? "" : ": ", why);
  }
  if (absl::StrContains(reason, "number of format specifications")) {
    const int have = static_cast<int>(to.taker.size());
    const int want = static_cast<int>(from.taker.size());
    if (have < want) {
      if (const absl::string_view* lost = taker(from, have + 1)) return Lost(*lost);
    } else if (const absl::string_view* added = taker(to, want + 1)) {
      return Added(*added);
    }
  }
  if (auto why = MultisetMismatch(source, translation)) return *why;
  return "the translation's placeholders do not take the source's arguments";
}

// Whether gettext reads the text as a valid C format string; the text
// begins with a word and ends in no line break (ForCChecker, ArgumentView).
bool IsCFormatString(absl::string_view checked) {
  const absl::optional<std::string> reason =
      FormatStringMismatch("x", checked, FormatLanguage::kC);
  return !(reason.has_value() && absl::StrContains(*reason, "is not a valid C format string"));
}

// The C conversions alone compared as msgfmt compares those of a c-format
// string: where the source holds none, or is no C format string as a
// whole ("%1 of %d" holds Qt's "%1").
absl::optional<std::string> ConversionMismatch(const std::vector<absl::string_view>& source,
                                               const std::vector<absl::string_view>& translation) {
  if (source == translation) return absl::nullopt;
  if (ArgumentTableOf(source).valid) {
    const std::string source_view = ArgumentView(source);
    if (const absl::optional<std::string> reason =
            FormatStringMismatch(source_view, ArgumentView(translation), FormatLanguage::kC)) {
      return ConversionReason(*reason, source, translation);
    }
    if (IsCFormatString(source_view)) return absl::nullopt;
  }
  // msgfmt checks nothing where the source's conversions are no valid
  // format string ("%@"): the translation keeps them as written.
  return MultisetMismatch(source, translation);
}

// A text as gettext's C checker is given it here: after a word and
// without line breaks at its end, since whether each string begins and
// ends with one is msgfmt's check of every entry, none of its format (the
// caller's); and an empty source would be read as a catalogue's header.
// Neither changes what is a directive: a text that ends inside one
// ("5%\n") still does.
std::string ForCChecker(absl::string_view text) {
  while (absl::ConsumeSuffix(&text, "\n")) {
  }
  return absl::StrCat("x", text);
}

// msgfmt's c-format verdict on the whole translation of a source that
// holds C conversions, read as msgfmt reads them (the space flag too):
// a "%" of the translation that opens no conversion ("(%d %)", a
// trailing "%") is refused as the conversions are. `read_every_percent`
// is set where gettext read every "%" of both as C directives and found
// them agree: what else here reads a "%" ("5%5dige" holds Qt's "%5" to
// the common grammars) is no placeholder of them then.
absl::optional<std::string> PrintfMismatch(absl::string_view source,
                                           absl::string_view translation,
                                           const CheckedParts& from, const CheckedParts& to,
                                           bool* read_every_percent) {
  *read_every_percent = false;
  // Where every "%" of both opens a C conversion or "%%" read here,
  // gettext reads them so and the text between them is no directive: the
  // conversions alone give its verdict, and a long text ("%%%%...") is not
  // read again.
  if ((from.other_percents == 0 && to.other_percents == 0) ||
      source.find('\0') != absl::string_view::npos ||
      translation.find('\0') != absl::string_view::npos) {
    return ConversionMismatch(from.conversions, to.conversions);
  }
  const std::string checked_source = ForCChecker(source);
  if (const absl::optional<std::string> reason =
          FormatStringMismatch(checked_source, ForCChecker(translation), FormatLanguage::kC)) {
    return ConversionReason(*reason, from.conversions, to.conversions);
  }
  // msgfmt checks nothing where the source as a whole is no C format
  // string: its conversions are compared alone then.
  if (IsCFormatString(checked_source)) {
    *read_every_percent = true;
    return absl::nullopt;
  }
  return ConversionMismatch(from.conversions, to.conversions);
}

// Whether a "%" of the text stands before printf's flags with a blank
// among them ("% d", "%- 5d"): only there does the space flag change how
// the text reads.
bool MayHoldSpaceFlag(absl::string_view text) {
  for (size_t at = 0; at < text.size(); ++at) {
    if (text[at] != '%') continue;
    size_t i = at + 1;
    while (i < text.size() && IsOneOf(text[i], "-+#0'I")) ++i;
    if (i < text.size() && text[i] == ' ') return true;
  }
  return false;
}

// --- strftime.

// The parts of a date and time that strftime conversions show. The hour
// of a 12-hour clock needs the half of the day beside it; a 24-hour
// hour shows both.
enum TimePart : unsigned {
  kYear = 1u << 0,
  kMonth = 1u << 1,
  kDay = 1u << 2,
  kWeekday = 1u << 3,
  kWeek = 1u << 4,
  kHourOfHalfDay = 1u << 5,
  kHalfOfDay = 1u << 6,
  kMinute = 1u << 7,
  kSecond = 1u << 8,
  kZone = 1u << 9,
};

// What a strftime conversion ("%H", "%-d", "%Ey") shows, as glibc writes
// it; the locale's forms ("%c", "%x", "%X") as their usual parts.
unsigned TimePartsOf(absl::string_view conversion) {
  constexpr unsigned kHour = kHourOfHalfDay | kHalfOfDay;
  constexpr unsigned kDate = kYear | kMonth | kDay;
  constexpr unsigned kTime = kHour | kMinute | kSecond;
  switch (conversion.back()) {
    case 'Y': case 'y': case 'C': case 'G': case 'g': return kYear;
    case 'm': case 'b': case 'B': case 'h': return kMonth;
    case 'd': case 'e': return kDay;
    case 'j': return kMonth | kDay;
    case 'a': case 'A': case 'u': case 'w': return kWeekday;
    case 'U': case 'V': case 'W': return kWeek;
    case 'H': case 'k': return kHour;
    case 'I': case 'l': return kHourOfHalfDay;
    case 'p': case 'P': return kHalfOfDay;
    case 'M': return kMinute;
    case 'S': return kSecond;
    case 'z': case 'Z': return kZone;
    case 'D': case 'F': case 'x': return kDate;
    case 'R': return kHour | kMinute;
    case 'r': case 'T': case 'X': return kTime;
    case 'c': return kDate | kWeekday | kTime;
    case '+': return kDate | kWeekday | kTime | kZone;
    case 's': return kDate | kWeekday | kWeek | kTime;
    default: return 0;  // "%n", "%t"
  }
}

// A source of strftime conversions: one at least that printf does not
// read ("%H", "%Y"), and every C conversion one of strftime's ("%d").
bool IsStrftimeShaped(const CheckedParts& parts) {
  return parts.holds_strftime_only &&
         std::all_of(parts.conversions.begin(), parts.conversions.end(), IsStrftimeConversion);
}

// strftime conversions take no arguments: a translation may write the
// date or time its own way ("%I:%M %p" as "%H:%M", "%B %d, %Y" as
// "%d. %B %Y", "%d.%m.%Y" as "%x"), so long as it shows every part of it
// that the source shows. Any other placeholder it holds is the source's.
absl::optional<std::string> StrftimeMismatch(const CheckedParts& from, const CheckedParts& to) {
  unsigned shown = 0;
  for (const absl::string_view written : to.strftime) shown |= TimePartsOf(written);
  for (const absl::string_view written : from.strftime) {
    if ((TimePartsOf(written) & ~shown) != 0) return Lost(written);
  }
  const auto others = [](const CheckedParts& parts) {
    std::vector<absl::string_view> kept;
    for (const auto* list : {&parts.conversions, &parts.fields}) {
      std::copy_if(list->begin(), list->end(), std::back_inserter(kept),
                   [](absl::string_view written) { return !IsStrftimeConversion(written); });
    }
    return kept;
  };
  return MultisetMismatch(others(from), others(to));
}

// Python's "%(name)s": compared by name, each name with its conversion.
absl::optional<std::string> NamedMismatch(const std::vector<absl::string_view>& source,
                                          const std::vector<absl::string_view>& translation) {
  const auto by_name = [](const std::vector<absl::string_view>& named) {
    std::map<absl::string_view, const absl::string_view*> names;
    for (const absl::string_view& written : named) {
      const size_t close = written.find(')');
      if (close == absl::string_view::npos) continue;
      names.emplace(written.substr(2, close - 2), &written);
    }
    return names;
  };
  const auto from = by_name(source);
  const auto to = by_name(translation);
  for (const auto& [name, written] : from) {
    const auto found = to.find(name);
    if (found == to.end()) return Lost(*written);
    if (found->second->back() != written->back()) return Changed(*written, *found->second);
  }
  for (const auto& [name, written] : to) {
    if (from.count(name) == 0) return Added(*written);
  }
  return absl::nullopt;
}

// The translation holds the source's tags in the source's order, so that
// they nest as the source's do (the source's own unclosed "<b>" is no
// fault of the translation).
absl::optional<std::string> TagMismatch(const std::vector<absl::string_view>& source,
                                        const std::vector<absl::string_view>& translation) {
  if (auto why = MultisetMismatch(source, translation)) {
    absl::StrReplaceAll({{"placeholder", "tag"}}, &*why);
    return why;
  }
  for (size_t k = 0; k < source.size(); ++k) {
    if (source[k] != translation[k]) {
      return absl::StrCat("the translation moves the tag ", translation[k],
                          " out of the source's order");
    }
  }
  return absl::nullopt;
}

std::vector<absl::string_view> TagsOf(absl::string_view text,
                                      const std::vector<TextSpan>& spans) {
  std::vector<absl::string_view> tags;
  for (const TextSpan& span : spans) {
    if (span.kind == SpanKind::kTag) tags.emplace_back(text.substr(span.begin, span.end - span.begin));
  }
  return tags;
}

// --- Words and their case.

// ICU counts in int32_t: a longer text keeps its case.
constexpr size_t kMaxCasedLength = 1 << 28;

std::string LowerCase(absl::string_view text, const icu::Locale& locale) {
  if (text.size() > kMaxCasedLength) return std::string(text);
  icu::UnicodeString s = icu::UnicodeString::fromUTF8(
      icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
  std::string out;
  s.toLower(locale).toUTF8String(out);
  return out;
}

std::string UpperCase(absl::string_view text, const icu::Locale& locale) {
  if (text.size() > kMaxCasedLength) return std::string(text);
  icu::UnicodeString s = icu::UnicodeString::fromUTF8(
      icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
  std::string out;
  s.toUpper(locale).toUTF8String(out);
  return out;
}

// The word with its first letter in capitals and the rest in lower case.
std::string SentenceCase(absl::string_view word, const icu::Locale& locale) {
  std::string lower = LowerCase(word, locale);
  for (size_t at = 0; at < lower.size();) {
    size_t length;
    const UChar32 c = CodePointAt(lower, at, &length);
    if (c >= 0 && u_isalpha(c)) {
      return absl::StrCat(lower.substr(0, at),
                          UpperCase(lower.substr(at, length), locale),
                          lower.substr(at + length));
    }
    at += length;
  }
  return lower;
}

// The word without the punctuation at its edges ("(Files)," → "Files").
absl::string_view WordCore(absl::string_view word) {
  size_t begin = 0;
  while (begin < word.size() && !IsLetterOrDigitAt(word, begin) &&
         static_cast<unsigned char>(word[begin]) < 0x80) {
    ++begin;
  }
  size_t end = word.size();
  while (end > begin && static_cast<unsigned char>(word[end - 1]) < 0x80 &&
         !absl::ascii_isalnum(word[end - 1])) {
    --end;
  }
  return word.substr(begin, end - begin);
}

// Whether the first letter of the word is a capital and whether any letter
// is lower case.
struct WordCase {
  bool has_letter = false;
  bool capitalised = false;
  bool has_lower = false;
};
WordCase CaseOf(absl::string_view word) {
  WordCase result;
  for (size_t at = 0; at < word.size();) {
    const char byte = word[at];
    if (static_cast<unsigned char>(byte) < 0x80) {
      ++at;
      if (!IsAsciiLetter(byte)) continue;
      if (!result.has_letter) {
        result.has_letter = true;
        result.capitalised = absl::ascii_isupper(byte);
      }
      if (absl::ascii_islower(byte)) result.has_lower = true;
      if (result.has_lower) break;  // nothing more to learn
      continue;
    }
    size_t length;
    const UChar32 c = CodePointAt(word, at, &length);
    at += length;
    if (c < 0 || !u_isalpha(c)) continue;
    if (!result.has_letter) {
      result.has_letter = true;
      result.capitalised = u_isUUppercase(c) || u_istitle(c);
    }
    if (u_isULowercase(c)) result.has_lower = true;
    if (result.has_lower) break;
  }
  return result;
}

// Short words that English title case leaves in lower case.
bool IsTitleCaseFunctionWord(absl::string_view word) {
  static constexpr absl::string_view kWords[] = {
      "a",  "an", "and", "as",  "at", "but", "by", "for",  "from", "in",
      "into", "nor", "of", "on", "or", "per", "the", "to", "via", "vs",
      "with"};
  return std::find(std::begin(kWords), std::end(kWords), word) !=
         std::end(kWords);
}

// The blank-separated word of `text` that begins at or after `*at`, and
// `*at` past it; empty at the end.
absl::string_view NextWord(absl::string_view text, size_t* at) {
  while (*at < text.size() && IsBlank(text[*at])) ++*at;
  const size_t begin = *at;
  while (*at < text.size() && !IsBlank(text[*at])) ++*at;
  return text.substr(begin, *at - begin);
}

// A label's trailing ellipsis or colon.
absl::string_view LabelEnding(absl::string_view core) {
  for (const absl::string_view ending : {"\xE2\x80\xA6", "...", ":"}) {
    if (core.size() > ending.size() &&
        core.substr(core.size() - ending.size()) == ending &&
        HoldsLetterOrDigit(core.substr(0, core.size() - ending.size()))) {
      return core.substr(core.size() - ending.size());
    }
  }
  return {};
}

// How the words of a text are changed before look-up, and the words the
// engine reports mapped back to the source's.
class WordForms {
 public:
  void Note(absl::string_view sent, absl::string_view written) {
    const absl::string_view sent_core = WordCore(sent);
    if (sent_core.empty() || sent == written) return;
    forms_.emplace(std::string(sent_core), std::string(WordCore(written)));
    forms_.emplace(std::string(sent), std::string(written));
  }
  // Forms chain at most this deep: mark, capitals, run.
  std::string AsWritten(std::string reported) const {
    for (int step = 0; step < 3; ++step) reported = OneStepBack(reported);
    return reported;
  }

 private:
  std::string OneStepBack(const std::string& reported) const {
    const auto found = forms_.find(reported);
    if (found != forms_.end()) return found->second;
    std::vector<std::string> words = absl::StrSplit(reported, ' ');
    for (std::string& word : words) {
      const auto word_found = forms_.find(word);
      if (word_found != forms_.end()) word = word_found->second;
    }
    return absl::StrJoin(words, " ");
  }

  std::map<std::string, std::string> forms_;
};

struct TextPlan {
  bool capitals = false;    // the line is written in capitals
  bool title_case = false;  // an English label in title case
  const icu::Locale* source_locale;
  const icu::Locale* target_locale;
  const InterfaceTextOptions* options;
};

// The run as it goes to the engine: capitals into sentence case, title
// case words into lower case (but the line's first).
std::string RunForLookUp(absl::string_view core, bool first_run,
                         const TextPlan& plan, RunTranslator& engine,
                         WordForms* forms) {
  if (!plan.capitals && !plan.title_case) return std::string(core);
  std::string sent;
  bool first_word = true;
  // The second side of a pair joined by "/", "|" or "or" keeps the capital
  // its partner has as written ("Enabled / Disabled"): the engine reads
  // the two alike.
  bool partner_capitalised = false;
  bool after_joiner = false;
  size_t at = 0;
  while (at < core.size()) {
    const size_t blank_begin = at;
    while (at < core.size() && IsBlank(core[at])) ++at;
    sent.append(core.data() + blank_begin, at - blank_begin);
    const size_t begin = at;
    while (at < core.size() && !IsBlank(core[at])) ++at;
    if (at == begin) break;
    const absl::string_view word = core.substr(begin, at - begin);
    std::string form(word);
    const WordCase word_case = CaseOf(word);
    const bool pair_side = after_joiner && partner_capitalised;
    const bool joiner = word == "/" || word == "|" || word == "or";
    after_joiner = joiner;
    if (KeptWordIn(word).has_value()) {
      // An address, file name or identifier keeps its letters' case.
    } else if (plan.capitals && word_case.has_letter) {
      // A word is looked up in the case that makes it a word of the
      // package: German nouns keep their capital, the first word takes
      // one; acronyms ("USB", "AT&T") stay as written.
      std::string lower = LowerCase(word, *plan.source_locale);
      std::string title = SentenceCase(word, *plan.source_locale);
      const bool lower_known = engine.IsSourceWord(WordCore(lower));
      if (first_word && (lower_known || engine.IsSourceWord(WordCore(title)))) {
        form = std::move(title);
      } else if (lower_known) {
        form = std::move(lower);
      } else if (engine.IsSourceWord(WordCore(title))) {
        form = std::move(title);
      }
    } else if (plan.title_case && !(first_word && first_run) && !pair_side &&
               word_case.capitalised && word_case.has_lower) {
      const absl::string_view word_core = WordCore(word);
      std::string lower = LowerCase(word, *plan.source_locale);
      if (!engine.IsListedName(word_core) &&
          engine.IsSourceWord(WordCore(lower))) {
        form = std::move(lower);
      }
    }
    // A changed case must not make a placeholder ("100%QD" is no "%qd").
    if (form != word && !FormatPlaceholders(form, *plan.options).empty()) {
      form = std::string(word);
    }
    if (word_case.has_letter) first_word = false;
    if (!joiner) partner_capitalised = CaseOf(form).capitalised && word_case.has_lower;
    forms->Note(form, word);
    sent += form;
  }
  return sent;
}


// Two or more words, each capitalised or a short function word, and one
// capitalised at least; a label, so not many.
bool IsTitleCaseLabel(const std::vector<absl::string_view>& runs) {
  size_t tokens = 0;
  size_t words = 0;
  size_t capitalised = 0;
  for (const absl::string_view run : runs) {
    size_t at = 0;
    for (absl::string_view word = NextWord(run, &at); !word.empty(); word = NextWord(run, &at)) {
      if (++tokens > 2 * kMaxTitleCaseWords) return false;
      // A kept word has its own case ("example.org Needs Attention").
      if (KeptWordIn(word).has_value()) continue;
      const WordCase word_case = CaseOf(word);
      if (!word_case.has_letter) continue;
      if (++words > kMaxTitleCaseWords) return false;
      if (word_case.capitalised) {
        ++capitalised;
        continue;
      }
      if (!IsTitleCaseFunctionWord(WordCore(word))) return false;
    }
  }
  return words >= 2 && capitalised > 0;
}

bool IsEnglish(absl::string_view code) {
  return code == "en" || absl::StartsWith(code, "en-") ||
         absl::StartsWith(code, "en_");
}

// The first letter of `translation` in capitals where the piece it
// translates opens with a capital and the translation's first word has
// none ("Second line" → "zweite Zeile" is "Zweite Zeile").
void KeepOpeningCapital(absl::string_view piece, const icu::Locale& locale,
                        std::string* translation) {
  size_t at = 0;
  if (!CaseOf(NextWord(piece, &at)).capitalised) return;
  size_t begin = 0;
  while (begin < translation->size() && IsBlank((*translation)[begin])) ++begin;
  size_t end = begin;
  while (end < translation->size() && !IsBlank((*translation)[end])) ++end;
  const absl::string_view word = absl::string_view(*translation).substr(begin, end - begin);
  const WordCase target = CaseOf(word);
  if (!target.has_letter || target.capitalised) return;
  if (KeptWordIn(word).has_value()) return;  // "bob@example.org" as written
  for (size_t at = 0; at < word.size();) {
    size_t length;
    const UChar32 c = CodePointAt(word, at, &length);
    if (c >= 0 && u_isUUppercase(c)) return;  // "iPhone"
    at += length;
  }
  translation->replace(begin, end - begin, SentenceCase(word, locale));
}

// A stretch of the text between protected spans, tabs and line breaks.
struct Piece {
  size_t begin;
  size_t end;
  size_t line;
  bool opens_line_or_cell;  // nothing but blanks before it on its line or cell
  const TextSpan* before;   // the span right before it, if any
  const TextSpan* after;    // the span right after it, if any
  size_t cell = 0;          // of the text's stretches between tabs and line breaks
  // The piece is its cell's whole text: no other piece of the cell holds a
  // letter or digit, and no placeholder or kept text cuts the cell (tags
  // around it may).
  bool whole_text = false;
};

// What a text is cut into: its pieces, in order, and its lines' pieces.
struct Layout {
  std::vector<Piece> pieces;
  size_t lines = 1;
};

Layout LayoutOf(absl::string_view text, const std::vector<TextSpan>& spans) {
  Layout layout;
  bool opens = true;
  const TextSpan* before = nullptr;
  size_t cell = 0;
  // Per cell: its pieces holding a letter or digit, and whether a span
  // other than a tag cuts it.
  std::vector<size_t> worded_pieces(1, 0);
  std::vector<char> cut(1, 0);
  for (size_t k = 0; k <= spans.size(); ++k) {
    const size_t gap_end = k == spans.size() ? text.size() : spans[k].begin;
    size_t at = k == 0 ? 0 : spans[k - 1].end;
    while (at <= gap_end) {
      size_t end = at;
      while (end < gap_end && !IsPieceBreak(text[end])) ++end;
      const bool ends_at_break = end < gap_end;
      if (end > at) {
        Piece piece{at, end, layout.lines - 1, opens, before,
                    ends_at_break || k == spans.size() ? nullptr : &spans[k]};
        piece.cell = cell;
        layout.pieces.push_back(piece);
        before = nullptr;
        const bool worded = HoldsLetterOrDigit(text.substr(at, end - at));
        opens = opens && !worded;
        if (worded) ++worded_pieces[cell];
      }
      if (!ends_at_break) break;
      if (IsLineBreak(text[end]) &&
          !(text[end] == '\n' && end > 0 && text[end - 1] == '\r')) {
        ++layout.lines;
      }
      ++cell;
      worded_pieces.push_back(0);
      cut.push_back(0);
      opens = true;
      before = nullptr;
      at = end + 1;
    }
    if (k < spans.size()) {
      before = &spans[k];
      // Markup does not open a line's text; a placeholder or kept word does.
      opens = opens && spans[k].kind == SpanKind::kTag;
      if (spans[k].kind != SpanKind::kTag) cut[cell] = 1;
    }
  }
  for (Piece& piece : layout.pieces) {
    piece.whole_text = worded_pieces[piece.cell] == 1 && cut[piece.cell] == 0;
  }
  return layout;
}

// Whether the text's words are kept words (keptwords.h), words holding
// digits ("v2", "MP3") and numbers, one of the former two at least.
bool OnlyKeptWords(absl::string_view text) {
  bool any = false;
  for (size_t at = BlanksEnd(text, 0, text.size()); at < text.size();
       at = BlanksEnd(text, at, text.size())) {
    const size_t end = WordEnd(text, at, text.size());
    const absl::string_view word = text.substr(at, end - at);
    at = end;
    if (KeptWordIn(word).has_value()) {
      any = true;
      continue;
    }
    const CoreShape shape = ShapeOf(word);
    if (shape.has_letter && !shape.has_digit) return false;
    any = any || (shape.has_letter && shape.has_digit);
  }
  return any;
}

// The end of the piece run[begin, end) without the quotes or brackets at
// its end that close around more than the piece ("(%d files)", "[%s
// items]."), and the marks that end a sentence after them: the piece
// opens none of them, so they belong to the text around it and its words
// read as they would without them.
size_t BeforeClosersOpenedEarlier(absl::string_view run, size_t begin, size_t end) {
  size_t at = end;
  while (at > begin && IsOneOf(run[at - 1], ".,;:!?")) --at;
  const size_t closers_end = at;
  while (at > begin) {
    const size_t length = PairCloserBefore(run, at);
    if (length == 0) break;
    at -= length;
  }
  if (at == closers_end) return end;
  for (size_t k = begin; k < at; ++k) {
    if (PairOpenerAt(run, k) != 0) return end;
  }
  while (at > begin && IsBlank(run[at - 1])) --at;
  return at;
}

// A word the engine copied through comes out as the source wrote it, not
// in the case it was looked up in: a title-case label's name
// ("Is Bluetooth on?" looks up "bluetooth", which stays "Bluetooth").
// `look_up` and `core` differ only in the case of their words, so their
// words pair up in order.
void KeepCopiedWordsAsWritten(absl::string_view look_up, absl::string_view core,
                              const std::vector<std::string>& untranslated,
                              size_t reported_before, std::string* translation) {
  if (untranslated.size() <= reported_before) return;
  const std::vector<absl::string_view> sent_words =
      absl::StrSplit(look_up, ' ', absl::SkipEmpty());
  const std::vector<absl::string_view> written_words =
      absl::StrSplit(core, ' ', absl::SkipEmpty());
  if (sent_words.size() != written_words.size()) return;
  std::map<std::string, std::string> as_written;
  for (size_t i = 0; i < sent_words.size(); ++i) {
    const absl::string_view sent_core = WordCore(sent_words[i]);
    const absl::string_view written_core = WordCore(written_words[i]);
    if (sent_core == written_core || sent_core.size() != written_core.size()) continue;
    const bool copied = std::any_of(untranslated.begin() + reported_before, untranslated.end(),
                                    [&](const std::string& word) { return word == sent_core; });
    if (copied) as_written.emplace(std::string(sent_core), std::string(written_core));
  }
  if (as_written.empty()) return;
  std::string out;
  size_t at = 0;
  while (at < translation->size()) {
    const size_t begin = at;
    while (at < translation->size() && !IsBlank((*translation)[at])) ++at;
    const absl::string_view word = absl::string_view(*translation).substr(begin, at - begin);
    const absl::string_view word_core = WordCore(word);
    const auto found = as_written.find(std::string(word_core));
    if (!word_core.empty() && found != as_written.end()) {
      const size_t core_at = word_core.data() - word.data();
      out.append(word.data(), core_at);
      out += found->second;
      out.append(word.data() + core_at + word_core.size(), word.size() - core_at - word_core.size());
    } else {
      out.append(word.data(), word.size());
    }
    const size_t blanks = at;
    while (at < translation->size() && IsBlank((*translation)[at])) ++at;
    out.append(translation->data() + blanks, at - blanks);
  }
  *translation = std::move(out);
}

// Translates one piece into `out`; false when the engine failed. Blanks
// at its edges, a label's ending and, in a piece that follows a span, the
// quotes or brackets that close around it stay as written. `sent` says
// whether it went to the engine.
bool TranslatePiece(absl::string_view run, bool whole_text, bool follows_span, bool* first_run,
                    const TextPlan& plan, RunTranslator& engine, std::string* out,
                    std::vector<std::string>* untranslated, WordForms* forms, bool* sent) {
  size_t begin = 0;
  while (begin < run.size() && IsBlank(run[begin])) ++begin;
  if (follows_span) {
    // A quote or bracket that closes around the placeholder before the run
    // ("“%s” into …") is the placeholder's: the run's words do not open a
    // sentence after it.
    size_t closed = begin;
    while (const size_t length = PairCloserAt(run, closed)) closed += length;
    if (closed > begin) {
      begin = closed;
      while (begin < run.size() && IsBlank(run[begin])) ++begin;
    }
  }
  size_t end = run.size();
  while (end > begin && IsBlank(run[end - 1])) --end;
  end = BeforeClosersOpenedEarlier(run, begin, end);
  absl::string_view core = run.substr(begin, end - begin);
  out->append(run.data(), begin);
  *sent = false;
  if (!HoldsLetterOrDigit(core)) {
    out->append(core.data(), core.size());
  } else {
    const absl::string_view ending = LabelEnding(core);
    core.remove_suffix(ending.size());
    if (OnlyKeptWords(core)) {
      // "v2", "MP3 x64", "Ctrl+S" alone are no words to look up: as
      // written.
      out->append(run.data() + begin, run.size() - begin);
      return true;
    }
    const std::string look_up = RunForLookUp(core, *first_run, plan, engine, forms);
    *first_run = false;
    // A piece that reads a placeholder on its own ("48%Md" after kept text
    // ending in "48") is no run of words: it stays as written.
    if ((look_up.find('%') != std::string::npos || FlagsDecide(*plan.options)) &&
        HoldsPlaceholder(look_up, *plan.options)) {
      out->append(run.data() + begin, run.size() - begin);
      return true;
    }
    *sent = true;
    std::string translation;
    const size_t reported_before = untranslated->size();
    if (!engine.TranslateTextRun(look_up, whole_text, &translation, untranslated)) return false;
    if (!plan.capitals && look_up != core) {
      KeepCopiedWordsAsWritten(look_up, core, *untranslated, reported_before, &translation);
    }
    if (absl::StripAsciiWhitespace(translation).empty()) {
      // Joined as nothing the run would vanish from the text.
      translation = std::string(core);
      untranslated->push_back(translation);
    } else if (translation == look_up) {
      translation = std::string(core);  // copied through: as written
    } else if (plan.capitals) {
      translation = UpperCase(translation, *plan.target_locale);
    }
    if (look_up != core) forms->Note(look_up, core);
    *out += translation;
    out->append(ending.data(), ending.size());
  }
  out->append(run.data() + end, run.size() - end);
  return true;
}

// A piece's translation between the spans beside it, as the checks read
// it: `lead` is the digit of the translated text before the span before
// the piece, which may make its "%" text ("5%d" before a word).
struct PieceWindow {
  absl::string_view lead;
  absl::string_view before;
  absl::string_view after;
  const Piece* piece;

  // The spans beside a piece of `length` bytes in a window of them.
  std::vector<TextSpan> Edges(size_t length, bool with_before, bool with_after) const {
    std::vector<TextSpan> spans;
    const size_t lead_length = with_before ? lead.size() : 0;
    if (with_before && piece->before != nullptr) {
      spans.push_back({lead_length, lead_length + before.size(), piece->before->kind});
    }
    if (with_after && piece->after != nullptr) {
      const size_t begin = lead_length + (with_before ? before.size() : 0) + length;
      spans.push_back({begin, begin + after.size(), piece->after->kind});
    }
    return spans;
  }
};

PieceWindow WindowOf(absl::string_view text, const Piece& piece, absl::string_view translated) {
  PieceWindow window;
  window.piece = &piece;
  if (piece.before != nullptr) {
    window.before = text.substr(piece.before->begin, piece.before->end - piece.before->begin);
    // `translated` ends with the span before the piece.
    if (translated.size() > window.before.size() &&
        IsDigit(translated[translated.size() - window.before.size() - 1])) {
      window.lead = translated.substr(translated.size() - window.before.size() - 1, 1);
    }
  }
  if (piece.after != nullptr) {
    window.after = text.substr(piece.after->begin, piece.after->end - piece.after->begin);
  }
  return window;
}

bool ReadsAsExpected(absl::string_view window, const std::vector<TextSpan>& expected,
                     const InterfaceTextOptions& options) {
  return SamePlaceholders(window, expected, window, PlaceholderSpans(window, options));
}

// Whether a translation that opens no placeholder of its own, between the
// spans beside its piece, leaves them the placeholders they were: it joins
// none ("%1" + "die" is no "%1d") and makes none text. A long one can
// change its ends only: each end is read with the span beside it.
bool KeepsThePlaceholdersBeside(const PieceWindow& w, absl::string_view translation,
                                const InterfaceTextOptions& options) {
  if (translation.size() <= 2 * kMaxTagLength) {
    return ReadsAsExpected(absl::StrCat(w.lead, w.before, translation, w.after),
                           w.Edges(translation.size(), true, true), options);
  }
  const absl::string_view head = translation.substr(0, kMaxTagLength + 1);
  const absl::string_view tail = translation.substr(translation.size() - kMaxTagLength - 1);
  return ReadsAsExpected(absl::StrCat(w.lead, w.before, head), w.Edges(head.size(), true, false),
                         options) &&
         ReadsAsExpected(absl::StrCat(tail, w.after), w.Edges(tail.size(), false, true),
                         options);
}

// Whether the translation reads more accelerator marks than its piece.
// Marks are counted outside the spans beside the piece; a kept word of
// the translation's own counts too, which errs on the side of keeping.
bool AddsMarks(const PieceWindow& w, absl::string_view source, absl::string_view translation,
               const InterfaceTextOptions& options) {
  if (translation.find_first_of("&_") == absl::string_view::npos) return false;
  return MarkCandidates(absl::StrCat(w.lead, w.before, translation, w.after),
                        w.Edges(translation.size(), true, true), options, 2)
             .size() >
         MarkCandidates(absl::StrCat(w.lead, w.before, source, w.after),
                        w.Edges(source.size(), true, true), options, 2)
             .size();
}

void Report(const std::string& word, std::vector<std::string>* reported) {
  if (std::find(reported->begin(), reported->end(), word) == reported->end()) {
    reported->push_back(word);
  }
}

}  // namespace interface_text

std::vector<TextSpan> FindProtectedSpans(absl::string_view text,
                                        const InterfaceTextOptions& options) {
  return interface_text::WithKeptText(text, interface_text::HardSpans(text, options),
                                      options);
}

std::vector<std::string> FormatPlaceholders(absl::string_view text,
                                            const InterfaceTextOptions& options) {
  // Kept text is no placeholder: the placeholders and markup alone.
  return interface_text::PlaceholdersOf(text, interface_text::HardSpans(text, options));
}

absl::optional<std::string> FormatPlaceholderMismatch(absl::string_view source,
                                                      absl::string_view translation,
                                                      const InterfaceTextOptions& options) {
  using namespace interface_text;
  // A text stands for itself: msgfmt takes it, or checks nothing.
  if (source == translation) return absl::nullopt;
  if (FlagsDecide(options)) {
    for (const FormatLanguage language : LanguagesOf(options)) {
      if (auto why = FormatStringMismatch(source, translation, language)) return why;
    }
    return TagMismatch(TagsOf(source, HardSpans(source, options)),
                       TagsOf(translation, HardSpans(translation, options)));
  }
  CheckedParts from = CommonGrammarParts(source, /*space_flag=*/false);
  if (IsStrftimeShaped(from)) {
    const CheckedParts to = CommonGrammarParts(translation, /*space_flag=*/false);
    if (auto why = StrftimeMismatch(from, to)) return why;
    if (auto why = NamedMismatch(from.named, to.named)) return why;
    return TagMismatch(from.tags, to.tags);
  }
  // Where the source is a printf format string, "% s" is a conversion on
  // both sides, as msgfmt reads them; otherwise "50 % off" is text.
  const bool space_flag = from.holds_conversion;
  if (space_flag && MayHoldSpaceFlag(source)) from = CommonGrammarParts(source, space_flag);
  const CheckedParts to = CommonGrammarParts(translation, space_flag);
  bool read_every_percent = false;
  if (auto why = space_flag
                     ? PrintfMismatch(source, translation, from, to, &read_every_percent)
                     : ConversionMismatch(from.conversions, to.conversions)) {
    return why;
  }
  if (read_every_percent) {
    const auto without_percents = [](std::vector<absl::string_view> fields) {
      fields.erase(std::remove_if(fields.begin(), fields.end(),
                                  [](absl::string_view f) { return f[0] == '%'; }),
                   fields.end());
      return fields;
    };
    if (auto why = MultisetMismatch(without_percents(from.fields), without_percents(to.fields))) {
      return why;
    }
    return TagMismatch(from.tags, to.tags);
  }
  if (auto why = NamedMismatch(from.named, to.named)) return why;
  if (auto why = MultisetMismatch(from.fields, to.fields)) return why;
  return TagMismatch(from.tags, to.tags);
}

bool IsPlainText(absl::string_view text) {
  for (size_t at = 0; at < text.size();) {
    const unsigned char c = static_cast<unsigned char>(text[at]);
    if (c < 0x80) {
      if ((c >= 'A' && c <= 'Z') || interface_text::IsOneOf(static_cast<char>(c), "%{$<&_\t\n\r")) {
        return false;
      }
      ++at;
      continue;
    }
    size_t length;
    const UChar32 code_point = interface_text::CodePointAt(text, at, &length);
    if (code_point >= 0 && (u_isUUppercase(code_point) || u_istitle(code_point))) {
      return false;
    }
    at += length;
  }
  return true;
}

bool NeedsInterfacePass(absl::string_view text, absl::string_view source_language,
                        const InterfaceTextOptions& options) {
  using namespace interface_text;
  // Directives of a flagged language may open with any character ("~a").
  if (LanguagesOf(options).empty() && IsPlainText(text)) return false;
  const std::vector<TextSpan> hard = HardSpans(text, options, /*first_only=*/true);
  if (!hard.empty()) return true;
  const std::vector<TextSpan> kept = KeptTextBetween(text, hard, options, /*first_only=*/true);
  if (!kept.empty()) return true;
  if (FindAcceleratorMark(text, {}, options).has_value()) return true;
  const absl::string_view trimmed = absl::StripAsciiWhitespace(text);
  if (std::any_of(trimmed.begin(), trimmed.end(), IsPieceBreak)) return true;
  if (!LabelEnding(trimmed).empty()) return true;
  if (IsWrittenInCapitals(text)) return true;
  return IsEnglish(source_language) && IsTitleCaseLabel({text});
}

absl::optional<AcceleratorMark> FindAcceleratorMark(absl::string_view text,
                                                    const std::vector<TextSpan>& spans,
                                                    const InterfaceTextOptions& options) {
  using namespace interface_text;
  // An interface string's mark opening a word is read in any text ("&Do
  // not ask again."); one inside a word only in a label (the kept words
  // of running text hold no candidate).
  const bool running_line = !options.interface_string && !IsLabelLike(text);
  if (running_line && text.find('&') == absl::string_view::npos) return absl::nullopt;
  const std::vector<size_t> candidates = MarkCandidates(text, spans, options, 2);
  if (candidates.size() != 1) return absl::nullopt;
  // A line given to the translator that is running text holds one mark
  // only as an "&" that opens a word: left where it stood, it would stay
  // behind when its word moves ("Mach das Licht &an." is no "Turn on the
  // light &.").
  if (running_line) {
    const UChar32 before = CodePointBefore(text, candidates[0]);
    if (text[candidates[0]] != '&' || (before >= 0 && !u_isUWhiteSpace(before))) {
      return absl::nullopt;
    }
  }
  const AcceleratorMark found{candidates[0], text[candidates[0]]};
  // Taking the mark out must leave the spans as they are ("5%&d" is no
  // "5%d").
  const std::string unmarked =
      absl::StrCat(text.substr(0, found.position), text.substr(found.position + 1));
  if (!SpansMoveWith(spans, FindProtectedSpans(unmarked, options), found.position + 1, -1)) {
    return absl::nullopt;
  }
  return found;
}

std::string PlaceAcceleratorMark(absl::string_view translation, char mark,
                                 absl::string_view mnemonic) {
  return PlaceAcceleratorMark(translation, mark, mnemonic, InterfaceTextOptions());
}

std::string PlaceAcceleratorMark(absl::string_view translation, char mark,
                                 absl::string_view mnemonic,
                                 const InterfaceTextOptions& options) {
  using namespace interface_text;
  size_t mnemonic_length = 0;
  const UChar32 wanted = mnemonic.empty() ? -1 : CodePointAt(mnemonic, 0, &mnemonic_length);
  const UChar32 wanted_folded = wanted < 0 ? -1 : u_foldCase(wanted, U_FOLD_CASE_DEFAULT);
  const std::vector<TextSpan> hard = HardSpans(translation, options);
  const std::vector<TextSpan> spans = WithKeptText(translation, hard, options);
  // The same letter first, then the first letter or digit, then the start:
  // a few places, each checked once, so that placing stays linear.
  // A mark goes on a word of letters, not on a version or code ("v2");
  // a digit goes on a number ("Level &2").
  const bool digit_mnemonic = wanted >= 0 && u_isdigit(wanted);
  const bool translation_in_capitals = IsWrittenInCapitals(translation);
  std::vector<size_t> places;
  absl::optional<size_t> first_letter;
  size_t next_span = 0;
  WordsWithDigits words(translation);
  for (size_t at = 0; at < translation.size();) {
    size_t length;
    const UChar32 c = CodePointAt(translation, at, &length);
    while (next_span < spans.size() && spans[next_span].end <= at) ++next_span;
    const bool inside = next_span < spans.size() && spans[next_span].begin <= at;
    if (c >= 0 && u_isalnum(c) && !inside) {
      const CoreShape& word = words.ShapeAt(at);
      const bool number = digit_mnemonic && !word.has_letter;
      // No file name of any extension, nor an acronym amid small letters.
      const bool name = word.joined_dot || (word.upper_letters >= 2 && word.lower_letters == 0 &&
                                            !translation_in_capitals);
      const bool of_letters = !word.has_digit && !name && !words.IsUnitAt(at);
      if (!first_letter.has_value() && of_letters) first_letter = at;
      if (u_foldCase(c, U_FOLD_CASE_DEFAULT) == wanted_folded && (of_letters || number)) {
        places.push_back(at);
      }
      if (places.size() >= kMaxMarkPlaces) break;
    }
    at += length;
  }
  if (first_letter.has_value()) places.push_back(*first_letter);
  for (const size_t place : places) {
    std::string marked = absl::StrCat(translation.substr(0, place),
                                      absl::string_view(&mark, 1), translation.substr(place));
    // An "&" must not read as a name's ("Datei&Speichern"); nowhere may
    // the mark change what the placeholders are ("%9n&d" is no "%9nd").
    if (mark == '&' && !CanBeMark(marked, place, options)) continue;
    // Kept words may change ("B_earbeiten" reads as an identifier in a
    // translator's line); placeholders and markup may not.
    if (SpansMoveWith(hard, HardSpans(marked, options), place, 1)) return marked;
  }
  // No word of letters outside tokens, units and numbers takes it, or
  // nowhere it leaves the placeholders as they are: the label goes
  // without.
  return std::string(translation);
}

bool IsWrittenInCapitals(absl::string_view text) {
  int capitals = 0;
  for (size_t at = 0; at < text.size();) {
    const char byte = text[at];
    if (static_cast<unsigned char>(byte) < 0x80) {
      if (absl::ascii_islower(byte)) return false;
      if (absl::ascii_isupper(byte)) ++capitals;
      ++at;
      continue;
    }
    size_t length;
    const UChar32 c = interface_text::CodePointAt(text, at, &length);
    at += length;
    if (c < 0) continue;
    if (u_isULowercase(c) || u_istitle(c)) return false;
    if (u_isUUppercase(c)) ++capitals;
  }
  return capitals >= 2;
}

namespace interface_text {
namespace {

enum class PassResult { kDone, kFailed, kKeptWordChanged };

// Whether each kept word inside the piece's run comes out in its
// translation as written, in order.
bool HoldsKeptWords(absl::string_view work, const Piece& piece,
                    const std::vector<TextSpan>& spans, size_t* next_span,
                    absl::string_view translation) {
  size_t from = 0;
  for (; *next_span < spans.size() && spans[*next_span].begin < piece.end; ++*next_span) {
    const TextSpan& span = spans[*next_span];
    if (!span.inside_run || span.begin < piece.begin) continue;
    const size_t found =
        translation.find(work.substr(span.begin, span.end - span.begin), from);
    if (found == absl::string_view::npos) return false;
    from = found + (span.end - span.begin);
  }
  return true;
}

// A mark the source put on a word that comes out as written (a name it
// keeps, "&QZX"; an acronym; a word copied through) stays where the source
// put it, where the translation holds that word once; none otherwise. A
// word of kept text is found only in the same kept text of the
// translation, any other word only outside the translation's spans.
absl::optional<std::string> WithMarkOnWordAsWritten(absl::string_view work,
                                                    const std::vector<TextSpan>& work_spans,
                                                    const AcceleratorMark& mark,
                                                    absl::string_view translation,
                                                    const InterfaceTextOptions& options) {
  const size_t word_begin = WordBegin(work, 0, mark.position);
  const size_t word_end = WordEnd(work, mark.position, work.size());
  const absl::string_view word = work.substr(word_begin, word_end - word_begin);
  const auto [core_begin, core_end] = ::translating::native_app::mergeddict::WordCore(word);
  const absl::string_view core = word.substr(core_begin, core_end - core_begin);
  const size_t offset = mark.position - word_begin;
  if (core.size() < 2 || offset < core_begin || offset >= core_end) return absl::nullopt;
  absl::string_view kept;  // the kept text that holds the marked word
  for (const TextSpan& span : work_spans) {
    if (span.begin <= mark.position && mark.position < span.end) {
      if (span.kind != SpanKind::kKeptText) return absl::nullopt;
      kept = work.substr(span.begin, span.end - span.begin);
    }
  }
  const std::vector<TextSpan> spans = FindProtectedSpans(translation, options);
  size_t found = absl::string_view::npos;
  for (size_t at = translation.find(core); at != absl::string_view::npos;
       at = translation.find(core, at + 1)) {
    const size_t end = at + core.size();
    if ((at > 0 && IsLetterOrDigitAt(translation, at - 1)) ||
        (end < translation.size() && IsLetterOrDigitAt(translation, end))) {
      continue;
    }
    bool fits = kept.empty();
    for (const TextSpan& span : spans) {
      if (span.end <= at || end <= span.begin) continue;
      fits = !kept.empty() && span.begin <= at && end <= span.end &&
             translation.substr(span.begin, span.end - span.begin) == kept;
      break;
    }
    if (!fits) continue;
    if (found != absl::string_view::npos) return absl::nullopt;
    found = at;
  }
  if (found == absl::string_view::npos) return absl::nullopt;
  const size_t at = found + (offset - core_begin);
  return absl::StrCat(translation.substr(0, at), absl::string_view(&mark.mark, 1),
                      translation.substr(at));
}

// The interface pass with kept words inside their runs, or (with
// `cut_at_kept_words`) cutting the text at them as at placeholders.
PassResult TranslateOnce(absl::string_view text, absl::string_view source_language,
                         absl::string_view target_language, RunTranslator& engine,
                         InterfaceTextTranslation* out, const InterfaceTextOptions& options,
                         bool cut_at_kept_words) {
  out->text.clear();
  out->untranslated.clear();
  out->nothing_to_translate = false;
  std::vector<TextSpan> spans = FindProtectedSpans(text, options);
  const absl::optional<AcceleratorMark> mark = FindAcceleratorMark(text, spans, options);
  std::string unmarked;
  absl::string_view work = text;
  if (mark.has_value()) {
    unmarked = absl::StrCat(text.substr(0, mark->position), text.substr(mark->position + 1));
    work = unmarked;
    spans = FindProtectedSpans(work, options);
  }
  // The spans that cut the text into runs.
  std::vector<TextSpan> cutting;
  cutting.reserve(spans.size());
  for (const TextSpan& span : spans) {
    if (cut_at_kept_words || !span.inside_run) cutting.push_back(span);
  }
  const Layout layout = LayoutOf(work, cutting);

  const icu::Locale source_locale(std::string(source_language).c_str());
  const icu::Locale target_locale(std::string(target_language).c_str());
  // Each line has its own case: one in capitals, an English title-case
  // label.
  std::vector<TextPlan> plans(layout.lines);
  {
    std::vector<std::vector<absl::string_view>> line_runs(layout.lines);
    for (const Piece& piece : layout.pieces) {
      line_runs[piece.line].push_back(work.substr(piece.begin, piece.end - piece.begin));
    }
    for (size_t line = 0; line < layout.lines; ++line) {
      TextPlan& plan = plans[line];
      plan.source_locale = &source_locale;
      plan.target_locale = &target_locale;
      plan.options = &options;
      plan.capitals = IsWrittenInCapitals(absl::StrJoin(line_runs[line], " "));
      plan.title_case =
          !plan.capitals && IsEnglish(source_language) && IsTitleCaseLabel(line_runs[line]);
    }
  }

  WordForms forms;
  if (mark.has_value()) {
    // The word that held the mark is reported as written.
    size_t begin = mark->position;
    while (begin > 0 && !IsBlank(text[begin - 1])) --begin;
    size_t end = mark->position;
    while (end < text.size() && !IsBlank(text[end])) ++end;
    forms.Note(work.substr(begin, end - begin - 1), text.substr(begin, end - begin));
  }
  std::vector<char> first_run(layout.lines, 1);
  bool sent_any = false;
  // Each piece as it goes into the translation, with the words it reports.
  struct Outcome {
    std::string text;
    std::vector<std::string> untranslated;
    bool opens_placeholder = false;  // its translation opens one
  };
  std::vector<Outcome> outcomes(layout.pieces.size());
  const auto keep_as_written = [&](size_t k) {
    const Piece& piece = layout.pieces[k];
    const absl::string_view run = work.substr(piece.begin, piece.end - piece.begin);
    const absl::string_view core = absl::StripAsciiWhitespace(run);
    outcomes[k].text = std::string(run);
    outcomes[k].untranslated.clear();
    if (HoldsLetterOrDigit(core)) outcomes[k].untranslated.emplace_back(core);
    outcomes[k].opens_placeholder = false;
  };
  const auto assemble = [&]() {
    std::string assembled;
    size_t copied_to = 0;  // of `work`
    for (size_t k = 0; k < layout.pieces.size(); ++k) {
      assembled.append(work.data() + copied_to, layout.pieces[k].begin - copied_to);
      assembled += outcomes[k].text;
      copied_to = layout.pieces[k].end;
    }
    assembled.append(work.data() + copied_to, work.size() - copied_to);
    return assembled;
  };
  bool any_opener = false;
  std::string translation;
  size_t copied_to = 0;  // of `work`
  for (size_t k = 0; k < layout.pieces.size(); ++k) {
    const Piece& piece = layout.pieces[k];
    translation.append(work.data() + copied_to, piece.begin - copied_to);
    const absl::string_view run = work.substr(piece.begin, piece.end - piece.begin);
    Outcome& outcome = outcomes[k];
    bool sent = false;
    bool first = first_run[piece.line] != 0;
    if (!TranslatePiece(run, piece.whole_text, piece.before != nullptr, &first,
                        plans[piece.line], engine,
                        &outcome.text, &outcome.untranslated, &forms, &sent)) {
      return PassResult::kFailed;
    }
    first_run[piece.line] = first ? 1 : 0;
    sent_any = sent_any || sent;
    if (sent && piece.opens_line_or_cell && !plans[piece.line].capitals) {
      KeepOpeningCapital(run, target_locale, &outcome.text);
    }
    if (sent && outcome.text != run) {
      // A translation that would change the placeholders around it or add
      // a mark leaves its piece as written, and untranslated. One that
      // opens a placeholder is read with the whole below.
      const PieceWindow window = WindowOf(work, piece, translation);
      outcome.opens_placeholder = FlagsDecide(options) || OpensPlaceholder(outcome.text);
      if (AddsMarks(window, run, outcome.text, options) ||
          (!outcome.opens_placeholder &&
           !KeepsThePlaceholdersBeside(window, outcome.text, options))) {
        keep_as_written(k);
      }
      any_opener = any_opener || outcome.opens_placeholder;
    }
    translation += outcomes[k].text;
    copied_to = piece.end;
  }
  translation.append(work.data() + copied_to, work.size() - copied_to);
  out->nothing_to_translate = !sent_any;
  if (!cut_at_kept_words) {
    size_t next_span = 0;
    for (size_t k = 0; k < layout.pieces.size(); ++k) {
      if (!HoldsKeptWords(work, layout.pieces[k], spans, &next_span, outcomes[k].text)) {
        return PassResult::kKeptWordChanged;
      }
    }
  }
  // The whole reads with the source's placeholders, or it is kept as
  // written: a translation never changes what the program fills in.
  const auto reads_as_work = [&]() {
    return SamePlaceholders(translation, PlaceholderSpans(translation, options), work, cutting);
  };
  if (any_opener && !reads_as_work()) {
    for (size_t k = 0; k < outcomes.size(); ++k) {
      if (outcomes[k].opens_placeholder) keep_as_written(k);
    }
    translation = assemble();
    if (!reads_as_work()) {
      for (size_t k = 0; k < outcomes.size(); ++k) keep_as_written(k);
      translation = std::string(work);
    }
  }
  std::vector<std::string> reported;
  for (const Outcome& outcome : outcomes) {
    for (const std::string& word : outcome.untranslated) {
      Report(forms.AsWritten(word), &reported);
    }
  }
  out->untranslated = std::move(reported);
  if (!mark.has_value()) {
    out->text = std::move(translation);
  } else if (translation == work) {
    out->text = std::string(text);  // copied through: "file_name", "AT&T"
  } else if (const absl::optional<std::string> on_word =
                 WithMarkOnWordAsWritten(work, spans, *mark, translation, options)) {
    out->text = *on_word;
  } else {
    size_t length;
    CodePointAt(text, mark->position + 1, &length);
    out->text = PlaceAcceleratorMark(translation, mark->mark,
                                     text.substr(mark->position + 1, length), options);
  }
  return PassResult::kDone;
}

}  // namespace
}  // namespace interface_text

bool TranslateInterfaceText(absl::string_view text, absl::string_view source_language,
                            absl::string_view target_language, RunTranslator& engine,
                            InterfaceTextTranslation* out,
                            const InterfaceTextOptions& options) {
  using interface_text::PassResult;
  // Kept words stay inside their sentence, which the engine translates
  // whole; where it would not give one back as written, the text is cut
  // at them.
  PassResult result = interface_text::TranslateOnce(text, source_language, target_language,
                                                    engine, out, options,
                                                    /*cut_at_kept_words=*/false);
  if (result == PassResult::kKeptWordChanged) {
    result = interface_text::TranslateOnce(text, source_language, target_language, engine, out,
                                           options, /*cut_at_kept_words=*/true);
  }
  return result == PassResult::kDone;
}

namespace {

// The conversion letter of a printf placeholder ("%'d": 'd', "%(n)s": 's').
char ConversionOf(absl::string_view placeholder) {
  return placeholder.empty() ? '\0' : placeholder.back();
}

// Whether the placeholder may stand for a number: a printf conversion of
// an integer or a floating-point number, Qt's %N, or a brace field that is
// no date, time or choice ("{count}", "{0}", "{0:d}", "{0,number}").
bool CountsAsNumber(const TextSpan& span, absl::string_view placeholder) {
  switch (span.kind) {
    case SpanKind::kPrintf:
      return placeholder != "%%" &&
             absl::string_view("diufFgGeE").find(ConversionOf(placeholder)) !=
                 absl::string_view::npos;
    case SpanKind::kQtArgument:
      return true;
    case SpanKind::kField: {
      if (!absl::StartsWith(placeholder, "{") || absl::StartsWith(placeholder, "{{")) return false;
      const size_t comma = placeholder.find(',');
      return comma == absl::string_view::npos ||
             absl::StrContains(placeholder.substr(comma), "number");
    }
    default:
      return false;
  }
}

// Where `number` stands in `text` as a number of its own: with no digit,
// nor a decimal mark and a digit, next to it.
std::vector<size_t> NumberPositions(absl::string_view text, absl::string_view number) {
  std::vector<size_t> found;
  for (size_t at = text.find(number); at != absl::string_view::npos;
       at = text.find(number, at + 1)) {
    const size_t end = at + number.size();
    const auto digit = [&](size_t k) {
      return k < text.size() && absl::ascii_isdigit(static_cast<unsigned char>(text[k]));
    };
    const bool joined_before =
        at > 0 && (digit(at - 1) ||
                   ((text[at - 1] == '.' || text[at - 1] == ',') && at > 1 && digit(at - 2)));
    const bool joined_after =
        digit(end) ||
        ((end < text.size() && (text[end] == '.' || text[end] == ',')) && digit(end + 1));
    if (!joined_before && !joined_after) found.push_back(at);
  }
  return found;
}

}  // namespace

CountStandIns CountStandIns::Of(absl::string_view text, absl::string_view language,
                                const InterfaceTextOptions& options,
                                const NounNumberTest& noun_count) {
  CountStandIns stand_ins;
  stand_ins.text_ = std::string(text);
  // Every placeholder that counts opens with one of these.
  if (!ReadsTimesAndCounts(language) || text.find_first_of("%{") == absl::string_view::npos) {
    return stand_ins;
  }
  // The placeholders that count, each with whether its unit is singular.
  struct Counting {
    const TextSpan* span;
    bool singular;
  };
  const std::vector<TextSpan> spans = FindProtectedSpans(text, options);
  std::vector<Counting> counting;
  for (const TextSpan& span : spans) {
    const absl::string_view placeholder = text.substr(span.begin, span.end - span.begin);
    if (span.end >= text.size() || text[span.end] != ' ' || !CountsAsNumber(span, placeholder)) {
      continue;
    }
    const Count count = CountOfWordsAfter(text, span.end, language, noun_count);
    if (count != Count::kNone) counting.push_back({&span, count == Count::kOne});
  }
  if (counting.empty()) return stand_ins;
  // The text without the placeholders replaced: no number there may read
  // as a stand-in.
  std::string rest;
  size_t copied = 0;
  for (const Counting& count : counting) {
    absl::StrAppend(&rest, text.substr(copied, count.span->begin - copied), " ");
    copied = count.span->end;
  }
  absl::StrAppend(&rest, text.substr(copied));
  std::string replaced;
  copied = 0;
  int next_many = 2;
  bool one_taken = false;
  for (const Counting& count : counting) {
    std::string number;
    if (count.singular) {
      if (!one_taken && rest.find('1') == std::string::npos) number = "1";
      one_taken = true;
    } else {
      while (next_many <= 9 && rest.find(static_cast<char>('0' + next_many)) != std::string::npos) {
        ++next_many;
      }
      if (next_many <= 9) number = std::to_string(next_many++);
    }
    absl::StrAppend(&replaced, text.substr(copied, count.span->begin - copied));
    const absl::string_view placeholder =
        text.substr(count.span->begin, count.span->end - count.span->begin);
    if (number.empty()) {
      absl::StrAppend(&replaced, placeholder);  // no number left: as written
    } else {
      absl::StrAppend(&replaced, number);
      stand_ins.placeholders_.emplace_back(placeholder);
      stand_ins.numbers_.push_back(std::move(number));
    }
    copied = count.span->end;
  }
  absl::StrAppend(&replaced, text.substr(copied));
  if (!stand_ins.placeholders_.empty()) stand_ins.text_ = std::move(replaced);
  return stand_ins;
}

absl::optional<std::string> CountStandIns::Restore(absl::string_view translation) const {
  std::vector<std::pair<size_t, size_t>> found;  // position, stand-in
  for (size_t k = 0; k < numbers_.size(); ++k) {
    const std::vector<size_t> positions = NumberPositions(translation, numbers_[k]);
    if (positions.size() != 1) return absl::nullopt;
    found.emplace_back(positions.front(), k);
  }
  std::sort(found.begin(), found.end());
  std::string restored;
  size_t copied = 0;
  for (const auto& [at, k] : found) {
    absl::StrAppend(&restored, translation.substr(copied, at - copied), placeholders_[k]);
    copied = at + numbers_[k].size();
  }
  absl::StrAppend(&restored, translation.substr(copied));
  return restored;
}

}  // namespace translating::native_app::mergeddict
