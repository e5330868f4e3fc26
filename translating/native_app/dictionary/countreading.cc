#include "translating/native_app/dictionary/countreading.h"

#include <initializer_list>

#include "absl/strings/ascii.h"
#include "absl/strings/match.h"

namespace translating::native_app::mergeddict {
namespace {

bool CountsInGerman(absl::string_view language) {
  return language == "de" || absl::StartsWith(language, "de-") || absl::StartsWith(language, "de_");
}

bool CountsInEnglish(absl::string_view language) {
  return language == "en" || absl::StartsWith(language, "en-") || absl::StartsWith(language, "en_");
}

// Whether two words are the same in any case of their ASCII letters,
// without a copy: every token of a sentence is compared so.
bool SameCountWord(absl::string_view a, absl::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t k = 0; k < a.size(); ++k) {
    if (absl::ascii_tolower(static_cast<unsigned char>(a[k])) !=
        absl::ascii_tolower(static_cast<unsigned char>(b[k]))) {
      return false;
    }
  }
  return true;
}

}  // namespace

bool IsCountInDigits(absl::string_view token) {
  if (token.empty() || !absl::ascii_isdigit(static_cast<unsigned char>(token.front())) ||
      !absl::ascii_isdigit(static_cast<unsigned char>(token.back()))) {
    return false;
  }
  int marks = 0;
  for (char c : token) {
    if (c == '.' || c == ',') {
      ++marks;
    } else if (!absl::ascii_isdigit(static_cast<unsigned char>(c))) {
      return false;
    }
  }
  return marks <= 1;
}

absl::optional<NumberWords> ReadNumberAt(const std::vector<std::string>& tokens, size_t i,
                                         absl::string_view language) {
  absl::optional<NumberWords> number = ReadDigitsAndScaleWord(tokens, i, language);
  if (!number.has_value()) number = ReadNumberWords(tokens, i, language);
  return number;
}

Count CountOfToken(absl::string_view token, absl::string_view language) {
  if (IsCountInDigits(token)) return token == "1" ? Count::kOne : Count::kMany;
  if (CountsInGerman(language)) {
    for (absl::string_view one : {"ein", "eine", "einen", "einem", "einer", "eines"}) {
      if (SameCountWord(token, one)) return Count::kOne;
    }
  } else if (CountsInEnglish(language)) {
    if (SameCountWord(token, "a") || SameCountWord(token, "an")) return Count::kOne;
  } else {
    return Count::kNone;
  }
  const absl::optional<NumberWords> number = ReadNumberWord(token, language);
  if (!number.has_value() || number->kind != NumberKind::kCardinal) return Count::kNone;
  return number->value == 1 ? Count::kOne : Count::kMany;
}

CountSpan CountAt(const std::vector<std::string>& tokens, size_t i, absl::string_view language,
                  CountWords words) {
  if (i >= tokens.size()) return {};
  // Most words count nothing, told in a few steps.
  if (!MayOpenCount(tokens[i], language, words)) return {};
  if (i + 1 < tokens.size()) {
    // "ein Paar" with a capital is a pair.
    const bool german_few = SameCountWord(tokens[i], "ein") &&
                            (tokens[i + 1] == "paar" || tokens[i + 1] == "PAAR");
    if ((CountsInEnglish(language) && SameCountWord(tokens[i], "a") &&
         SameCountWord(tokens[i + 1], "few")) ||
        (CountsInGerman(language) && german_few)) {
      return {Count::kMany, 2, true};
    }
  }
  const absl::optional<NumberWords> number = ReadNumberAt(tokens, i, language);
  if (number.has_value()) {
    if (number->kind != NumberKind::kCardinal) return {};
    return {number->value == 1 ? Count::kOne : Count::kMany, number->tokens, false,
            number->value};
  }
  const Count count = CountOfToken(tokens[i], language);
  if (count != Count::kNone) return {count, 1};
  if (words != CountWords::kForNouns) return {};
  return IsAllBeforeNouns(tokens[i], language) ? CountSpan{Count::kMany, 1} : CountSpan{};
}

bool MayOpenCount(absl::string_view token, absl::string_view language, CountWords words) {
  if (words == CountWords::kForNouns && IsAllBeforeNouns(token, language)) return true;
  if (token.empty()) return false;
  if (absl::ascii_isdigit(static_cast<unsigned char>(token.front()))) return true;
  // The articles CountOfToken reads: "a", "an", "ein", "eine", "einen",
  // "einem", "einer", "eines".
  const size_t n = token.size();
  if (n <= 2) return SameCountWord(token, absl::string_view("an", n)) || MayOpenNumberWords(token, language);
  if (n <= 5 && SameCountWord(token.substr(0, 3), "ein")) {
    const char fourth = n > 3 ? absl::ascii_tolower(static_cast<unsigned char>(token[3])) : 'e';
    const char fifth = n > 4 ? absl::ascii_tolower(static_cast<unsigned char>(token[4])) : 'n';
    if (fourth == 'e' && (fifth == 'n' || fifth == 'm' || fifth == 'r' || fifth == 's')) return true;
  }
  return MayOpenNumberWords(token, language);
}

bool IsAllBeforeNouns(absl::string_view word, absl::string_view language) {
  return CountsInGerman(language) ? SameCountWord(word, "alle") || SameCountWord(word, "allen") ||
                                        SameCountWord(word, "aller")
                                  : CountsInEnglish(language) && SameCountWord(word, "all");
}

}  // namespace translating::native_app::mergeddict
