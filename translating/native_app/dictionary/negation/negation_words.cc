#include "translating/native_app/dictionary/negation/negation_words.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "absl/strings/ascii.h"
#include "absl/strings/match.h"
#include "absl/strings/str_cat.h"
#include "absl/strings/str_split.h"
#include "translating/native_app/dictionary/closedwords.h"
#include "translating/native_app/dictionary/wordshapes.h"

namespace translating::native_app::mergeddict {
namespace {

constexpr uint32_t kRightQuote = 0x2019;

// Calls `visit` with each word of the text in lower case (ASCII letters
// only are folded: the negation words are ASCII), apostrophes inside kept,
// until it returns true; whether one did. One buffer for all words: the
// check runs on every text translated.
template <typename Visit>
bool AnyLowerWord(absl::string_view text, Visit visit) {
  std::string word;
  for (size_t at = 0; at < text.size();) {
    size_t length = 1;
    const uint32_t point = CodePointAt(text, at, &length);
    const bool apostrophe = point == '\'' || point == kRightQuote;
    // An accelerator mark inside a word ("Kei_ne") is no break.
    if ((point == '_' || point == '&' || point == '~') && !word.empty() &&
        at + 1 < text.size()) {
      size_t next_length = 1;
      if (IsLetter(CodePointAt(text, at + 1, &next_length))) {
        at += length;
        continue;
      }
    }
    if (IsLetter(point) || (apostrophe && !word.empty())) {
      for (size_t k = 0; k < length; ++k) {
        word.push_back(absl::ascii_tolower(text[at + k]));
      }
    } else if (!word.empty()) {
      if (visit(word)) return true;
      word.clear();
    }
    at += length;
  }
  return !word.empty() && visit(word);
}

}  // namespace

bool IsNegated(absl::string_view text, absl::string_view language) {
  const bool english = language == "en";
  if (!english && language != "de") return false;
  return AnyLowerWord(text, [english](const std::string& word) {
    if (english) {
      return Closed().english_negations.HoldsAsWritten(word) || absl::EndsWith(word, "n't") ||
             absl::EndsWith(word, "n\xE2\x80\x99t");
    }
    return Closed().german_negations.HoldsAsWritten(word);
  });
}

bool IsFrequencyAdverb(absl::string_view lower_word,
                       absl::string_view language) {
  if (language == "en") return Closed().english_frequency_adverbs.HoldsAsWritten(lower_word);
  if (language == "de") return Closed().german_frequency_adverbs.HoldsAsWritten(lower_word);
  return false;
}

bool IsPluralObject(absl::string_view object) {
  absl::string_view head_noun;
  for (absl::string_view word : absl::StrSplit(object, ' ')) {
    if (Closed().english_prepositions_opening_no_object.HoldsIgnoringAsciiCase(word)) break;
    head_noun = word;
  }
  return head_noun.size() > 3 && absl::EndsWith(head_noun, "s") &&
         !absl::EndsWith(head_noun, "ss") && !absl::EndsWith(head_noun, "us") &&
         !absl::EndsWith(head_noun, "is") &&
         std::all_of(head_noun.begin(), head_noun.end(), absl::ascii_isalpha);
}

// Whether an English word is an adverb that may stand between a status's
// auxiliary and its participle: one of manner ending in "-ly"
// ("externally") or of time ("already").
bool IsStatusAdverb(absl::string_view word) {
  // Words ending in "-ly" that are no adverb of manner.
  static const WordSet* const kOtherLyWords = new WordSet({
      "only", "early", "reply", "supply", "apply", "family", "rally"});
  return IsLowerWord(word) &&
         ((absl::EndsWith(word, "ly") && !kOtherLyWords->HoldsAsWritten(word)) ||
          Closed().english_status_time_adverbs.HoldsAsWritten(word));
}

bool IsGermanWordOfTimeAhead(absl::string_view word) {
  return Closed().german_words_of_time_ahead.HoldsIgnoringAsciiCase(word);
}

bool OpensGermanTimePhrase(absl::string_view word) {
  std::string lower = absl::AsciiStrToLower(word);
  // "Täglich" at the opening: ASCII lowering leaves its "Ä".
  if (absl::StartsWith(word, "\xC3\x84")) lower = absl::StrCat("\xC3\xA4", lower.substr(2));
  return Closed().german_time_openers.HoldsAsWritten(lower);
}

}  // namespace translating::native_app::mergeddict
