#include "nlp/preproc/internal/thai_sentence_breaker.h"

#include <utility>

#include "absl/log/check.h"
#include "absl/log/log.h"
#include "absl/strings/str_cat.h"
#include "i18n/utils/internal/unicodeset.h"
#include "nlp/preproc/internal/preproc_text.h"
#include "util/utf8/internal/unicodetext.h"
#include "util/utf8/internal/unilib.h"

namespace {

constexpr int kShortSegmentCodePoints = 13;
constexpr int kAfter25ngMinLeftCodePoints = 8;

bool IsSentenceEndChar(char32_t c) {
  return c == '!' || c == '.' || c == ';' || c == '?';
}

bool IsPunctuationChar(char32_t c) {
  return (c >= 0x21 && c <= 0x2F) || (c >= 0x3A && c <= 0x40) || c == 0x5B ||
         (c >= 0x5D && c <= 0x60) || (c >= 0x7B && c <= 0x7E) ||
         (c >= 0xA1 && c <= 0xBF) || c == 0xD7 || c == 0xF7 ||
         (c >= 0x2018 && c <= 0x201F) || (c >= 0x2039 && c <= 0x203A);
}

// The text with every character that is not interchange-valid replaced by
// a blank, so that the predicates never meet broken UTF-8.
std::string Repaired(const std::string& text) {
  return UniLib::CoerceToInterchangeValid(text, ' ');
}

std::string UnitsToString(const PreProcText& text) {
  return text.GetString(" ", " | ");
}

}  // namespace

ThaiSentenceBreaker::ThaiSentenceBreaker() {
  const i18n_utils::UnicodeSet other_scripts("[[:Lao:][:Khmer:][:Myanmar:]]");
  absl::StatusOr<i18n_utils::UnicodeSet> letters =
      i18n_utils::UnicodeSet::UnionOf(
          {i18n_utils::ThaiLetter(), &other_scripts});
  CHECK(letters.ok()) << letters.status();
  applicable_letters_ =
      std::make_unique<i18n_utils::UnicodeSet>(*std::move(letters));
}

ThaiSentenceBreaker::~ThaiSentenceBreaker() = default;

bool ThaiSentenceBreaker::HasStrategy(const std::string& name,
                                      const std::string& strategy) {
  return name.empty() || strategy.find(name) != std::string::npos;
}

bool ThaiSentenceBreaker::ContainsApplicableLetter(
    const std::string& text) const {
  const int len = static_cast<int>(text.size());
  return applicable_letters_->SpanNot(text.data(), len) < len;
}

bool ThaiSentenceBreaker::IsShort(const UnicodeText& text) const {
  return text.size() < kShortSegmentCodePoints;
}

bool ThaiSentenceBreaker::IsParen(const UnicodeText& text) const {
  if (text.begin() == text.end()) return false;
  const char32_t c = *text.begin();
  return c == '(' || c == ')' || c == '[' || c == ']' || c == '{' ||
         c == '}';
}

bool ThaiSentenceBreaker::EndsWithSentenceEnd(const UnicodeText& text) const {
  if (text.begin() == text.end()) return false;
  return IsSentenceEndChar(*text.rbegin());
}

bool ThaiSentenceBreaker::EndsWithPunctuation(const UnicodeText& text) const {
  if (text.begin() == text.end()) return false;
  return IsPunctuationChar(*text.rbegin());
}

bool ThaiSentenceBreaker::EndsWithPeriod(const UnicodeText& text) const {
  if (text.begin() == text.end()) return false;
  return *text.rbegin() == '.';
}

bool ThaiSentenceBreaker::ShouldBeBroken(const std::string& left,
                                         const std::string& right,
                                         const std::string& strategy) const {
  if (left.empty() || right.empty()) return false;
  const std::string left_copy = Repaired(left);
  const std::string right_copy = Repaired(right);
  UnicodeText left_text;
  left_text.PointToUTF8(left_copy.data(), left_copy.size());
  UnicodeText right_text;
  right_text.PointToUTF8(right_copy.data(), right_copy.size());

  const bool left_short = IsShort(left_text);
  const bool right_short = IsShort(right_text);
  const bool right_is_paren = IsParen(right_text);
  const bool left_ends_sentence = EndsWithSentenceEnd(left_text);
  const bool left_ends_with_punctuation = EndsWithPunctuation(left_text);
  const bool left_ends_with_period = EndsWithPeriod(left_text);
  VLOG(2) << "left_ends_sentence: " << left_ends_sentence
          << "; left_ends_with_punctuation: " << left_ends_with_punctuation;

  bool result;
  if (HasStrategy("noneshort", strategy)) {
    if (left_short || right_short) {
      result = left_ends_sentence && !(left_short && left_ends_with_period);
    } else {
      result = left_ends_sentence || !left_ends_with_punctuation;
    }
  } else if (HasStrategy("after25ng", strategy)) {
    if (right_is_paren ||
        (left_ends_with_punctuation && !left_ends_sentence)) {
      result = false;
    } else {
      result = left_text.size() > kAfter25ngMinLeftCodePoints;
    }
  } else {
    LOG(FATAL) << "Unrecognized Thai reordering strategy: " << strategy;
  }
  VLOG(2) << "ShouldBeBroken(" << left << ", " << right << ", " << strategy
          << ") = " << result;
  return result;
}

bool ThaiSentenceBreaker::ShouldBeBroken(const TextUnit& left,
                                         const TextUnit& right,
                                         const std::string& strategy) const {
  return ShouldBeBroken(left.GetString(""), right.GetString(""), strategy);
}

bool ThaiSentenceBreaker::ShouldAddPeriodAfter(
    const TextUnit& unit, const std::string& strategy) const {
  if (!HasStrategy("add_periods", strategy)) return false;
  const std::string text = unit.GetString("");
  if (text.empty()) return false;
  const std::string repaired = Repaired(text);
  UnicodeText unicode;
  unicode.PointToUTF8(repaired.data(), repaired.size());
  return !EndsWithSentenceEnd(unicode);
}

void ThaiSentenceBreaker::Break(const PreProcText& in,
                                const std::string& strategy,
                                bool check_letters, PreProcText* out) const {
  out->Clear();
  VLOG(2) << "Break: " << UnitsToString(in);
  if (in.NUnits() == 0) return;
  TextUnit* current = nullptr;
  for (int i = 0; i < in.NUnits(); ++i) {
    const TextUnit& unit = *in.GetUnit(i);
    bool boundary = true;
    if (i > 0) {
      const TextUnit& previous = *in.GetUnit(i - 1);
      if (check_letters) {
        const bool any_letters =
            ContainsApplicableLetter(previous.GetString("")) ||
            ContainsApplicableLetter(unit.GetString(""));
        boundary = !any_letters || ShouldBeBroken(previous, unit, strategy);
      }
      VLOG(2) << (boundary ? "Break." : "No break.");
      if (boundary && ShouldAddPeriodAfter(previous, strategy)) {
        current->AppendToken(".");
      }
    }
    if (boundary) current = out->AppendNewUnit();
    for (int j = 0; j < unit.NTokens(); ++j) {
      current->AppendToken(*unit.GetConstToken(j));
    }
    VLOG(2) << "After finishing segment " << i << ": " << UnitsToString(*out);
  }
  if (ShouldAddPeriodAfter(*in.GetUnit(in.NUnits() - 1), strategy)) {
    current->AppendToken(".");
  }
}
