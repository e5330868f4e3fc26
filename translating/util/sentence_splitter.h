// Cuts UTF-8 text into consecutive byte ranges, each a sentence or the
// separator text between sentences, by rules chosen by the text's language:
// space-delimited languages with abbreviation lists; Chinese and Japanese by
// their sentence marks; Thai, Lao, Khmer and Myanmar text by segment
// spacing (ThaiSentenceBreaker).
//
// Ranges always add up to the text's length, whatever the bytes; invalid
// UTF-8 is read as "?" but the results describe the caller's bytes.
#ifndef TRANSLATING_UTIL_SENTENCE_SPLITTER_H_
#define TRANSLATING_UTIL_SENTENCE_SPLITTER_H_

#include <string>
#include <utility>
#include <vector>

#include "absl/flags/declare.h"
#include "absl/strings/string_view.h"
#include "i18n/languages/internal/languages.h"

ABSL_DECLARE_FLAG(int32_t, long_sentence_limit);
ABSL_DECLARE_FLAG(bool, force_breaking_long_sentences);
ABSL_DECLARE_FLAG(bool, break_sentence_inside_quotes_and_parentheses);
ABSL_DECLARE_FLAG(bool, avoid_break_after_ordinals);
ABSL_DECLARE_FLAG(std::string, zuv_thai_sentence_breaking_strategy);

class SentenceSplitter {
 public:
  enum RangeType {
    kSeparator = 0,  // between sentences, or text holding no sentence
    kSentence = 1,   // a sentence to translate
  };

  SentenceSplitter() = delete;

  // Appends the text's ranges (byte length, type) to *out, which callers
  // pass empty. A text without sentences gives one separator range over the
  // whole text (length 0 for an empty text).
  static void BreakTextWithType(absl::string_view text,
                                i18n::languages::Language language,
                                std::vector<std::pair<int, RangeType>>* out);
  // Replaces *out by the ranges, flagged true for sentences.
  static void BreakText(absl::string_view text,
                        i18n::languages::Language language,
                        std::vector<std::pair<int, bool>>* out);
  // Replaces *output by copies of the sentences; separators are dropped.
  static void BreakText(absl::string_view text,
                        i18n::languages::Language language,
                        std::vector<std::string>* output);
  // As above, with views into `text`.
  static void BreakTextWithStringPiece(
      absl::string_view text, i18n::languages::Language language,
      std::vector<absl::string_view>* output);

  static void InitOnce();

  // Whether a word spells a number ("six", "Sieben"), so that a number
  // sign's full stop before it ends no sentence ("Page no. six"). The
  // reader of number words installs one when a package loads; without one,
  // a number sign numbers only digits, placeholders and "of".
  using SpellsNumber = bool (*)(absl::string_view word, i18n::languages::Language language);
  static void SetSpellsNumber(SpellsNumber spells_number);

  // Whether the character `cur`, preceded by `prev` (either may be empty),
  // ends a sentence.
  static bool IsSentenceEnd(const std::string& prev, const std::string& cur,
                            i18n::languages::Language language);
  // In the list of exactly that language.
  static bool IsAbbreviation(i18n::languages::Language language,
                             absl::string_view word);
  // False for ENGLISH, FRENCH and SPANISH.
  static bool LanguageHasOrdinalPeriod(i18n::languages::Language language);
  // A whole word such as "end.[12]" or "end.[1][2]".
  static bool HasCitation(absl::string_view word);
  // Some character is of the Thai, Lao, Myanmar or Khmer script.
  static bool ContainsSEAText(const std::string& text);
  // Cuts words after each horizontal ellipsis ("가…나" gives "가…", "나";
  // a word ending in one also gives an empty piece).
  static std::vector<absl::string_view> SplitKoreanWordsOnNonSpaceDelimiters(
      const std::vector<absl::string_view>& words);

 private:
  using RangeList = std::vector<std::pair<int, RangeType>>;

  // Builds the tables: abbreviations, sentence-end marks, digits, quote-end
  // marks. Fatal on a broken abbreviation list.
  static void Init();
  static void BreakTextImpl_SpaceAbbreviation(
      absl::string_view text, i18n::languages::Language language,
      RangeList* out);
  static void BreakTextImpl_Chinese(absl::string_view text, RangeList* out);
  static void BreakTextImpl_SEALanguages(absl::string_view text,
                                         RangeList* out);
  // Every sentence range of at least long_sentence_limit bytes is cut into
  // pieces of long_sentence_limit characters.
  static void ForceBreakLongSentences(absl::string_view text, RangeList* out);
};

#endif  // TRANSLATING_UTIL_SENTENCE_SPLITTER_H_
