// The text kept as written between the placeholders (FindProtectedSpans):
// words glued to a placeholder, a unit after one, the kept words of
// keptwords.h and the options' kept names, code in backticks, and names
// joined by "&&".
#include "translating/native_app/dictionary/interfacetext_internal.h"

#include <algorithm>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "absl/strings/string_view.h"
#include "absl/types/optional.h"
#include "translating/native_app/dictionary/interfacetext.h"
#include "translating/native_app/dictionary/keptwords.h"
#include "translating/native_app/dictionary/mergeddictunits.h"
#include "unicode/uchar.h"

namespace translating::native_app::mergeddict {
namespace interface_text {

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

size_t UrlEnd(absl::string_view text, size_t begin, size_t end) {
  while (end > begin && IsOneOf(text[end - 1], ".,;:!?'\")]}>")) --end;
  return end;
}

// A name of the options' kept names, as a word stands: its core
// (WordCore) is one of them.
absl::optional<KeptWord> KeptNameIn(absl::string_view word,
                                    const InterfaceTextOptions& options) {
  if (options.kept_names.empty()) return absl::nullopt;
  const auto [core_begin, core_end] = ::translating::native_app::mergeddict::WordCore(word);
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
    const size_t core_begin =
        word_begin + ::translating::native_app::mergeddict::WordCore(word).first;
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

std::vector<TextSpan> KeptTextBetween(absl::string_view text, const std::vector<TextSpan>& hard,
                                      const InterfaceTextOptions& options,
                                      bool first_only) {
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

}  // namespace interface_text

std::vector<TextSpan> FindProtectedSpans(absl::string_view text,
                                        const InterfaceTextOptions& options) {
  return interface_text::WithKeptText(text, interface_text::HardSpans(text, options),
                                      options);
}

}  // namespace translating::native_app::mergeddict
