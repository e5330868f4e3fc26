// The one reader of counts, English and German: what a token or the
// tokens at a place count (nothing, one, more than one), as digits,
// digits with a scale word, a cardinal in words, an article, "a few" or
// "ein paar", and "all" before a noun. The maker of a text's record reads
// every token's counts by it once (TextToken::counts, textreading.h); the
// time phrases, the counted nouns and the sentence readers read them off
// the record where their tokens are the record's (ReentryCounts), and by
// it where they are not, as the labels' composer does, so that a count in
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

enum class Count : uint8_t { kNone, kOne, kMany };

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

// Whether CountAt (in `words`) or CountOfToken may read a count at a
// token: false only where both read none (no digit first, no article, no
// number word opens it, and for nouns no "all"), told in a few steps for
// most words of a text.
bool MayOpenCount(absl::string_view token, absl::string_view language,
                  CountWords words = CountWords::kNumbersAndArticles);

// Whether a word is one that CountWords::kForNouns adds: "all", "alle",
// "allen", "aller", in any letter case.
bool IsAllBeforeNouns(absl::string_view word, absl::string_view language);

// The counts at the tokens of a sentence, read from the tokens (CountAt,
// CountOfToken). Where the tokens were cut from a request's text, its
// record reads them instead where it holds them (ReentryCounts,
// textreading.h): the readers of times and counts take either.
class SentenceCounts {
 public:
  // `tokens` and `language` must outlive it.
  SentenceCounts(const std::vector<std::string>& tokens, absl::string_view language)
      : tokens_(tokens), language_(language) {}
  SentenceCounts(const SentenceCounts&) = delete;
  SentenceCounts& operator=(const SentenceCounts&) = delete;
  virtual ~SentenceCounts() = default;

  const std::vector<std::string>& tokens() const { return tokens_; }
  absl::string_view language() const { return language_; }

  virtual CountSpan CountAt(size_t i, CountWords words = CountWords::kNumbersAndArticles) const {
    return mergeddict::CountAt(tokens_, i, language_, words);
  }
  Count CountOfToken(size_t i) const { return CountOfToken(i, tokens_[i]); }
  // What `spelt`, another spelling of token i (the package's stored one),
  // counts alone.
  virtual Count CountOfToken(size_t i, absl::string_view spelt) const {
    return mergeddict::CountOfToken(spelt, language_);
  }

 private:
  const std::vector<std::string>& tokens_;
  absl::string_view language_;
};

}  // namespace translating::native_app::mergeddict

#endif  // TRANSLATING_NATIVE_APP_DICTIONARY_COUNTREADING_H_
