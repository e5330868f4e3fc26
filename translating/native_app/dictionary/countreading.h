// The one reader of counts, English and German: what a token or the
// tokens at a place count (nothing, one, more than one), as digits,
// digits with a scale word, a cardinal in words, an article, "a few" or
// "ein paar", and "all" before a noun. The text's record reads its
// numbers by it (textreading.h), and so do the time phrases, the counted
// nouns, the labels' composer and the answer check, so that a count in
// words counts wherever digits do.
#ifndef TRANSLATING_NATIVE_APP_DICTIONARY_COUNTREADING_H_
#define TRANSLATING_NATIVE_APP_DICTIONARY_COUNTREADING_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "absl/strings/string_view.h"
#include "absl/types/optional.h"
#include "translating/native_app/dictionary/numberwords.h"

namespace translating::native_app::mergeddict {

enum class Count { kNone, kOne, kMany };

// Digits with at most one decimal mark between digits: "2", "10", "2,5";
// not "-1", "10:30", "3." nor "1.2.3".
bool IsCountInDigits(absl::string_view token);

// The number that opens at tokens[i]: digits and a scale word ("5
// Milliarden", ReadDigitsAndScaleWord) or a number in words
// (ReadNumberWords: "forty - two", "drei Millionen", "third"). Articles
// alone are none.
absl::optional<NumberWords> ReadNumberAt(const std::vector<std::string>& tokens, size_t i,
                                         absl::string_view language);

// What one token counts: one ("1", "a", "an", "one"; "ein", "eine",
// "einem", "eines", "eins", ...), more ("0", "2,5", a cardinal in words:
// "two", "einundzwanzig") or nothing, in any letter case.
Count CountOfToken(absl::string_view token, absl::string_view language);

// Which words count beside numbers and articles.
enum class CountWords {
  kNumbersAndArticles,
  // "all", "alle", "allen", "aller" count more than one noun.
  kForNouns,
};

// The count that opens at tokens[i] and how many tokens it takes: "a
// few" and "ein paar" (in any letter case; "ein Paar" is a pair), a
// number ReadNumberAt reads (an ordinal or a fraction counts nothing), one
// token as CountOfToken reads it, and for nouns "all".
struct CountSpan {
  Count count = Count::kNone;
  size_t tokens = 0;
  bool few = false;    // "a few", "ein paar"
  uint64_t value = 0;  // a cardinal in words' or digits' with a scale word, else 0
};
CountSpan CountAt(const std::vector<std::string>& tokens, size_t i, absl::string_view language,
                  CountWords words = CountWords::kNumbersAndArticles);

}  // namespace translating::native_app::mergeddict

#endif  // TRANSLATING_NATIVE_APP_DICTIONARY_COUNTREADING_H_
