// Placeholders that count, read as numbers where a text enters the engine
// (CountStandIns).
#include "translating/native_app/dictionary/interfacetext.h"

#include <algorithm>
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "absl/strings/ascii.h"
#include "absl/strings/match.h"
#include "absl/strings/str_cat.h"
#include "absl/strings/string_view.h"
#include "absl/types/optional.h"
#include "translating/native_app/dictionary/timephrases.h"

namespace translating::native_app::mergeddict {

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
