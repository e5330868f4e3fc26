// Whether a translation keeps its source's placeholders
// (FormatPlaceholderMismatch): msgfmt's verdict where the flags name
// format languages or the source is a printf format string, strftime
// conversions by the parts of the date and time they show, Python's
// %(name)s by name, the other fields as a multiset, then tags in order.
#include "translating/native_app/dictionary/interfacetext_internal.h"

#include <algorithm>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "absl/strings/ascii.h"
#include "absl/strings/match.h"
#include "absl/strings/numbers.h"
#include "absl/strings/str_cat.h"
#include "absl/strings/str_replace.h"
#include "absl/strings/string_view.h"
#include "absl/strings/strip.h"
#include "absl/types/optional.h"
#include "translating/native_app/dictionary/formatstrings.h"
#include "translating/native_app/dictionary/formatstrings_internal.h"
#include "translating/native_app/dictionary/interfacetext.h"

namespace translating::native_app::mergeddict {
namespace interface_text {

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

}  // namespace interface_text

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

}  // namespace translating::native_app::mergeddict
