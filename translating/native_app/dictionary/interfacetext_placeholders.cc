// The placeholders and markup of a text (FormatPlaceholders): printf,
// strftime and Objective-C conversions, Python's %(name)s, Qt's %N, brace
// fields, MessageFormat's simple arguments, $VAR and ${VAR}, tags,
// character references and "&&", read by the common grammars or by the
// languages a catalogue's flags name.
#include "translating/native_app/dictionary/interfacetext_internal.h"

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "absl/strings/ascii.h"
#include "absl/strings/string_view.h"
#include "translating/native_app/dictionary/formatstrings.h"
#include "translating/native_app/dictionary/formatstrings_internal.h"
#include "translating/native_app/dictionary/interfacetext.h"
#include "translating/native_app/dictionary/keptwords.h"

namespace translating::native_app::mergeddict {
namespace interface_text {

// Past these a "%" or "$" opens no placeholder, a "&" no character
// reference, nor a "{" an argument of MessageFormat (nor a "<" a tag past
// kMaxTagLength): a stray one in a long text is not scanned to its end over
// and over. A brace field may be any length (its reader reads each byte
// about once).
constexpr size_t kMaxDirectiveLength = 128;
constexpr size_t kMaxCharReferenceLength = 34;

// The text from `at` on, cut where no directive or tag that opens at `at`
// can reach: every scan of one stays short.
absl::string_view Window(absl::string_view text, size_t at, size_t length) {
  return text.substr(0, std::min(text.size(), at + length));
}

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

bool IsFormatKind(SpanKind kind) {
  return IsPlaceholderKind(kind) && kind != SpanKind::kTag;
}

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

std::vector<FormatLanguage> LanguagesOf(const InterfaceTextOptions& options) {
  if (options.format_flags.empty()) return {};
  return FormatLanguagesOfFlags(options.format_flags);
}

bool FlagsDecide(const InterfaceTextOptions& options) {
  return !options.format_flags.empty() && FlagsDecideFormat(options.format_flags);
}

std::vector<TextSpan> HardSpans(absl::string_view text, const InterfaceTextOptions& options,
                                bool first_only) {
  if (FlagsDecide(options)) return FlaggedSpans(text, LanguagesOf(options));
  return CommonGrammarSpans(text, first_only);
}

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

}  // namespace interface_text

std::vector<std::string> FormatPlaceholders(absl::string_view text,
                                            const InterfaceTextOptions& options) {
  // Kept text is no placeholder: the placeholders and markup alone.
  return interface_text::PlaceholdersOf(text, interface_text::HardSpans(text, options));
}

}  // namespace translating::native_app::mergeddict
